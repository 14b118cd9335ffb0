#include "access_bits.h"

#include <cctype>
#include <cstdio>

namespace qxtool::accessbits {

namespace {

// Nibble of condition bit x: bit b holds Cx_b.
int Nibble(const Conditions &c, int x) {
    int n = 0;
    for (int b = 0; b < 4; ++b)
        n |= Bit(c, x, b) << b;
    return n;
}

const std::vector<std::string> &DataLines(int d, bool keyBReadable) {
    // [condition][key B readable]
    static const std::vector<std::string> kLines[8][2] = {
        {{"Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B"},
         {"Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A"}},
        {{"Execute Read/Decrement/Transfer/Restor commands using Key A or Key B"},
         {"Execute Read/Decrement/Transfer/Restor commands using Key A"}},
        {{"Execute Read command using Key A or Key B"}, {"Execute Read command using Key A"}},
        {{"Execute Read/Write commands using Key B"}, {"No command can be executed"}},
        {{"Execute Read command using Key A or Key B", "Execute Write command using Key B"},
         {"Execute Read command using Key A"}},
        {{"Execute Read command using Key B"}, {"No command can be executed"}},
        {{"Execute Read command using Key A or Key B", "Execute Write/Increment command using Key B",
          "Execute Decrement/Transfer/Restor commands using Key A or Key B"},
         {"Execute Read command using Key A", "Execute Decrement/Transfer/Restor commands using Key A"}},
        {{"No command can be executed"}, {"No command can be executed"}},
    };
    return kLines[d][keyBReadable ? 1 : 0];
}

const std::vector<std::string> &TrailerLines(int t) {
    static const std::vector<std::string> kLines[8] = {
        {"Write Key A using Key A", "Read Access Bits using Key A", "Read/Write Key B using Key A"},
        {"Write Key A using Key A", "Read/Write Access Bits using Key A", "Read/Write Key B using Key A"},
        {"Read Access Bits using Key A", "Read Key B using Key A"},
        {"Write Key A using Key B", "Read Access Bits using Key A or Key B", "Write Access Bits using Key B",
         "Write Key B using Key B"},
        {"Write Key A using Key B", "Read Access Bits using Key A or Key B", "Write Key B using Key B"},
        {"Read Access Bits using Key A or Key B", "Write Access Bits using Key B"},
        {"Read Access Bits using Key A or Key B"},
        {"Read Access Bits using Key A or Key B"},
    };
    return kLines[t];
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return up >= 'A' && up <= 'F' ? up - 'A' + 10 : -1;
}

}  // namespace

int Bit(const Conditions &c, int x, int block) {
    return (c[size_t(block)] >> (3 - x)) & 1;
}

void SetBit(Conditions &c, int x, int block, int value) {
    const int mask = 1 << (3 - x);
    int &cond = c[size_t(block)];
    cond = value ? (cond | mask) : (cond & ~mask);
}

AccessBytes Encode(const Conditions &c) {
    const int c1 = Nibble(c, 1), c2 = Nibble(c, 2), c3 = Nibble(c, 3);
    return {static_cast<std::uint8_t>((~c2 & 0xF) << 4 | (~c1 & 0xF)), static_cast<std::uint8_t>(c1 << 4 | (~c3 & 0xF)),
            static_cast<std::uint8_t>(c3 << 4 | c2)};
}

bool IsValid(const AccessBytes &bytes) {
    const int b6 = bytes[0], b7 = bytes[1], b8 = bytes[2];
    return ((b8 * 16 + ((b7 * 256) | b6) + ((b7 >> 4) & 0xF)) & 0xFFF) == 0xFFF;
}

std::optional<Conditions> Decode(const AccessBytes &bytes) {
    const int b6 = bytes[0], b7 = bytes[1], b8 = bytes[2];
    const int c1 = b7 >> 4, c2 = b8 & 0xF, c3 = b8 >> 4;
    if ((b6 & 0xF) != (~c1 & 0xF) || (b6 >> 4) != (~c2 & 0xF) || (b7 & 0xF) != (~c3 & 0xF))
        return std::nullopt;
    Conditions c{};
    for (int b = 0; b < 4; ++b)
        c[size_t(b)] = ((c1 >> b) & 1) << 2 | ((c2 >> b) & 1) << 1 | ((c3 >> b) & 1);
    return c;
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

bool KeyBReadable(const Conditions &c) {
    return c[3] <= 2;
}

std::vector<std::string> Explanation(const Conditions &c) {
    std::vector<std::string> memo;
    const bool readable = KeyBReadable(c);
    for (int b = 0; b < 4; ++b) {
        if (b > 0)
            memo.emplace_back();
        memo.push_back("For Block " + std::to_string(b) + ":");
        for (const std::string &line : b < 3 ? DataLines(c[size_t(b)], readable) : TrailerLines(c[3]))
            memo.push_back("    " + line);
    }
    return memo;
}

}  // namespace qxtool::accessbits
