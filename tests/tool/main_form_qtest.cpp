// Start-up of the main window: settings file, tab rules, the tag-123465
// switch, the language file, editions and first show. Library calls are
// recorded by a double.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "accessibility_ids.h"
#include "connection_bar.h"
#include "edition.h"
#include "login_form.h"
#include "multi_comm_login_form.h"
#include "page_table.h"
#include "support/recording_api.h"
#include "support/tool_fixture.h"
#include "workbench.h"

using namespace qxtest;
using qxtool::TReaderMainForm;

namespace {
// A test writes the settings or language file into a temporary home, may override the edition
// markers, and then builds a window on a recording double. The window reads the files and markers
// while it is built, so they have to be in place first, as does the handler for any dialog that
// opens during start-up. Afterwards the tests compare widgets, numbered status lines and the texts
// of the recorded library calls.
const QStringList kModelTabs = {"TabKiteTessera", "TabKiteConfig",      "TabRavenConfig",
                                "TabFinchConfig", "TabKiteConfigKite1", "TabDebug"};
}

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, also after one that a failed check ended early.
    // It puts both markers back to default values, otherwise the next test's window could come up
    // in the single-port or multi-port edition.
    void cleanup() { qxtool::OverrideEditionMarkers({}, {}); }

    void startsWithoutSettingsFile() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        QCOMPARE(w->windowTitle(), QStringLiteral("QX RF Reader Demo V1.33"));
        for (const QString &tab : kModelTabs)
            QVERIFY2(!w->IsTabShown(tab), qPrintable(tab));
        // Tab_MifarePlus, with the underscore, and TabMifarePlus are two different pages: the
        // first is shown by default, the second is in the hidden list below.
        for (const char *tab : {"TabEvaluation", "TabMIFARE", "TabWrenConfig", "TabDesEv1", "Tab_MifarePlus", "tabNFC"})
            QVERIFY2(w->IsTabShown(tab), qPrintable(tab));
        // Hidden at first show whatever the settings say.
        for (const char *tab : {"TabDesFire4", "tsPloverFingerprint", "TabMifarePlus"})
            QVERIFY2(!w->IsTabShown(tab), qPrintable(tab));
        QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("TabEvaluation"));
        // isHidden() asks whether the widget itself was hidden. isVisible() would not do, as it is
        // also false for a button on a page that is not in front.
        QVERIFY(w->findChild<QPushButton *>("BuSetSerial")->isHidden());
        QVERIFY(w->findChild<QWidget *>("QXLOGOPanel")->isHidden());
        // The message panel takes the logo's width too.
        QCOMPARE(w->findChild<QWidget *>("QXLOGOPanel")->width(), 0);
        QVERIFY(w->findChild<QWidget *>("MegPanel")->width() >= TReaderMainForm::kMinimumLogWidth);
        // COM1 opened at first show with the rate of the list.
        QVERIFY(api.calls.contains("OpenComm(COM1,115200)"));
        QVERIFY(api.calls.contains("SetRS232BytesTimeOut(17)"));
        // A status entry raises the line number by two, which is why the first entry is [2] and
        // the port message after it is [4].
        QCOMPARE(w.StatusLines().first(), QStringLiteral("[2] API Version -->") + api.version);
        QVERIFY(w.StatusLines().contains("[4] Open port OK: COM1 Baud Rate: 115200"));
        QCOMPARE(w->Bar()->OpenPortButton()->text(), QStringLiteral("Close Port"));
        QCOMPARE(w->findChild<QLineEdit *>("etAPIVersion")->text(), api.version);
        QVERIFY(api.calls.contains("SetOnAutoRead(routine)"));
    }

    void settingsChooseTabsPortAndCaptions() {
        TempHome home;
        // The values differ from the defaults so that their effect can be seen: QX12 and Debug
        // bring up pages that are otherwise hidden, while MifarePlus=0 takes away Tab_MifarePlus,
        // which is otherwise shown.
        home.Write("QXReader.ini",
                   "[Port]\nCOM=COM3\nBaudrate=9600\n[Caption]\nCaption=Lab bench\n"
                   "[TabCaption]\nTabMIFARE=Classic\n[TabIndex]\nQX12=1\nDebug=1\nSetSerialButton=1\nMifarePlus=0\n"
                   "[Config]\nVeltranoLogo=VeltranoLogo\n");
        RecordingApi api;
        Window w(api);
        QCOMPARE(w->windowTitle(), QStringLiteral("Lab bench"));
        QCOMPARE(w->Pages()->tabText(w->TabIndex("TabMIFARE")), QStringLiteral("Classic"));
        QVERIFY(w->IsTabShown("TabRavenConfig"));
        QVERIFY(w->IsTabShown("TabDebug"));
        QVERIFY(!w->IsTabShown("Tab_MifarePlus"));
        QVERIFY(!w->findChild<QPushButton *>("BuSetSerial")->isHidden());
        QVERIFY(!w->findChild<QWidget *>("QXLOGOPanel")->isHidden());
        QCOMPARE(w->findChild<QWidget *>("QXLOGOPanel")->width(), TReaderMainForm::kLogoPanelWidth);
        QVERIFY(w->findChild<QWidget *>("MegPanel")->width() >= TReaderMainForm::kMinimumLogWidth);
        // The port from the file; the rate still comes from the baud-rate list.
        QVERIFY(api.calls.contains("OpenComm(COM3,115200)"));
        QCOMPARE(w->Bench().state.baudRate, 115200);
    }

    // With the evaluation page hidden, a shown model page takes its place as first and current
    // page. Two candidates are switched on to check which one wins.
    void hiddenEvaluationMovesAModelPageFirst() {
        TempHome home;
        home.Write("QXReader.ini", "[TabIndex]\nTabEvaluation=0\nQX11=1\nQX12=1\n");
        RecordingApi api;
        Window w(api);
        // TabKiteConfig comes before TabRavenConfig in the candidate list.
        QCOMPARE(w->PageAt(0)->objectName(), QStringLiteral("TabKiteConfig"));
        QCOMPARE(w->Pages()->currentIndex(), 0);
    }

    void hiddenEvaluationWithoutModelPagesSelectsTcpIp() {
        TempHome home;
        home.Write("QXReader.ini", "[TabIndex]\nTabEvaluation=0\nQX1=0\nQX2=0\n");
        RecordingApi api;
        Window w(api);
        // The shown pages keep the table's order (nothing moved to the front).
        QStringList order, tableOrder;
        for (int i = 0; i < w->Pages()->count(); ++i)
            order << w->PageAt(i)->objectName();
        // The expected order is the page table with the hidden pages left out. A page moved to the
        // front, as in the test before, would break the match.
        for (const qxtool::PageInfo &info : qxtool::PageTable()) {
            if (w->IsTabShown(info.name))
                tableOrder << info.name;
        }
        QCOMPARE(order, tableOrder);
        QCOMPARE(order.first(), QStringLiteral("TabUltraLight"));
        QCOMPARE(w->Bar()->CommPort()->currentText(), QStringLiteral("TCP/IP"));
        QCOMPARE(w->Bar()->OpenPortButton()->text(), QStringLiteral("QX_UDPStop"));
        QVERIFY(api.calls.contains("QX_UDPRun(2000)"));
        QVERIFY(api.CallsTo("OpenComm").isEmpty());
    }

    // One window without settings gives the controls that are disabled anyway, a second one with
    // IsCanSet=0 gives the controls to check. What remains after subtracting the first list must
    // equal the widgets that carry the writer tag. A writer already disabled by default would be
    // subtracted too and so fail the test.
    void isCanSetDisablesExactlyTheSettingsWriters() {
        RecordingApi api;
        // isEnabled() is also false for a child of a disabled parent, so switching off a whole
        // group instead of its writers would add names here. Widgets without a name are left out,
        // since the lists compare names.
        auto disabledControls = [](TReaderMainForm &form) {
            QStringList names;
            for (QWidget *c : form.findChildren<QWidget *>())
                if (!c->isEnabled() && !c->objectName().isEmpty())
                    names << c->objectName();
            return names;
        };
        QStringList byDefault;
        {
            TempHome plain;
            Window reference(api, false);
            byDefault = disabledControls(*reference);
        }
        TempHome home;
        home.Write("QXReader.ini", "[Config]\nIsCanSet=0\n");
        Window w(api, false);
        QStringList disabled = disabledControls(*w);
        for (const QString &n : byDefault)
            disabled.removeAll(n);
        // Every page's writers (the evaluation page's "Set Serial Number", the card and model pages'
        // settings buttons) and nothing else.
        QStringList writers;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (c->property("tag").toInt() == qxtool::kSettingsWriterTag)
                writers << c->objectName();
        // The names checked from here on guard the tag itself. If no widget carried it, both lists
        // could be empty and the final comparison would pass without proving anything.
        QVERIFY(writers.contains("BuSetSerial"));
        // The model pages' writers: address, baud rate, user information, settings, logo, beep and LED.
        QStringList model{"KiteWriteLogo", "KiteToolWriteLogo", "FinchWriteLogo", "KiteToolBeepLed", "FinchBeepLed"};
        for (const char *page : {"Wren", "Kite", "Heron", "Finch", "KiteTool", "Raven"})
            model << QString("%1SetAddress").arg(page) << QString("%1SetBaudRate").arg(page)
                  << QString("%1SetUserInfo").arg(page) << QString("bt%1Set").arg(page);
        for (const QString &name : model)
            QVERIFY2(writers.contains(name), qPrintable(name));
        for (const char *name :
             {"btnMPAutoReadSet", "btnMPWiegandSet", "bu_EV_FSSave", "bu_EV_KSSave", "BuStoreKeyTo500"})
            QVERIFY2(writers.contains(QLatin1String(name)), name);
        disabled.sort();
        writers.sort();
        QCOMPARE(disabled, writers);
    }

    void languageFileReplacesTexts() {
        TempHome home;
        home.Write(
            "MultiLanguage.ini",
            "[Global]\nStr1=Port de communication\nStr17=Effacer\n[Messages]\nStr3=Port ouvert : \nStr7=(D'ACCORD)\n");
        RecordingApi api;
        Window w(api);
        QCOMPARE(w->findChild<QLabel *>("Label26")->text(), QStringLiteral("Port de communication"));
        QCOMPARE(w->findChild<QPushButton *>("BitClear")->text(), QStringLiteral("Effacer"));
        // Values are trimmed. "Global"/"Str3" is missing: the built-in caption stays; "Str2" too.
        w->Bar()->CommPort()->setCurrentIndex(3);
        QCOMPARE(w->Bar()->OpenPortButton()->text(), QStringLiteral("Open Port"));
        // The trailing blank of "Port ouvert : " is gone, so COM1 follows the colon directly. The
        // rate part has no entry in this file and keeps its built-in text.
        QVERIFY(w.StatusLines().contains("[4] Port ouvert :COM1 Baud Rate: 115200"));
        w->Log().LogResult(0, "MF_Request");
        // Result 0 selects the success text, Str7, which is joined to the command name without a
        // blank. Number 6 follows directly on the port message's 4, so changing the port above
        // logged nothing.
        QCOMPARE(w.StatusLines().last(), QStringLiteral("[6] MF_Request(D'ACCORD)"));
    }

    // A key that is present but empty counts as a translation, unlike the missing key of the test
    // before, which leaves the built-in caption.
    void emptyLanguageValueGivesEmptyCaption() {
        TempHome home;
        home.Write("MultiLanguage.ini", "[Global]\nStr3=\n");
        RecordingApi api;
        api.results["OpenComm"] = -1;
        Window w(api);
        QCOMPARE(w->Bar()->OpenPortButton()->text(), QString());
        QVERIFY(w.StatusLines().contains("[4] Open port failed!"));
    }

    void singlePortEditionOpensEarlyAndUsesTheLoginDialog() {
        qxtool::OverrideEditionMarkers("ONLY", {});
        TempHome home;
        home.Write("QXReader.ini", "[Port]\nCOM=COM2\nBaudrate=38400\n");
        RecordingApi api;
        Window w(api, false);
        QCOMPARE(api.CallsTo("OpenComm"), QStringList{"OpenComm(COM2,38400)"});  // while the window is built

        // COM9 to COM12 carry the device-namespace prefix everywhere; no list item reads so.
        const struct {
            // item is the row picked in the login dialog, port the name the library must receive,
            // listItem the row expected in the bar's port list. Rows run one ahead of the port
            // number: row 9 is COM8, row 11 is COM10. For the prefixed name no row is selected,
            // which Qt reports as -1.
            int item;
            QString port;
            int listItem;
        } cases[] = {{11, "\\\\.\\COM10", -1}, {9, "COM8", 9}};
        for (const auto &c : cases) {
            api.calls.clear();
            OnNextDialog<qxtool::TLoginForm>([&](qxtool::TLoginForm *d) {
                d->PortList()->setCurrentIndex(c.item);
                d->BaudRateList()->setCurrentIndex(4);
                d->accept();
            });
            w->SetCommParameterClick();
            QCOMPARE(api.CallsTo("OpenComm"), QStringList{"OpenComm(" + c.port + ",9600)"});
            QVERIFY(api.calls.contains("CloseComm()"));
            QCOMPARE(w.StatusLines().last(),
                     "[" + QString::number(w->Log().LineCount()) + "] Initial " + c.port + " Baud Rate 9600(OK)");
            QCOMPARE(w->Bar()->CommPort()->currentIndex(), c.listItem);
            QCOMPARE(w->Bench().state.portName, c.port);
        }
        OnNextDialog<qxtool::TLoginForm>([](qxtool::TLoginForm *d) { d->reject(); });
        w->SetCommParameterClick();
        QCOMPARE(w.messages.last(), QStringLiteral("Prompte|Initial communication port failed!"));
    }

    void multiPortEditionPassesThePortBytes() {
        qxtool::OverrideEditionMarkers("MULTI", "COMM232");
        TempHome home;
        RecordingApi api;
        OnNextDialog<qxtool::TMultiCommLoginForm>([](qxtool::TMultiCommLoginForm *d) {
            d->SelectAll();
            d->accept();
        });
        Window w(api);
        // One byte per port: COM1 to COM9 travel as the characters '1' to '9', COM10 to COM12 as
        // the plain values 0x0a to 0x0c.
        QCOMPARE(api.lastPorts, QByteArray("123456789\x0a\x0b\x0c"));
        QCOMPARE(w->Bar()->AddressLabel()->text(), QStringLiteral("COM"));
        QCOMPARE(w->Bench().state.deviceAddress, 1);
        QCOMPARE(w->Bar()->ReaderAddress()->currentIndex(), 1);
        QVERIFY(w.StatusLines().contains("[4] Initial Communication port  COM1(OK)"));
    }

    void multiPortFailureClosesTheWindow() {
        qxtool::OverrideEditionMarkers("MULTI", "COMM232");
        TempHome home;
        RecordingApi api;
        api.results["CreateCommPort"] = -1;  // what the library answers
        OnNextDialog<qxtool::TMultiCommLoginForm>([](qxtool::TMultiCommLoginForm *d) {
            d->NotSelected()->setCurrentRow(2);  // COM3
            d->SelectOne();
            d->accept();
        });
        Window w(api);
        QCOMPARE(api.lastPorts, QByteArray("3"));
        QCOMPARE(w.messages, QStringList{"Prompte|Initial communication port failed,This from will close!"});
        // Closing may come only after the constructor has returned, so the check keeps the event
        // loop running until the window is gone or the time is up.
        QTRY_VERIFY(!w->isVisible());
    }

    void closingClosesTheLinkAndKeepsALongLog() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        // Sixty entries make at least 120 log lines, enough for the log to be written to a file on
        // closing; afterwards the log on screen is empty.
        for (int i = 0; i < 60; ++i)
            w->Log().LogStatus("line");
        api.calls.clear();
        w->close();
        QVERIFY(api.calls.contains("CloseComm()"));
        QCOMPARE(home.Files("LogFiles").size(), 1);
        QCOMPARE(w->Log().LineCount(), 0);
    }

    void automationIdsWhenRequested() {
        TempHome home;
        RecordingApi api;
        // The variable must be set before InstallIfRequested() looks at it, and the installation
        // must precede the window whose widgets it describes.
        qputenv("QXREADER_A11Y_IDS", "1");
        qxtool::AccessibilityIds::InstallIfRequested();
        Window w(api);
        QCOMPARE(w->findChild<QPushButton *>("BuSetSerial")->accessibleDescription(), QStringLiteral("BuSetSerial"));
        QCOMPARE(w->findChild<QComboBox *>("CommPort")->accessibleDescription(), QStringLiteral("CommPort"));
        // Dialogs get their descriptions when they open.
        QString described;
        OnNextDialog<qxtool::TLoginForm>([&](qxtool::TLoginForm *d) {
            described = d->PortList()->accessibleDescription();
            d->reject();
        });
        // The marker changes only after the window was built in the default edition. The click
        // goes by the new marker, so the login dialog opens.
        qxtool::OverrideEditionMarkers("ONLY", {});
        w->SetCommParameterClick();
        QCOMPARE(described, QStringLiteral("CbCommPort"));
        qunsetenv("QXREADER_A11Y_IDS");
    }

    void commandCodeButtonShortcuts() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        QPushButton *cmd = w->Bar()->CommandCodeButton();
        QVERIFY(cmd->isHidden());
        w->findChild<QAction *>("AOpenButton")->trigger();
        QVERIFY(!cmd->isHidden());
        cmd->click();
        // One click logs a pair, [W] and then [R]. The second entry carries the current line count
        // and the first is two lower; with the double, no bytes follow either mark.
        QCOMPARE(w.StatusLines().mid(w.StatusLines().size() - 2),
                 (QStringList{QString("[%1] [W] ").arg(w->Log().LineCount() - 2),
                              QString("[%1] [R] ").arg(w->Log().LineCount())}));
        w->findChild<QAction *>("ACloseButton")->trigger();
        QVERIFY(cmd->isHidden());
    }
};

int main(int argc, char **argv) {
    // Qt picks its platform plugin when QApplication is built, so the variable has to be set
    // before that. The offscreen plugin lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_form_qtest.moc"
