// Hex text of byte strings: what qxctl prints and what it reads from its command line and files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qxctl {

// Upper-case pairs without separators.
std::string Hex(const uint8_t *data, size_t length);
inline std::string Hex(const std::vector<uint8_t> &data) {
    return Hex(data.data(), data.size());
}
// Hex text (blanks and colons allowed between pairs); false for anything else.
bool ParseHex(const std::string &text, std::vector<uint8_t> *out);

}  // namespace qxctl
