// The block ciphers, CMAC and checksums of DESFire secure messaging, on OpenSSL's libcrypto.
// DES and two-key 3DES run as three-key 3DES with repeated key parts (K1 K1 K1, K1 K2 K1), so one
// cipher serves all three DES forms.
#pragma once

#include <cstdint>

#include "../core/bytes.h"

namespace qxsim::desfire_crypto {

struct BlockKey {
    enum Cipher { Tdes, Aes } cipher = Tdes;
    Bytes key;  // 24 bytes for Tdes (K1 K2 K3), 16 for Aes
    size_t BlockSize() const { return cipher == Aes ? 16 : 8; }
};

// The cipher key of a card key held by value: crypto 0 (DES or 2K3DES, 16 bytes), 1 (3K3DES,
// 24 bytes), 2 (AES, 16 bytes).
BlockKey CardKey(uint8_t crypto, const uint8_t *key);
// Whether a 16-byte crypto-0 key is single DES (both halves equal, parity bits aside).
bool IsSingleDes(const uint8_t *key16);

// CBC over whole blocks, no padding. Throws std::invalid_argument for a length that is not a
// multiple of the block size or an IV of the wrong size.
Bytes CbcEncrypt(const BlockKey &k, const Bytes &iv, const Bytes &data);
Bytes CbcDecrypt(const BlockKey &k, const Bytes &iv, const Bytes &data);
// CMAC (NIST SP 800-38B) of a non-empty message, chained from `iv` instead of the zero block as
// DESFire does (an IV of zeros gives the standard CMAC). The whole block.
Bytes Cmac(const BlockKey &k, const Bytes &iv, const Bytes &message);

// CRC32 of IEEE 802.3, as DESFire sends it: no final inversion, least significant byte first.
uint32_t Crc32(const Bytes &data);
// CRC_A of ISO 14443-3 (the legacy DESFire checksum), least significant byte first.
uint16_t Crc16(const Bytes &data);
Bytes RandomBytes(size_t n);

}  // namespace qxsim::desfire_crypto
