// Every page fits the window: at 1280×760 no page needs more width than its
// scroll area gives it, while the log keeps a readable width.
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <utility>

#include "page_table.h"
#include "support/recording_api.h"
#include "support/tool_fixture.h"

using namespace qxtest;

class PageFitTest : public QObject {
    Q_OBJECT
private slots:
    void everyPageFitsAt1280x760() {
        TempHome home;
        home.Write("QXReader.ini", AllTabsShownIni());
        RecordingApi api;
        Window w(api);
        w->resize(1280, 760);
        QTest::qWait(50);
        QVERIFY(w->findChild<QWidget *>("MegPanel")->width() >= qxtool::TReaderMainForm::kMinimumLogWidth);
        // The room a page gets: the narrowest viewport of the shown pages (a vertical scroll bar takes
        // its share).
        int room = w->width();
        for (int i = 0; i < w->Pages()->count(); ++i) {
            w->Pages()->setCurrentIndex(i);
            QTest::qWait(20);
            room = std::min(room, qobject_cast<QScrollArea *>(w->Pages()->currentWidget())->viewport()->width());
        }
        QVERIFY(room > 800);
        QStringList tooWide;
        for (const qxtool::PageInfo &info : qxtool::PageTable()) {
            QWidget *page = w->Page(QString::fromLatin1(info.name));
            const int need = page->minimumSizeHint().width();
            if (need > room)
                tooWide << QStringLiteral("%1 needs %2 of %3").arg(page->objectName()).arg(need).arg(room);
        }
        QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join("; ")));
    }

    // At 1024×768 the connection bar scrolls sideways rather than squeezing its edits: each
    // shows its longest value whole.
    void connectionBarEditsKeepTheirTextAt1024x768() {
        TempHome home;
        RecordingApi api;
        Window w(api);
        w->resize(1024, 768);
        QTest::qWait(50);
        const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
        const std::pair<const char *, const char *> longest[] = {
            {"LabeledEdit1", "255.255.255.255"}, {"LabeledEdit7", "65535"}, {"LabeledEdit8", "65535"}};
        for (const auto &[name, text] : longest) {
            auto *edit = w->findChild<QLineEdit *>(name);
            QVERIFY2(edit->width() - frame >= edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text)), name);
        }
    }

    void logTakesWhatTheWindowGainsAndAMovedSplitterStays() {
        TempHome home;
        RecordingApi api;
        int page = 0;
        {
            Window w(api);
            auto *splitter = w->findChild<QSplitter *>("MainSplitter");
            page = splitter->sizes().at(0);
            w->resize(1600, 760);
            QTest::qWait(50);
            QCOMPARE(splitter->sizes().at(0), page);  // the page keeps its width, the log grows
            QVERIFY(splitter->sizes().at(2) > 600);
            QList<int> sizes = splitter->sizes();
            sizes[2] += sizes[0] - 600;
            sizes[0] = 600;
            splitter->setSizes(sizes);
            emit splitter->splitterMoved(600, 1);
        }
        Window again(api);
        QCOMPARE(again->findChild<QSplitter *>("MainSplitter")->sizes().at(0), 600);
    }
};

QTEST_MAIN(PageFitTest)
#include "page_fit_qtest.moc"
