// Single-block DES (FIPS 46), electronic-codebook use: one 8-byte block at a
// time. The host side of the reader key authentication computes its answers
// with it. Re-entrant: the key schedule lives on the caller's stack.
#pragma once

#include <cstdint>

namespace qxtool {

enum DesDirection : int { kDesEncrypt = 1, kDesDecrypt = 2 };

// Encrypts (direction 1) or decrypts (direction 2) one block. The key's parity
// bits (bit 0 of each byte) are ignored. Returns false, leaving output
// untouched, for any other direction or a null pointer.
bool DesBlock(int direction, const std::uint8_t input[8], const std::uint8_t key[8], std::uint8_t output[8]);

}  // namespace qxtool
