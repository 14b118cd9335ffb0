// The access conditions of a MIFARE Classic sector trailer: the three access
// bytes (bytes 6-8 of the trailer) built from the condition bits C1 C2 C3 of
// each block, their validity (every inverted bit the complement of its bit),
// the six-digit access text and the explanation of what a set of conditions
// allows. No Qt dependency.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxtool::accessbits {

// Condition of blocks 0-2 and of the trailer (index 3): C1 * 4 + C2 * 2 + C3, 0-7.
using Conditions = std::array<int, 4>;
using AccessBytes = std::array<std::uint8_t, 3>;

// The transport configuration: condition 0 for the data blocks, 1 for the trailer ("FF0780").
constexpr Conditions kTransportConditions{0, 0, 0, 1};

// Condition bit x (1-3) of block b (0-3).
int Bit(const Conditions &c, int x, int block);
void SetBit(Conditions &c, int x, int block, int value);

AccessBytes Encode(const Conditions &c);
// True when each inverted nibble is the complement of its partner: the low 12
// bits of byte8 * 16 + (byte7 * 256 | byte6) + (byte7 >> 4) are all ones.
bool IsValid(const AccessBytes &bytes);
// The conditions of consistent access bytes; nullopt for inconsistent ones.
std::optional<Conditions> Decode(const AccessBytes &bytes);

// Six upper-case hex digits, byte 6 first.
std::string AccessText(const AccessBytes &bytes);
// An access text as "Parse" reads it: padded with '0' to six characters or
// cut to six; nullopt when one of those six is not a hex digit.
std::optional<AccessBytes> ParseAccessText(const std::string &text);

// Key B is readable (and so no key) when the trailer condition is 0, 1 or 2.
bool KeyBReadable(const Conditions &c);
// What the conditions allow: "For Block 0:", its lines, an empty line, ...,
// "For Block 3:", the trailer's lines; every explanation line indented by four blanks.
std::vector<std::string> Explanation(const Conditions &c);

}  // namespace qxtool::accessbits
