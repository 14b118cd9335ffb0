// MIFARE Classic access conditions as a sector trailer stores them: the condition bits C1 C2 C3 of each of
// the sector's four block groups (0-2 data, 3 the trailer) in trailer bytes 6-8, each bit also stored
// inverted; the six-digit access text and the three-digit "C1C2C3" text of one condition.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace mifare_access {

// The condition of groups 0-2 and of the trailer (index 3), each C1 << 2 | C2 << 1 | C3, 0-7.
using Conditions = std::array<std::uint8_t, 4>;
// Trailer bytes 6, 7 and 8.
using AccessBytes = std::array<std::uint8_t, 3>;

// The transport configuration: condition 0 for the data blocks, 1 for the trailer ("FF0780").
constexpr Conditions kTransportConditions{0, 0, 0, 1};

// Condition bit x (1-3, C1-C3) of group g (0-3).
int Bit(const Conditions &c, int x, int g);
void SetBit(Conditions &c, int x, int g, int value);

AccessBytes Encode(const Conditions &c);
// True when each inverted bit is the complement of its bit.
bool IsValid(const AccessBytes &bytes);
// The conditions of consistent access bytes (three bytes from `bytes`); nullopt for inconsistent ones.
std::optional<Conditions> Decode(const std::uint8_t bytes[3]);
std::optional<Conditions> Decode(const AccessBytes &bytes);

// Six upper-case hex digits, byte 6 first.
std::string AccessText(const AccessBytes &bytes);
// An access text as the workbench's "Parse" reads it: padded with '0' to six characters or cut to six;
// nullopt when one of those six is not a hex digit.
std::optional<AccessBytes> ParseAccessText(const std::string &text);

// One condition as the three digits "C1C2C3", e.g. "001"; ParseBits takes exactly three of 0 and 1.
std::string Bits(std::uint8_t condition);
std::optional<std::uint8_t> ParseBits(const std::string &text);

}  // namespace mifare_access
