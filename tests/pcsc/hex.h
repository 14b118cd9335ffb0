// Hex text for the driver's tests: "02 6A 82" <-> bytes.
#pragma once

#include <cstdio>
#include <string>

#include "core/bytes.h"

namespace qxpcsc::test {

// Spaces are dropped before pairing, so "026A82" and "02 6A 82" both give three bytes. A last odd
// digit is left out.
inline Bytes Hex(const std::string &text) {
    Bytes b;
    std::string digits;
    for (char ch : text)
        if (ch != ' ')
            digits += ch;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return b;
}

inline std::string ToHex(const Bytes &b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        // The space goes before each byte but the first, and buf just holds " 6A" with its
        // terminator.
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        s += buf;
    }
    return s;
}

}  // namespace qxpcsc::test
