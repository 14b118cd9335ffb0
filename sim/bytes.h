// Byte strings and hexadecimal text for the virtual reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxsim {

using Bytes = std::vector<uint8_t>;

// Upper-case pairs; `sep` goes between bytes when not 0.
std::string ToHex(const uint8_t *data, size_t n, char sep = 0);
inline std::string ToHex(const Bytes &b, char sep = 0) { return ToHex(b.data(), b.size(), sep); }

// Hex digits, blanks, ':' and '-' between pairs are ignored; anything else, or an odd digit count,
// gives nullopt.
std::optional<Bytes> FromHex(std::string_view text);

}  // namespace qxsim
