// Hex pairs as the pages write and read them. Bytes are written as upper-case
// pairs. The packed hex fields of the NFC and debug pages are read two
// characters at a time from the start, each pair one byte; an odd last
// character is ignored. Text that is not hex (pasted past the key filter)
// gives no bytes at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qxtool {

// Bytes as upper-case hex pairs, joined by `separator` ("04A1B2", "04 A1 B2").
QString HexPairs(const QByteArray &bytes, const QString &separator = QString());
inline QString HexPairs(const unsigned char *bytes, int count, const QString &separator = QString()) {
    return HexPairs(QByteArray(reinterpret_cast<const char *>(bytes), count), separator);
}
// Bytes as upper-case hex pairs, each followed by `after` ("04 A1 B2 ", "00,A0,").
QString HexPairsEach(const unsigned char *bytes, int count, QChar after);
// A number as two upper-case hex digits ("0E"; more when it needs them).
QString TwoHexDigits(unsigned value);

std::optional<QByteArray> HexPairsToBytes(const QString &text);
// One hex number of up to two digits ("B" is 0x0B); empty or not hex: none.
std::optional<uint8_t> HexByte(const QString &text);
// The register address of the debug page: two or four hex digits, the first two
// the high byte, the next two the low byte ("BF" is 0xBF00, "BF02" 0xBF02); any
// other count of digits gives none.
std::optional<uint16_t> HexWordHighFirst(const QString &text);

}  // namespace qxtool
