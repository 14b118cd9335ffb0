// The MIFARE Application Directory: which application each sector of a Classic card holds. MAD1 lives
// in blocks 1-2 (sectors 1-15), MAD2 of a 4K card in blocks 64-66 (sectors 17-39); each starts with
// its CRC and an info byte, then two bytes per sector (application code, function cluster).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "../result.h"

namespace ndef {

namespace mad {

inline constexpr uint8_t kKeyA[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};      // public key A of the MAD sectors
inline constexpr uint8_t kNdefAid[2] = {0x03, 0xE1};                           // NFC Forum, NDEF: as stored
inline constexpr uint8_t kNdefKeyA[6] = {0xD3, 0xF7, 0xD3, 0xF7, 0xD3, 0xF7};  // public key A of NDEF sectors
inline constexpr uint8_t kFreeAid[2] = {0x00, 0x00};

// CRC-8 of a MAD: polynomial x^8 + x^4 + x^3 + x^2 + 1, preset C7, over the info byte and the AIDs.
uint8_t Crc(const uint8_t *data, size_t size);

// A MAD's bytes as read from its blocks (32 for MAD1, 48 for MAD2) → the two AID bytes per sector it
// covers; fails when the CRC does not match.
Result<std::vector<std::array<uint8_t, 2>>> Parse(const Bytes &blocks);

// MAD bytes (CRC, info byte, AIDs) for the given AIDs (15 for MAD1, 23 for MAD2).
Bytes Build(uint8_t info, const std::vector<std::array<uint8_t, 2>> &aids);

}  // namespace mad

}  // namespace ndef
