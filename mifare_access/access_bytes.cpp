#include "access_bytes.h"

#include <cctype>
#include <cstdio>

namespace mifare_access {

namespace {

// Nibble of condition bit x: bit g holds Cx of group g.
int Nibble(const Conditions &c, int x) {
    int n = 0;
    for (int g = 0; g < 4; ++g)
        n |= Bit(c, x, g) << g;
    return n;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return up >= 'A' && up <= 'F' ? up - 'A' + 10 : -1;
}

}  // namespace

int Bit(const Conditions &c, int x, int g) {
    return (c[size_t(g)] >> (3 - x)) & 1;
}

void SetBit(Conditions &c, int x, int g, int value) {
    const int mask = 1 << (3 - x);
    std::uint8_t &cond = c[size_t(g)];
    cond = static_cast<std::uint8_t>(value ? (cond | mask) : (cond & ~mask));
}

AccessBytes Encode(const Conditions &c) {
    const int c1 = Nibble(c, 1), c2 = Nibble(c, 2), c3 = Nibble(c, 3);
    return {static_cast<std::uint8_t>((~c2 & 0xF) << 4 | (~c1 & 0xF)), static_cast<std::uint8_t>(c1 << 4 | (~c3 & 0xF)),
            static_cast<std::uint8_t>(c3 << 4 | c2)};
}

bool IsValid(const AccessBytes &bytes) {
    return Decode(bytes).has_value();
}

std::optional<Conditions> Decode(const std::uint8_t bytes[3]) {
    const int b6 = bytes[0], b7 = bytes[1], b8 = bytes[2];
    const int c1 = b7 >> 4, c2 = b8 & 0xF, c3 = b8 >> 4;
    if ((b6 & 0xF) != (~c1 & 0xF) || (b6 >> 4) != (~c2 & 0xF) || (b7 & 0xF) != (~c3 & 0xF))
        return std::nullopt;
    Conditions c{};
    for (int g = 0; g < 4; ++g)
        c[size_t(g)] = static_cast<std::uint8_t>(((c1 >> g) & 1) << 2 | ((c2 >> g) & 1) << 1 | ((c3 >> g) & 1));
    return c;
}

std::optional<Conditions> Decode(const AccessBytes &bytes) {
    return Decode(bytes.data());
}

std::string AccessText(const AccessBytes &bytes) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    return text;
}

std::optional<AccessBytes> ParseAccessText(const std::string &text) {
    std::string digits = text.substr(0, 6);
    digits.resize(6, '0');
    AccessBytes bytes{};
    for (size_t i = 0; i < 3; ++i) {
        const int hi = HexValue(digits[2 * i]), lo = HexValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return bytes;
}

std::string Bits(std::uint8_t condition) {
    return {char('0' + ((condition >> 2) & 1)), char('0' + ((condition >> 1) & 1)), char('0' + (condition & 1))};
}

std::optional<std::uint8_t> ParseBits(const std::string &text) {
    if (text.size() != 3 || text.find_first_not_of("01") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint8_t>((text[0] - '0') << 2 | (text[1] - '0') << 1 | (text[2] - '0'));
}

}  // namespace mifare_access
