// The MIFARE Classic value block: a 32-bit signed value stored three times (plain, inverted, plain)
// followed by an address byte stored four times (plain, inverted, plain, inverted). The library always
// uses the block number itself as the address byte.
#pragma once

#include <array>
#include <cstdint>

namespace qx::mifare {

constexpr uint8_t kBlockSize = 16;
using BlockBytes = std::array<uint8_t, kBlockSize>;

inline BlockBytes MakeValueBlock(int32_t value, uint8_t address) {
    const uint32_t v = static_cast<uint32_t>(value);
    BlockBytes b{};
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = static_cast<uint8_t>(v >> (8 * i));
        b[i] = byte;
        b[4 + i] = static_cast<uint8_t>(~byte);
        b[8 + i] = byte;
    }
    b[12] = address;
    b[13] = static_cast<uint8_t>(0xFF - address);
    b[14] = address;
    b[15] = static_cast<uint8_t>(0xFF - address);
    return b;
}

// Value copies agree and the inverted copy is the bitwise inverse.
inline bool ValueCopiesAgree(const uint8_t *b) {
    for (int i = 0; i < 4; ++i)
        if (b[i] != b[8 + i] || b[i] + b[4 + i] != 0xFF)
            return false;
    return true;
}

// The four address bytes hold address, its inverse, address, its inverse.
inline bool AddressBytesHold(const uint8_t *b, uint8_t address) {
    return b[12] == address && b[13] == 0xFF - b[12] && b[14] == b[12] && b[15] == 0xFF - b[12];
}

inline bool IsValueBlockOf(const uint8_t *b, uint8_t address) {
    return ValueCopiesAgree(b) && AddressBytesHold(b, address);
}

inline int32_t ValueOf(const uint8_t *b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace qx::mifare
