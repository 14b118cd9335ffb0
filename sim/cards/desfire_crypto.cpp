/*
 * Runs AES-128 and three-key 3DES in CBC mode, a CMAC that can start from a given IV, two bitwise
 * checksums and a random source. CardKey turns raw card key bytes into a BlockKey, which then
 * fixes the cipher and block size for the CBC and CMAC calls. Encryption and decryption share one
 * routine, and Cmac uses decryption to fold its IV into the message. No state is kept between
 * calls, so callers carry the IV from one message to the next. Wrong key, IV or data sizes throw
 * std::invalid_argument, and libcrypto failures throw std::runtime_error.
 */
#include "desfire_crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace qxsim::desfire_crypto {

namespace {

const EVP_CIPHER *CbcCipher(const BlockKey &k) {
    if (k.cipher == BlockKey::Aes && k.key.size() == 16)
        return EVP_aes_128_cbc();
    if (k.cipher == BlockKey::Tdes && k.key.size() == 24)
        return EVP_des_ede3_cbc();
    throw std::invalid_argument("cipher key of the wrong length");
}

Bytes Cbc(const BlockKey &k, const Bytes &iv, const Bytes &data, bool encrypt) {
    const EVP_CIPHER *cipher = CbcCipher(k);
    if (iv.size() != k.BlockSize() || data.size() % k.BlockSize())
        throw std::invalid_argument("CBC: IV or data not in whole blocks");
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // EVP_CipherUpdate may need up to one block more than the input length, so the buffer has that
    // room and is cut below to the bytes written.
    Bytes out(data.size() + k.BlockSize());
    int n = 0, tail = 0;
    if (!ctx || !EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k.key.data(), iv.data(), encrypt ? 1 : 0) ||
        !EVP_CIPHER_CTX_set_padding(ctx.get(), 0) ||
        !EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), int(data.size())) ||
        !EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail))
        throw std::runtime_error("libcrypto: CBC failed");
    out.resize(size_t(n) + size_t(tail));
    return out;
}

}  // namespace

// Bit 0 of a DES key byte is parity and takes no part in the cipher, so 0x10 and 0x11 count as
// equal here.
bool IsSingleDes(const uint8_t *key16) {
    for (size_t i = 0; i < 8; ++i)
        if ((key16[i] & 0xFE) != (key16[i + 8] & 0xFE))
            return false;
    return true;
}

BlockKey CardKey(uint8_t crypto, const uint8_t *key) {
    if (crypto == 2)
        return {BlockKey::Aes, Bytes(key, key + 16)};
    if (crypto == 1)
        return {BlockKey::Tdes, Bytes(key, key + 24)};
    // With K1 equal to K2, encrypt-decrypt-encrypt collapses to one DES pass, so a single DES key
    // needs no branch of its own.
    Bytes k(key, key + 16);
    k.insert(k.end(), key, key + 8);  // K1 K2 K1
    return {BlockKey::Tdes, k};
}

Bytes CbcEncrypt(const BlockKey &k, const Bytes &iv, const Bytes &data) {
    return Cbc(k, iv, data, true);
}

Bytes CbcDecrypt(const BlockKey &k, const Bytes &iv, const Bytes &data) {
    return Cbc(k, iv, data, false);
}

Bytes Cmac(const BlockKey &k, const Bytes &iv, const Bytes &message) {
    if (message.empty() || iv.size() != k.BlockSize())
        throw std::invalid_argument("CMAC: empty message or IV of the wrong size");
    // A CMAC chained from IV equals the standard CMAC of D(IV) followed by the message: the first
    // block then enciphers to IV. (Not for an empty message, whose last block would be D(IV).)
    Bytes input = CbcDecrypt(k, Bytes(k.BlockSize(), 0), iv);
    input.insert(input.end(), message.begin(), message.end());

    std::unique_ptr<EVP_MAC, void (*)(EVP_MAC *)> mac(EVP_MAC_fetch(nullptr, "CMAC", nullptr), EVP_MAC_free);
    if (!mac)
        throw std::runtime_error("libcrypto: no CMAC");
    std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX *)> ctx(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
    // The parameter holds a mutable pointer to this buffer, not a copy, so the buffer must live
    // until EVP_MAC_init has read it.
    char cipherName[32];
    std::snprintf(cipherName, sizeof cipherName, "%s", k.cipher == BlockKey::Aes ? "AES-128-CBC" : "DES-EDE3-CBC");
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipherName, 0),
                           OSSL_PARAM_construct_end()};
    Bytes out(k.BlockSize());
    size_t n = 0;
    if (!ctx || !EVP_MAC_init(ctx.get(), k.key.data(), k.key.size(), params) ||
        !EVP_MAC_update(ctx.get(), input.data(), input.size()) ||
        !EVP_MAC_final(ctx.get(), out.data(), &n, out.size()) || n != out.size())
        throw std::runtime_error("libcrypto: CMAC failed");
    return out;
}

// Takes the lowest bit first, hence the right shifts and the reflected polynomial. Empty data
// returns the start value 0xFFFFFFFF.
uint32_t Crc32(const Bytes &data) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return crc;
}

// Same loop as Crc32 at 16 bits; empty data returns 0x6363.
uint16_t Crc16(const Bytes &data) {
    uint16_t crc = 0x6363;
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = uint16_t(crc & 1 ? crc >> 1 ^ 0x8408 : crc >> 1);
    }
    return crc;
}

Bytes RandomBytes(size_t n) {
    Bytes out(n);
    if (RAND_bytes(out.data(), int(n)) != 1)
        throw std::runtime_error("libcrypto: no random bytes");
    return out;
}

}  // namespace qxsim::desfire_crypto
