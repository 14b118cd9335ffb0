// Hex text conversion shared by the workbench pages: separated byte pairs
// ("FF FF FF"), packed pairs ("00112233") and single digits, plus the two
// key-press filters of the hex and decimal edits. No Qt dependency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxtool {

// Value of one hex digit: 0-15; 32 for a blank or a comma (separator);
// 255 for every other character.
std::uint8_t HexDigitValue(char c);

// Reads separated hex text ("C7 05 00 :comment") into out, never writing more
// than capacity bytes. Returns the number of bytes stored, or -1 for an empty
// text, a malformed pair, or a text holding more than capacity bytes. Bytes
// stored before an error stay in out.
int HexTextToBytes(const char *text, std::uint8_t *out, std::size_t capacity);

// 0 when every character up to the end or the first ':' is a hex digit, a
// blank or a comma; 255 otherwise and for an empty text.
int IsHexText(const char *text);

// Reads packed hex pairs ("A0B1C2"); a trailing odd digit is ignored. A pair
// that does not start with a hex digit repeats the previous byte (0 for the
// first); a pair whose second character is not a hex digit gives the value of
// its first digit.
std::vector<std::uint8_t> PackedHexToBytes(const char *text);

// One byte (0-15) per character; a character that is not a hex digit gives 0.
std::vector<std::uint8_t> HexDigitsToNibbles(const char *text);

// Key-press filters: return the character to insert, or 0 to drop the key.
// Enter ('\r') and Backspace ('\b') always pass.
char HexKeyFilter(char c);      // 0-9, A-F pass; a-f become A-F
char DecimalKeyFilter(char c);  // 0-9 pass

}  // namespace qxtool
