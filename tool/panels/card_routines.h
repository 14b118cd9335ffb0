// The ISO 14443 type A card routines that several card pages share: request,
// anticollision, select, halt, key loading, authentication, block read and
// block write, and the whole-sector read. Each routine makes one library call
// with the current device address, keeps the current serial up to date, and
// writes its log line: a fixed success text, or the result's message behind
// the routine's error prefix (nothing for a code without a message).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qxtool {

class ReaderApi;
class Workbench;

class CardRoutines {
public:
    // Result of a routine that refused its input and sent nothing.
    static constexpr int kNotSent = -1;

    // Where the routines' lines go: a status line, a result behind its prefix, a plain line.
    struct Output {
        std::function<void(const QString &)> status;
        std::function<void(int, const QString &)> result;
        std::function<void(const QString &)> plain;
    };

    // On the user-interface thread: the workbench's address, current serial and log.
    explicit CardRoutines(Workbench &bench);
    // On a worker: a fixed address, a serial of its own (Serial() reads it back) and out for the
    // lines, which must hand them to the user-interface thread. Touches no widget.
    CardRoutines(ReaderApi &api, int address, const QByteArray &serial, Output out);

    QByteArray Serial() const { return *serial_; }

    // "Request Idle" (idle) or "Request All". atqa receives the two ATQA bytes.
    int Request(bool idle, QByteArray *atqa = nullptr);
    // Cascade level 1 anticollision. On success the current serial becomes the
    // four bytes and serialHex their 8 hex digits.
    int Anticoll(QString *serialHex = nullptr);
    // Selects the card with the current serial.
    int Select();
    // Requests and selects a card through all its cascade levels (MF_HLRequest, all cards or idle
    // ones): "Select card[...](OK)" with the serial's digits (7 bytes, else 4), which digits receives.
    int HLRequest(bool all, QString *digits = nullptr);
    // Halts the selected card.
    int Halt();
    // Loads a key given as six separated hex pairs ("FF FF FF FF FF FF"); any
    // other text is refused with a status line.
    int LoadKey(const QString &keyText);
    // Authenticates block's sector for the current serial; keyType 0x60 (key A) or 0x61 (key B).
    int Authenticate(quint8 keyType, quint8 block);
    // Reads one block; data receives its 16 bytes.
    int ReadBlock(quint8 block, QByteArray *data);
    // Writes one block from 32 hex digits; any other text is refused with a status line.
    int WriteBlock(quint8 block, const QString &blockText);
    // Reads the four blocks from startBlock (a sector of a 1K card, the first
    // four of a large sector). A failure adds the plain line "--MF_Read fails!".
    int ReadSector(quint8 startBlock, QByteArray *data);

    // True for exactly 32 hex digits.
    static bool IsBlockText(const QString &text);

    // Logs the success lines for code 0, else the code's message behind prefix
    // (nothing for a code without a message); for the pages' own calls.
    void Report(int code, const QStringList &success, const QString &prefix);
    void Report(int code, const QString &success, const QString &prefix) { Report(code, QStringList{success}, prefix); }

private:
    int Address() const;

    ReaderApi &api_;
    std::function<int()> address_;
    QByteArray ownSerial_;
    QByteArray *serial_;
    Output out_;
};

}  // namespace qxtool
