/*
 * Converts bytes to hexadecimal text and parses such text back.
 */
#include "bytes.h"

namespace qxsim {

std::string ToHex(const uint8_t *data, size_t n, char sep) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Leaves room for two digits and a separator per byte.
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        if (sep && i)
            out.push_back(sep);
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
    }
    return out;
}

static int Nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<Bytes> FromHex(std::string_view text) {
    Bytes out;
    // Holds the first digit of a pair, or -1 between pairs: for "4F" it becomes 4, then 4 << 4 |
    // 15 gives 0x4F.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '-' || c == '\t') {
            if (high >= 0)
                return std::nullopt;  // a separator inside a pair
            continue;
        }
        int v = Nibble(c);
        if (v < 0)
            return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // Empty or blank text passes this test and gives an empty byte string, not nullopt.
    if (high >= 0)
        return std::nullopt;
    return out;
}

}  // namespace qxsim
