#include "result_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <mutex>

#include "language_table.h"
#include "program_folder.h"
#include "result_codes.h"

namespace qxtool {

namespace {
std::mutex g_targetMutex;
ResultLog *g_target = nullptr;
}  // namespace

ResultLog::ResultLog(QPlainTextEdit *msgWin, const LanguageTable &language, QObject *parent)
    : QObject(parent), msgWin_(msgWin), language_(language) {
    if (msgWin_) {
        msgWin_->setReadOnly(true);
        msgWin_->setLineWrapMode(QPlainTextEdit::NoWrap);
        msgWin_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    clock_ = [] { return QDateTime::currentDateTime(); };
    report_ = [this](const QString &message) {
        QMessageBox::critical(msgWin_ ? msgWin_->window() : nullptr, QStringLiteral("QXReader"), message);
    };
}

ResultLog::~ResultLog() {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (g_target == this)
        g_target = nullptr;
}

QString ResultLog::Folder() const {
    return folder_.isEmpty() ? ProgramFolder() : folder_;
}

void ResultLog::AppendLines(const QStringList &lines) {
    for (const QString &line : lines) {
        const bool first = lines_.isEmpty();
        lines_.append(line);
        if (!msgWin_)
            continue;
        // One text block per line, the first one included, so that the window
        // shows a leading blank line like any other.
        if (first) {
            msgWin_->setPlainText(line);
        } else {
            QTextCursor end(msgWin_->document());
            end.movePosition(QTextCursor::End);
            end.insertBlock();
            end.insertText(line);
        }
    }
    if (msgWin_ && !lines.isEmpty()) {
        QScrollBar *bar = msgWin_->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void ResultLog::Empty() {
    lines_.clear();
    if (msgWin_)
        msgWin_->clear();
}

void ResultLog::LogStatus(const QString &text) {
    emit statusLogged();
    AppendLines({QString()});
    if (LineCount() >= kAutoSaveLines && SaveTimestamped(Folder()))
        Empty();
    AppendLines({QStringLiteral("[%1] %2").arg(LineCount() + 1).arg(text)});
}

void ResultLog::LogResult(int code, const QString &prefix) {
    const ResultMessage *row = FindResultMessage(code);
    if (row == nullptr) {
        emit unlistedResult(code);
        return;
    }
    LogStatus(prefix + language_.LookupText(QStringLiteral("Messages"), QString::fromLatin1(row->key),
                                            QString::fromLatin1(row->builtIn)));
}

void ResultLog::AppendLine(const QString &line) {
    AppendLines({line});
}

bool ResultLog::Clear() {
    if (LineCount() > kClearSaveAbove && !SaveTimestamped(Folder() + QStringLiteral("/LogFiles"))) {
        return false;
    }
    Empty();
    return true;
}

bool ResultLog::SaveTo(const QString &path, QString *error) const {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QByteArray data;
        for (const QString &line : lines_) {
            data += line.toLocal8Bit();
            data += '\n';
        }
        if (file.write(data) == data.size() && file.commit())
            return true;
    }
    if (error) {
        *error = QStringLiteral("Cannot write file %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return false;
}

bool ResultLog::SaveTimestamped(const QString &folder) {
    QString error;
    if (!EnsureFolder(folder, &error)) {
        report_(error);
        return false;
    }
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString path = folder + "/" + stamp + ".txt";
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder + "/" + stamp + "_" + QString::number(n) + ".txt";
    }
    if (!SaveTo(path, &error)) {
        report_(error);
        return false;
    }
    emit saved(path);
    return true;
}

QStringList ResultLog::AutoReadLines(const QString &hexText) {
    return {QString::number(hexText.size() / 2) + QStringLiteral(" Bytes have read:"), hexText, QString()};
}

void ResultLog::AutoReadReport(const QString &hexText) {
    const QStringList lines = AutoReadLines(hexText);
    QPointer<ResultLog> self(this);
    // Queued when called off the user-interface thread, so that the three lines
    // stay together and widgets are touched on their own thread only.
    QMetaObject::invokeMethod(this, [self, lines] {
        if (self)
            self->AppendLines(lines);
    });
}

void ResultLog::SetAutoReadTarget(ResultLog *log) {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    g_target = log;
}

void QXAPI_CALL ResultLog::AutoReadCallback(const char *text) {
    const QString hex = QString::fromLatin1(text ? text : "");
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (g_target)
        g_target->AutoReadReport(hex);
}

}  // namespace qxtool
