#include "card_routines.h"

#include <QStringList>
#include <array>

#include "hex_pairs.h"
#include "hex_text.h"
#include "reader_api.h"
#include "result_log.h"
#include "workbench.h"

namespace qxtool {

namespace {

// The serial as the library expects it: the bytes followed by zeros.
std::array<uint8_t, 16> SerialBuffer(const QByteArray &serial) {
    std::array<uint8_t, 16> buffer{};
    for (qsizetype i = 0; i < serial.size() && i < 8; ++i)
        buffer[size_t(i)] = static_cast<uint8_t>(serial[i]);
    return buffer;
}

QByteArray Bytes(const uint8_t *data, int count) {
    return QByteArray(reinterpret_cast<const char *>(data), count);
}

}  // namespace

CardRoutines::CardRoutines(Workbench &bench)
    : api_(bench.Api()),
      address_([&bench] { return bench.state.deviceAddress; }),
      serial_(&bench.state.currentSerial),
      out_{[&bench](const QString &line) { bench.LogStatus(line); },
           [&bench](int code, const QString &prefix) { bench.LogResult(code, prefix); },
           [&bench](const QString &line) { bench.Log().AppendLine(line); }} {}

CardRoutines::CardRoutines(ReaderApi &api, int address, const QByteArray &serial, Output out)
    : api_(api),
      address_([address] { return address; }),
      ownSerial_(serial),
      serial_(&ownSerial_),
      out_(std::move(out)) {}

int CardRoutines::Address() const {
    return address_();
}

bool CardRoutines::IsBlockText(const QString &text) {
    if (text.size() != 32)
        return false;
    for (QChar c : text) {
        if (!c.isDigit() && !QStringLiteral("ABCDEFabcdef").contains(c))
            return false;
    }
    return true;
}

void CardRoutines::Report(int code, const QStringList &success, const QString &prefix) {
    if (code != 0) {
        out_.result(code, prefix);
        return;
    }
    for (const QString &line : success)
        out_.status(line);
}

int CardRoutines::Request(bool idle, QByteArray *atqa) {
    std::array<uint8_t, kReplyBufferSize> reply{};
    const int code = api_.MF_Request(Address(), idle ? 1 : 0, reply.data());
    const QString name = idle ? QStringLiteral("Request Idle ") : QStringLiteral("Request all ");
    const QString ok =
        name + QStringLiteral(" (OK[%1]) ATQA:").arg(reply[0]) + TwoHexDigits(reply[1]) + TwoHexDigits(reply[0]);
    Report(code, {ok}, name + QStringLiteral(" - "));
    if (code == 0 && atqa)
        *atqa = Bytes(reply.data(), 2);
    return code;
}

int CardRoutines::Anticoll(QString *serialHex) {
    std::array<uint8_t, kReplyBufferSize> serial{};
    std::array<uint8_t, kReplyBufferSize> extra{};
    const int code = api_.MF_Anticoll(Address(), serial.data(), extra.data());
    const QString hex = HexPairs(Bytes(serial.data(), 4));
    if (code == 0) {
        *serial_ = Bytes(serial.data(), 4);
        if (serialHex)
            *serialHex = hex;
    }
    Report(code, {QStringLiteral("Anticollision (OK - ") + hex + QStringLiteral(")")},
           QStringLiteral("Anticollision -"));
    return code;
}

int CardRoutines::Select() {
    const auto serial = SerialBuffer(*serial_);
    const int code = api_.MF_Select(Address(), serial.data());
    Report(code, {QStringLiteral("Select card UID:[") + HexPairs(Bytes(serial.data(), 4)) + QStringLiteral("](OK)")},
           QStringLiteral("Select card -"));
    return code;
}

int CardRoutines::HLRequest(bool all, QString *digits) {
    int32_t length = 0;
    std::array<uint8_t, kReplyBufferSize> serial{};
    const int code = api_.MF_HLRequest(Address(), all ? 1 : 0, &length, serial.data());
    const QString hex = code == 0 ? HexPairs(serial.data(), length == 7 ? 7 : 4) : QString();
    Report(code, QStringLiteral("Select card[") + hex + QStringLiteral("](OK)"), QStringLiteral("Select card -"));
    if (code == 0 && digits)
        *digits = hex;
    return code;
}

int CardRoutines::Halt() {
    const int code = api_.MF_Halt(Address(), 0);
    Report(code, {QStringLiteral("Halt card unprotected mode (OK)")}, QStringLiteral("Halt card unprotected mode"));
    return code;
}

int CardRoutines::LoadKey(const QString &keyText) {
    std::array<uint8_t, 6> key{};
    const QByteArray text = keyText.toLatin1();
    if (HexTextToBytes(text.constData(), key.data(), key.size()) != 6) {
        out_.status(
            QStringLiteral("Load Master Key - the key needs six hex pairs separated by blanks, "
                           "for example FF FF FF FF FF FF"));
        return kNotSent;
    }
    const int code = api_.MF_LoadKey(Address(), key.data());
    Report(code, {QStringLiteral("Load Master Key [") + keyText + QStringLiteral("](OK)")},
           QStringLiteral("Load Master Key -"));
    return code;
}

int CardRoutines::Authenticate(quint8 keyType, quint8 block) {
    const auto serial = SerialBuffer(*serial_);
    const int code = api_.MF_Auth(Address(), keyType, serial.data(), block);
    Report(code, {QStringLiteral("Authentication ") + TwoHexDigits(block) + QStringLiteral("(OK)")},
           QStringLiteral("Authetication - "));
    return code;
}

int CardRoutines::ReadBlock(quint8 block, QByteArray *data) {
    std::array<uint8_t, kReplyBufferSize> reply{};
    const int code = api_.MF_Read(Address(), block, 1, reply.data());
    const QByteArray bytes = Bytes(reply.data(), 16);
    const QString name = QStringLiteral("Read pageID ") + QString::number(block);
    Report(code,
           {name + QStringLiteral("(OK)"), QStringLiteral("Read data ") + HexPairs(bytes) + QStringLiteral("(OK)")},
           name + QStringLiteral(" "));
    if (code == 0 && data)
        *data = bytes;
    return code;
}

int CardRoutines::WriteBlock(quint8 block, const QString &blockText) {
    const QString page = QString::number(block);
    if (!IsBlockText(blockText)) {
        out_.status(QStringLiteral("Write page ") + page +
                    QStringLiteral(" - the block needs 32 hex digits (0-9, A-F); nothing was written"));
        return kNotSent;
    }
    const std::vector<uint8_t> data = PackedHexToBytes(blockText.toLatin1().constData());
    const int code = api_.MF_Write(Address(), block, 1, data.data());
    Report(code,
           {QStringLiteral("Write page [") + page + QStringLiteral("](OK)"),
            QStringLiteral("Write block data [") + blockText + QStringLiteral("](OK)")},
           QStringLiteral("Write page ") + page);
    return code;
}

int CardRoutines::ReadSector(quint8 startBlock, QByteArray *data) {
    std::array<uint8_t, kReplyBufferSize> reply{};
    const int code = api_.MF_Read(Address(), startBlock, 4, reply.data());
    if (code != 0) {
        out_.plain(QStringLiteral("--MF_Read fails!"));
        return code;
    }
    if (data)
        *data = Bytes(reply.data(), 64);
    out_.status(QStringLiteral("Read Sector ") + QString::number(startBlock) + QStringLiteral("(OK)"));
    return code;
}

}  // namespace qxtool
