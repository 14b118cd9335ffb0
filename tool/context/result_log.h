// The result log: the read-only message window MsgWin, its numbered status
// lines, result-code messages, the automatic save at 2000 lines, "Clear"
// (which keeps a copy of a long log in "LogFiles") and saving to a file.
//
// A status line reads "[n] text", n being the number of lines in the window
// plus one at the moment of writing, after the blank line that precedes it.
// All methods run on the user-interface thread except AutoReadReport, which
// the library's auto-read worker calls and which hands its lines over.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

#include <qxapi.h>

class QPlainTextEdit;

namespace qxtool {

class LanguageTable;

class ResultLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutoSaveLines = 2000;
    static constexpr int kClearSaveAbove = 100;

    ResultLog(QPlainTextEdit *msgWin, const LanguageTable &language, QObject *parent = nullptr);
    ~ResultLog() override;

    void LogStatus(const QString &text);
    // prefix + the code's message; nothing for a code without a message.
    void LogResult(int code, const QString &prefix);
    // A plain line without number and blank line.
    void AppendLine(const QString &line);

    // "Clear": more than 100 lines are first saved to "LogFiles". Returns
    // false when that save failed; the lines then stay in the window.
    bool Clear();
    // Writes all lines to path, one per line. The window keeps them.
    bool SaveTo(const QString &path, QString *error = nullptr) const;

    const QStringList &Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }

    // The auto-read routine's three lines for a report text.
    static QStringList AutoReadLines(const QString &hexText);
    // Appends AutoReadLines(text) as one block, from any thread.
    void AutoReadReport(const QString &hexText);
    // Makes this log the target of the library callback below (nullptr: none).
    static void SetAutoReadTarget(ResultLog *log);
    // The routine handed to SetOnAutoRead.
    static void QXAPI_CALL AutoReadCallback(const char *text);

    // Hooks for tests: the clock behind file names, and where file errors go
    // (a message box by default).
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void SetErrorReporter(std::function<void(const QString &)> reporter) { report_ = std::move(reporter); }
    // Folder of the automatic saves; "LogFiles" lies inside it.
    void SetFolder(const QString &folder) { folder_ = folder; }
    QString Folder() const;

signals:
    void saved(const QString &path);
    // A status line was written (the main window clears its note on the last action).
    void statusLogged();
    // LogResult met a code without a message and wrote nothing (-1 among them).
    void unlistedResult(int code);

private:
    // Saves all lines as <folder>/yyyyMMddHHmmss.txt, never over an existing
    // file: a second save in the same second gets a "_2" suffix and so on.
    bool SaveTimestamped(const QString &folder);
    void AppendLines(const QStringList &lines);
    void Empty();

    QPlainTextEdit *msgWin_;
    const LanguageTable &language_;
    QStringList lines_;
    QString folder_;
    std::function<QDateTime()> clock_;
    std::function<void(const QString &)> report_;
};

}  // namespace qxtool
