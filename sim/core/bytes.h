// Byte strings and hexadecimal text for the virtual reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxsim {

using Bytes = std::vector<uint8_t>;

// Upper-case pairs; `sep` goes between bytes when not 0.
std::string ToHex(const uint8_t *data, size_t n, char sep = 0);
inline std::string ToHex(const Bytes &b, char sep = 0) {
    return ToHex(b.data(), b.size(), sep);
}

// Little-endian numbers inside byte strings.
inline uint32_t GetLe24(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
inline uint32_t GetLe32(const uint8_t *p) {
    return GetLe24(p) | uint32_t(p[3]) << 24;
}
inline uint32_t GetLe24(const Bytes &b, size_t at) {
    return GetLe24(b.data() + at);
}
inline uint32_t GetLe32(const Bytes &b, size_t at) {
    return GetLe32(b.data() + at);
}
inline void PutLe24(Bytes &b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
}
inline void PutLe32(Bytes &b, uint32_t v) {
    PutLe24(b, v);
    b.push_back(uint8_t(v >> 24));
}

// a, b and c one after the other, sized once (growing a short vector by insert makes GCC's -O3
// bounds analysis see writes past its end).
inline Bytes Joined(const Bytes &a, const Bytes &b, const Bytes &c = {}) {
    Bytes r(a.size() + b.size() + c.size());
    auto at = std::copy(a.begin(), a.end(), r.begin());
    at = std::copy(b.begin(), b.end(), at);
    std::copy(c.begin(), c.end(), at);
    return r;
}

// Hex digits, blanks, ':' and '-' between pairs are ignored; anything else, or an odd digit count,
// gives nullopt.
std::optional<Bytes> FromHex(std::string_view text);

}  // namespace qxsim
