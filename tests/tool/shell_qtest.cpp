// The main window's frame around the pages: size and scrolling, the status-bar
// note for results without a log line, self-hiding and unavailable pages, the
// language file's encodings and quotes, and the names automation sees.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "accessibility_ids.h"
#include "connection_bar.h"
#include "edition.h"
#include "evaluation_page.h"
#include "login_form.h"
#include "page_table.h"
#include "support/recording_api.h"
#include "support/tool_fixture.h"
#include "workbench.h"

using namespace qxtest;

namespace {

// A tab bar is laid out when its first shown tab starts at the left edge, or
// left of it with the left arrow on to scroll back (never pushed right with
// both arrows off), and its current tab is a shown one.
void VerifyTabBarLaidOut(qxtool::TReaderMainForm &form) {
    QTabBar *bar = form.Pages()->tabBar();
    int first = 0;
    while (first < bar->count() && !bar->isTabVisible(first))
        ++first;
    QVERIFY(first < bar->count());
    QVERIFY2(bar->tabRect(first).left() <= 0, qPrintable(QString::number(bar->tabRect(first).left())));
    const auto arrows = bar->findChildren<QToolButton *>();
    if (bar->tabRect(first).left() < 0)
        QVERIFY(std::any_of(arrows.begin(), arrows.end(), [](QToolButton *a) { return a->isEnabled(); }));
    QVERIFY(bar->isTabVisible(bar->currentIndex()));
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void fitsASmallScreenAndKeepsTheLargeLayout() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        QVERIFY2(w->minimumSizeHint().width() <= 1000, qPrintable(QString::number(w->minimumSizeHint().width())));
        QVERIFY(w->minimumSizeHint().height() <= 700);
        QCOMPARE(w->size(), QSize(1280, 760));
        QVERIFY(w->findChild<QWidget *>("MegPanel")->width() >= qxtool::TReaderMainForm::kMinimumLogWidth);

        // Forced small, the page scrolls instead of cutting its captions.
        w->resize(800, 450);
        QTest::qWait(50);
        auto *scroll = w->findChild<QScrollArea *>("TabEvaluationScroll");
        QVERIFY(scroll);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0);
        for (QPushButton *b : w->Evaluation()->findChildren<QPushButton *>()) {
            if (b->isVisible())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
        }
        // The log gives up width down to its minimum.
        QCOMPARE(w->findChild<QWidget *>("MegPanel")->width(), qxtool::TReaderMainForm::kMinimumLogWidth);
    }

    void resultsWithoutALineShowInTheStatusBar() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        QStatusBar *bar = w->statusBar();
        const struct {
            bool linkOpen;
            int code;
            const char *note;
        } cases[] = {{true, -1, "No reply from the reader"},
                     {false, -1, "No port open"},
                     {true, 0x0A, "The reader answered with code 0x0A"}};
        for (const auto &c : cases) {
            w->Bench().linkOpen = c.linkOpen;
            const int lines = w->Log().LineCount();
            w->Bench().LogResult(c.code, "Get serial number -");
            QCOMPARE(w->Log().LineCount(), lines);  // the log stays as it is
            QCOMPARE(bar->currentMessage(), QString::fromLatin1(c.note));
            w->Bench().LogStatus("next action");
            QCOMPARE(bar->currentMessage(), QString());
        }
        // A result with a message gives its line and no note.
        w->Bench().LogResult(0x11, "Select card -");
        QCOMPARE(bar->currentMessage(), QString());

        // Pressing a button with no reader answering: the page's own call path.
        api.results["GetSerialNum"] = -1;
        w->Bench().linkOpen = true;
        w->findChild<QPushButton *>("BuGetSerial")->click();
        QCOMPARE(bar->currentMessage(), QStringLiteral("No reply from the reader"));
    }

    void mifare4kHidesItselfAndLeavesTheTabBarLaidOut() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        QVERIFY(w->IsTabShown("TabMifare4"));
        // From the first page and from one further right: the page left comes back.
        for (const char *from : {"TabEvaluation", "TabUltraLight"}) {
            QVERIFY(w->ShowPage(from));
            w->SetTabShown("TabMifare4", true);
            w->Pages()->setCurrentIndex(w->TabIndex("TabMifare4"));
            QTRY_VERIFY(!w->IsTabShown("TabMifare4"));
            QVERIFY(!w->IsTabShown("tsPloverFingerprint"));
            QCOMPARE(w->CurrentPage()->objectName(), QString::fromLatin1(from));
            VerifyTabBarLaidOut(*w);
        }
    }

    void everyPageKeepsTheTabBarLaidOut() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        // Tab by tab from the left, then back from the right, with hidden tabs in between.
        QStringList shown;
        for (int i = 0; i < w->Pages()->count(); ++i) {
            if (w->Pages()->isTabVisible(i) && w->PageAt(i)->objectName() != "TabMifare4")
                shown << w->PageAt(i)->objectName();
        }
        QVERIFY(shown.size() > 10);
        QStringList order = shown;
        std::reverse(order.begin(), order.end());
        for (const QString &name : shown + order) {
            QVERIFY(w->ShowPage(name));
            QCoreApplication::processEvents();
            QCOMPARE(w->CurrentPage()->objectName(), name);
            VerifyTabBarLaidOut(*w);
            if (QTest::currentTestFailed())
                qFatal("tab bar mis-laid after showing %s", qPrintable(name));
        }
    }

    void mifare4kHidesItselfWhenItIsTheFirstPageShown() {
        TempHome home;
        // No evaluation page, no MIFARE 1K page and no model page in front.
        home.Write("QXReader.ini", "[TabIndex]\nTabEvaluation=0\nQX1=0\nQX2=0\n");
        RecordingApi api;
        Window w(api);
        QTRY_VERIFY(!w->IsTabShown("TabMifare4"));
        QVERIFY(w->CurrentPage() != w->Page("TabMifare4"));
        VerifyTabBarLaidOut(*w);
    }

    void pagesNotBuiltYetSayso() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        // Rows without a factory: each page explains itself (and a built page does not).
        int unavailable = 0;
        for (const qxtool::PageInfo &info : qxtool::PageTable()) {
            auto *text = w->Page(info.name)->findChild<QLabel *>("UnavailableText");
            QCOMPARE(text != nullptr, info.create == nullptr);
            if (!text)
                continue;
            ++unavailable;
            QCOMPARE(text->text(), QStringLiteral("This page is not available in this version."));
            if (w->ShowPage(info.name))
                QCOMPARE(w->CurrentPage()->objectName(), QString::fromLatin1(info.name));
        }
        if (unavailable == 0)
            QSKIP("every page is built");
        QVERIFY(!w->ShowPage("TabDebug"));  // hidden by default
    }

    void languageFileQuotesAndCodePage() {
        TempHome home;
        // Written in Windows-1252: 0xE9 is e-acute, 0x80 the euro sign; not valid UTF-8.
        home.Write("MultiLanguage.ini",
                   "[Global]\r\nStr1=\"Port : \"\r\nStr3=Ouvrir le port \xe9\x80\r\n"
                   "Str13='Adresse'\r\nStr12=\"unbalanced\r\n");
        RecordingApi api;
        Window w(api);
        QCOMPARE(w->findChild<QLabel *>("Label26")->text(), QStringLiteral("Port : "));
        QCOMPARE(w->findChild<QLabel *>("Label37")->text(), QStringLiteral("Adresse"));
        QCOMPARE(w->findChild<QPushButton *>("Button5")->text(), QStringLiteral("\"unbalanced"));
        QCOMPARE(w->Bench().LookupText("Global", "Str3", "Open Port"),
                 QString::fromUtf8("Ouvrir le port \xc3\xa9\xe2\x82\xac"));
    }

    void settingsWrittenInTheFilesCodePage() {
        TempHome home;
        home.Write("QXReader.ini", "[Caption]\r\nCaption=Lecteur \xe9tabli\r\n");
        RecordingApi api;
        Window w(api, false);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Lecteur \xc3\xa9tabli"));
        QVERIFY(w->Bench().WriteSetting("Generic_B", QString::fromUtf8("05 00 :Requ\xc3\xaate"), ""));
        QFile file(home.Path() + "/QXReader.ini");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("[Caption]\r\nCaption=Lecteur \xe9tabli\r\n\r\n[Generic_B]\r\n05 00 :Requ\xeate=\r\n"));
        QString error;
        QVERIFY(!w->Bench().WriteSetting("Generic_B", QString::fromUtf8("\xe4\xb8\xad"), "", &error));
        QVERIFY(!error.isEmpty());
    }

    void automationNamesAndTabStates() {
        TempHome home;
        RecordingApi api;
        qputenv("QXREADER_A11Y_IDS", "1");
        qxtool::AccessibilityIds::InstallIfRequested();
        Window w(api);
        auto name = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        auto description = [](QAccessibleInterface *i) { return i->text(QAccessible::Description); };

        // Caption labels are named like their buddies.
        for (const char *label : {"LabelEtReaderSerial", "LabelCSpTurnOn", "LabelCSpFirstOn", "LabelCSActiveC_Ext"}) {
            auto *l = w->findChild<QLabel *>(label);
            QVERIFY2(l, label);
            QCOMPARE(l->accessibleDescription(), QString::fromLatin1(label));
        }
        // Controls that share a caption on screen have names of their own.
        QStringList names;
        for (const char *c :
             {"CSpFirstOn", "CSpFirstOff", "CSpTwoOn", "CSpTwoOff", "etFVersion", "etAPIVersion", "Edit6"})
            names << name(w->findChild<QWidget *>(c));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains("Reader") && !names.contains("Version") && !names.contains(QString()));

        // Every menu entry, in the bar and in each menu, carries its action's objectName.
        QAccessibleInterface *menuBar = QAccessible::queryAccessibleInterface(w->menuBar());
        QCOMPARE(menuBar->childCount(), 3);
        for (int i = 0; i < menuBar->childCount(); ++i)
            QVERIFY(description(menuBar->child(i)).startsWith("Menu"));
        for (QMenu *menu : w->menuBar()->findChildren<QMenu *>()) {
            QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
            QCOMPARE(m->childCount(), menu->actions().size());
            for (int i = 0; i < m->childCount(); ++i) {
                QCOMPARE(description(m->child(i)), menu->actions().at(i)->objectName());
                QVERIFY(!menu->actions().at(i)->objectName().isEmpty());
            }
        }

        // Page tabs: named by their page; a hidden tab is not reported as showing.
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(w->Pages()->tabBar());
        QAccessibleInterface *evaluation = tabs->child(w->TabIndex("TabEvaluation"));
        QCOMPARE(description(evaluation), QStringLiteral("TabEvaluation"));
        QCOMPARE(evaluation->text(QAccessible::Name), QStringLiteral("Evaluation"));
        QVERIFY(!evaluation->state().invisible);
        QVERIFY(evaluation->state().selected);
        QCOMPARE(tabs->childCount(), w->Pages()->count());
        for (int i = 0; i < tabs->childCount(); ++i) {
            QAccessibleInterface *tab = tabs->child(i);
            QVERIFY2(!tab->state().invisible, qPrintable(description(tab)));
            QVERIFY(description(tab) != "TabDebug");  // hidden by default
            QCOMPARE(tabs->indexOfChild(tab), i);
        }
        tabs->child(w->TabIndex("TabUltraLight"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("TabUltraLight"));

        // The login dialog's labels.
        QStringList described;
        OnNextDialog<qxtool::TLoginForm>([&](qxtool::TLoginForm *d) {
            for (const char *label : {"LbCommPort", "LbBaudRate"})
                described << d->findChild<QLabel *>(label)->accessibleDescription();
            d->reject();
        });
        qxtool::OverrideEditionMarkers("ONLY", {});
        w->SetCommParameterClick();
        qxtool::OverrideEditionMarkers({}, {});
        QCOMPARE(described, (QStringList{"LbCommPort", "LbBaudRate"}));
        qunsetenv("QXREADER_A11Y_IDS");
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_qtest.moc"
