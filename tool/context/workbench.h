// What every page of the workbench receives: the main window's shared state,
// the library, the result log and the replaceable texts.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "ini_file.h"
#include "language_table.h"
#include "reader_api.h"
#include "result_log.h"

class QComboBox;
class QWidget;

namespace qxtool {

// State of the main window that pages read and write directly.
struct MainState {
    QString portName = QStringLiteral("COM1");  // "USB", "TCP/IP" or "COM1".."COM12"
    int baudRate = 115200;                      // used when a serial port is opened
    int deviceAddress = 0;                      // first argument of every library call
    quint8 sectorStartBlock = 0;                // MIFARE selection: first block of the sector
    quint8 authCommand = 0x60;                  // MIFARE selection: 0x60 key A, 0x61 key B
    // The card serial that select and authentication use: 4 bytes, set by anticollision and by
    // the MIFARE page's serial edit (the Ultralight anticollision keeps its check byte behind them).
    QByteArray currentSerial = QByteArray(4, '\0');
};

// Tag that marks the controls writing settings into the reader; the
// settings key "Config"/"IsCanSet" enables or disables all of them.
constexpr int kSettingsWriterTag = 123465;
// Marks a control with that tag (the dynamic property "tag").
void MarkSettingsWriter(QObject *control);

class Workbench : public QObject {
    Q_OBJECT
public:
    explicit Workbench(ReaderApi &api, QObject *parent = nullptr) : QObject(parent), api_(api) {}

    MainState state;
    // The connection bar's address list ("Get Firmware Version" and the About
    // box read the selected item's number).
    QComboBox *readerAddressList = nullptr;
    // "Config"/"SQLeixbngvln": the Kite Config Tool page shows its special panel.
    bool kiteToolSpecialPanel = false;
    // The page lock: a page whose loop or long read runs keeps the page control on itself. One page
    // holds it at a time; LockPage is false while another one does.
    QWidget *LockedPage() const { return lockedPage_; }
    bool LockPage(QWidget *page);
    void UnlockPage(const QWidget *page);
    // A link was opened through the connection bar or a login dialog; tells a command that
    // failed with -1 "No port open" from "No reply from the reader".
    bool linkOpen = false;

    // "QXReader.ini" as read at start. WriteSetting writes a key back to that
    // same file, creating the program folder when needed.
    IniFile &Settings() { return settings_; }
    bool WriteSetting(const QString &section, const QString &key, const QString &value, QString *error = nullptr);

    ReaderApi &Api() { return api_; }
    LanguageTable &Language() { return language_; }
    ResultLog &Log() { return *log_; }
    // Also routes the log's unlisted results to statusNote.
    void SetLog(ResultLog *log);

    // The pages of the page control, by objectName: a page that works with another one (the model
    // pages run the evaluation page's "Get Serial Number") finds it here.
    void RegisterPage(QWidget *page) { pages_.push_back(page); }
    QWidget *PageNamed(const QString &name) const;
    // Asks the main window to make a page current (the NFC page's "Operate card").
    void RequestPage(const QString &name) { emit pageRequested(name); }

    QString LookupText(const QString &section, const QString &key, const QString &builtIn) const {
        return language_.LookupText(section, key, builtIn);
    }
    void LogStatus(const QString &text) { log_->LogStatus(text); }
    void LogResult(int code, const QString &prefix) { log_->LogResult(code, prefix); }

    // Message boxes of the pages and dialogs (modal). Tests install a hook that
    // records them instead.
    enum class MessageKind { Warning, Error, Information };
    void ShowMessage(MessageKind kind, const QString &caption, const QString &text);
    using MessageHook = std::function<void(MessageKind, const QString &, const QString &)>;
    void SetMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }

    // The status-bar note for a result code that has no log message (-1: no link or no reply);
    // empty for a code with a message.
    QString UnlistedResultNote(int code) const;

signals:
    void pageRequested(const QString &name);
    // A short note for the main window's status bar about the last action; an empty text
    // clears it. Every LogResult without a log line gives one, the next log line clears it.
    void statusNote(const QString &text);
    // The model pages' "Get Serial Number" and "Reset" buttons ask for the evaluation page's actions.
    void serialNumberRequested();
    void readerResetRequested();
    // Pages with a continuous read loop stop it ("Get Serial Number", "Reset").
    void continuousReadsStopRequested();
    // "Get Serial Number" read the reader's address and serial number; the
    // model pages copy them into their own address and serial edits.
    void readerSerialRead(int address, const QString &serial);
    // The main window is closing; pages end their loops.
    void closing();
    // The language file's captions are being applied at first show; pages
    // with captions of their own ("Kite Config Tool") apply theirs.
    void languageApplied();

private:
    ReaderApi &api_;
    LanguageTable language_;
    IniFile settings_;
    QWidget *lockedPage_ = nullptr;
    ResultLog *log_ = nullptr;
    MessageHook messageHook_;
    QList<QWidget *> pages_;
};

}  // namespace qxtool
