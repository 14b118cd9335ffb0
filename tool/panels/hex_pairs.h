// The packed hex fields of the NFC and debug pages: two characters at a time
// from the start, each pair one byte; an odd last character is ignored.
// Text that is not hex (pasted past the key filter) gives no bytes at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qxtool {

std::optional<QByteArray> HexPairsToBytes(const QString &text);
// Upper-case pairs without separators.
QString BytesToHexPairs(const uint8_t *data, int count);
// Upper-case pairs, each followed by a blank ("04 A1 B2 C3 ").
QString BytesToSpacedHex(const uint8_t *data, int count);
// One hex number of up to two digits ("B" is 0x0B); empty or not hex: none.
std::optional<uint8_t> HexByte(const QString &text);
// The register address of the debug page: the first two digits are the high
// byte, the next two the low byte ("BF" is 0xBF00).
std::optional<uint16_t> HexWordHighFirst(const QString &text);

}  // namespace qxtool
