#include "hex_text.h"

namespace qxctl {

std::string Hex(const uint8_t *data, size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool ParseHex(const std::string &text, std::vector<uint8_t> *out) {
    out->clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':')
            continue;
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0)
            return false;
        if (high < 0) {
            high = v;
        } else {
            out->push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return high < 0;
}

}  // namespace qxctl
