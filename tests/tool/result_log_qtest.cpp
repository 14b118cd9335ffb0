// The result log: numbering, result messages, the automatic save at 2000
// lines, "Clear" and its copy in "LogFiles", failed saves and the auto-read
// report handed over from another thread.
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "language_table.h"
#include "result_log.h"
#include "support/tool_fixture.h"

using namespace qxtest;
using qxtool::ResultLog;

namespace {

// Bundles a log with the widget, language table and clock it depends on, so each test starts from
// an empty window. The widget and the table are declared before the log because its initializer
// takes both, and members are built in declaration order.
struct Log {
    QPlainTextEdit msgWin;
    qxtool::LanguageTable language;
    ResultLog log{&msgWin, language};
    QStringList errors;
    QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    explicit Log(const QString &folder) {
        log.SetFolder(folder);
        // The clock returns a fixed time, which makes save names predictable: 2024-05-06 07:08:09
        // gives "20240506070809.txt". The lambdas capture this, so the struct has to stay where it
        // was built.
        log.SetClock([this] { return now; });
        log.SetErrorReporter([this](const QString &e) { errors << e; });
    }
    void Fill(int lines) {
        for (int i = 0; i < lines; ++i)
            log.AppendLine(QString::number(i));
    }
};

// Returns an empty list when the file cannot be opened, so a missing save shows up as a wrong line
// count in the caller.
QStringList ReadLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
    // A closing newline leaves one empty piece after the split. Only that one is dropped, so a
    // blank line that was logged last survives: "a\n\n" gives "a" and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class ResultLogTest : public QObject {
    Q_OBJECT
private slots:
    void numbering() {
        TempHome home;
        Log l(home.Path());
        l.log.LogStatus("first");
        l.log.LogStatus("second");
        l.log.AppendLine("plain");
        l.log.LogStatus("third");
        QCOMPARE(l.log.Lines(), (QStringList{"", "[2] first", "", "[4] second", "plain", "", "[7] third"}));
        QCOMPARE(l.msgWin.toPlainText(), l.log.Lines().join('\n'));
        QVERIFY(l.msgWin.isReadOnly());
    }

    void resultMessages() {
        TempHome home;
        Log l(home.Path());
        const struct {
            int code;
            const char *line;  // nullptr: nothing written
        } cases[] = {{0, "MF_Request( OK --0)"},
                     {0x10, "MF_Request( ERROR -->No SAM card reply --0A)"},
                     {0x08, "MF_Request( ERROR -->Unknown Internal Error when Reset --08)"},
                     {0x24, "MF_Request( ERROR -->Any problem with the VALUE related function --24)"},
                     {0x0A, nullptr},
                     {0x02, nullptr},
                     {0x23, nullptr},
                     {0x25, nullptr},
                     {-1, nullptr}};
        for (const auto &c : cases) {
            const int before = l.log.LineCount();
            l.log.LogResult(c.code, "MF_Request");
            if (c.line) {
                // The blank line takes before + 1 and the message before + 2, so the first case is
                // [2] and the second [4].
                QCOMPARE(l.log.Lines().last(), QString("[%1] %2").arg(before + 2).arg(c.line));
            } else {
                // A code without a message must not leave even the blank line behind.
                QCOMPARE(l.log.LineCount(), before);
            }
        }
    }

    void languageReplacesResultMessages() {
        TempHome home;
        home.Write("MultiLanguage.ini", "[Messages]\nStr7=(bien)\n");
        Log l(home.Path());
        QVERIFY(l.language.Open(home.Path() + "/MultiLanguage.ini"));
        l.log.LogResult(0, "Halt -");
        l.log.LogResult(0x11, "Halt -");
        // Only Str7 is in the file, so the success text is replaced while code 0x11 keeps its
        // built-in wording. mid(1) skips the blank line in front.
        QCOMPARE(l.log.Lines().mid(1),
                 (QStringList{"[2] Halt -(bien)", "", "[4] Halt -( ERROR -->No card reply --11)"}));
    }

    void autoSaveAt2000Lines() {
        TempHome home;
        Log l(home.Path());
        l.Fill(1998);
        l.log.LogStatus("under the limit");  // 2000 lines now, the blank came first at 1999
        QCOMPARE(l.log.LineCount(), 2000);
        QVERIFY(home.Files().isEmpty());

        Log m(home.Path());
        m.Fill(1999);
        // The spy has to exist before the call that triggers the save, or the signal would go
        // unrecorded.
        QSignalSpy saved(&m.log, &ResultLog::saved);
        m.log.LogStatus("after the save");
        // The blank line is number 2000 and sets off the save, so it ends up in the file. The
        // status text then opens the emptied log as [1].
        QCOMPARE(m.log.Lines(), QStringList{"[1] after the save"});
        QCOMPARE(home.Files(), QStringList{"20240506070809.txt"});
        const QStringList file = ReadLines(home.Path() + "/20240506070809.txt");
        QCOMPARE(file.size(), 2000);
        QCOMPARE(file.first(), QStringLiteral("0"));
        QCOMPARE(file.last(), QString());
        QCOMPARE(saved.size(), 1);
    }

    void clearKeepsLongLogsInLogFiles() {
        TempHome home;
        Log l(home.Path());
        // Exactly 100 lines are dropped without a copy; 101 is the first count that gets one.
        l.Fill(100);
        QVERIFY(l.log.Clear());
        QCOMPARE(l.log.LineCount(), 0);
        QVERIFY(home.Files("LogFiles").isEmpty());

        l.Fill(101);
        QVERIFY(l.log.Clear());  // creates "LogFiles"
        QCOMPARE(l.log.LineCount(), 0);
        QCOMPARE(l.msgWin.toPlainText(), QString());
        // A second save in the same second does not overwrite the first.
        l.Fill(150);
        QVERIFY(l.log.Clear());
        QCOMPARE(home.Files("LogFiles"), (QStringList{"20240506070809.txt", "20240506070809_2.txt"}));
        QCOMPARE(ReadLines(home.Path() + "/LogFiles/20240506070809.txt").size(), 101);
        QCOMPARE(ReadLines(home.Path() + "/LogFiles/20240506070809_2.txt").size(), 150);
    }

    void failedSaveKeepsTheLinesAndReports() {
        TempHome home;
        // A plain file already holds the name, so the folder cannot be created and the save must
        // fail.
        home.Write("LogFiles", "a file where the folder should be");
        Log l(home.Path());
        l.Fill(101);
        QVERIFY(!l.log.Clear());
        QCOMPARE(l.log.LineCount(), 101);
        QCOMPARE(l.errors.size(), 1);

        Log m(home.Path() + "/LogFiles");  // the automatic save cannot create its folder either
        m.Fill(1999);
        m.log.LogStatus("kept");
        // 1999 lines, the blank and the text: after a failed save nothing is removed and numbering
        // runs on past 2000.
        QCOMPARE(m.log.LineCount(), 2001);
        QCOMPARE(m.log.Lines().last(), QStringLiteral("[2001] kept"));
        QCOMPARE(m.errors.size(), 1);

        QString error;
        QVERIFY(!l.log.SaveTo(home.Path() + "/no/such/folder/log.txt", &error));
        QVERIFY(error.contains("log.txt"));
        QVERIFY(l.log.SaveTo(home.Path() + "/chosen.txt"));
        QCOMPARE(ReadLines(home.Path() + "/chosen.txt").size(), 101);
        QCOMPARE(l.log.LineCount(), 101);  // saving keeps the window
    }

    void autoReadReportLines() {
        QCOMPARE(ResultLog::AutoReadLines("020AFF"), (QStringList{"3 Bytes have read:", "020AFF", ""}));
        // Two hex digits make a byte, and an odd digit left over is not counted: five digits give
        // 2.
        QCOMPARE(ResultLog::AutoReadLines("020AF").first(), QStringLiteral("2 Bytes have read:"));
    }

    void autoReadReportArrivesFromAnotherThread() {
        TempHome home;
        Log l(home.Path());
        // The callback receives only the text, so it finds its log through this static target,
        // which has to be set before the worker starts.
        ResultLog::SetAutoReadTarget(&l.log);
        l.log.LogStatus("before");
        std::thread worker([] {
            for (int i = 0; i < 50; ++i)
                ResultLog::AutoReadCallback("A1B2C3D4");
        });
        worker.join();
        // After the join all 50 calls have been made, but their lines wait for this thread's event
        // loop. QTRY_COMPARE runs that loop until the 50 reports of three lines have arrived.
        QCOMPARE(l.log.LineCount(), 2);  // nothing appended from the worker itself
        QTRY_COMPARE(l.log.LineCount(), 2 + 150);
        for (int i = 0; i < 50; ++i) {
            // Report i starts at index 2 + 3 * i, after the two lines of "before"; the second one
            // starts at 5. Its three lines must stay together.
            QCOMPARE(l.log.Lines().mid(2 + 3 * i, 3), (QStringList{"4 Bytes have read:", "A1B2C3D4", ""}));
        }
        l.log.LogStatus("after");
        QCOMPARE(l.log.Lines().last(), QStringLiteral("[154] after"));  // report lines count for the numbering
        // Cleared while the log still exists, because the static target would otherwise outlast
        // it.
        ResultLog::SetAutoReadTarget(nullptr);
        ResultLog::AutoReadCallback("00");  // no target: ignored
    }
};

int main(int argc, char **argv) {
    // Must come before the QApplication, which picks its platform plugin on construction;
    // offscreen lets the widgets work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ResultLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "result_log_qtest.moc"
