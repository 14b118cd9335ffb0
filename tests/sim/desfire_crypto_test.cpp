// The DESFire ciphers, CMAC and checksums against published test vectors: AES-128 (FIPS 197),
// DES and three-key 3DES (SP 800-67), CMAC (RFC 4493 / SP 800-38B), and CRC32 / CRC_A.
#include <gtest/gtest.h>

#include "cards/desfire_crypto.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::desfire_crypto;
using qxsim::test::H;

namespace {

BlockKey Aes(const char *hex) {
    return {BlockKey::Aes, H(hex)};
}
BlockKey Tdes(const char *hex) {
    return {BlockKey::Tdes, H(hex)};
}
Bytes Zero(size_t n) {
    return Bytes(n, 0);
}

}  // namespace

TEST(DesfireCrypto, CiphersMatchThePublishedVectors) {
    auto aes = Aes("000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(CbcEncrypt(aes, Zero(16), H("00112233445566778899AABBCCDDEEFF")), H("69C4E0D86A7B0430D8CDB78070B4C55A"));
    EXPECT_EQ(CbcDecrypt(aes, Zero(16), H("69C4E0D86A7B0430D8CDB78070B4C55A")), H("00112233445566778899AABBCCDDEEFF"));
    // Single DES as 3DES with K1 = K2 = K3.
    auto des = Tdes("133457799BBCDFF1 133457799BBCDFF1 133457799BBCDFF1");
    EXPECT_EQ(CbcEncrypt(des, Zero(8), H("0123456789ABCDEF")), H("85E813540F0AB405"));
    // Three-key 3DES, ECB of three blocks (CBC with a zero IV chains them, so one block at a time).
    auto tdes = Tdes("0123456789ABCDEF 23456789ABCDEF01 456789ABCDEF0123");
    const char *plain[] = {"5468652071756663", "6B2062726F776E20", "666F78206A756D70"};
    const char *cipher[] = {"A826FD8CE53B855F", "CCE21C8112256FE6", "68D5C05DD9B6B900"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CbcEncrypt(tdes, Zero(8), H(plain[i])), H(cipher[i])) << i;
    // A two-key card key runs as K1 K2 K1.
    EXPECT_EQ(CardKey(0, H("00112233445566778899AABBCCDDEEFF").data()).key,
              H("00112233445566778899AABBCCDDEEFF0011223344556677"));
    EXPECT_THROW(CbcEncrypt(aes, Zero(16), Zero(15)), std::invalid_argument);
}

TEST(DesfireCrypto, CmacMatchesTheStandardsExamplesAndChainsFromAnIv) {
    auto aes = Aes("2B7E151628AED2A6ABF7158809CF4F3C");
    const Bytes m =
        H("6BC1BEE22E409F96E93D7E117393172A AE2D8A571E03AC9C9EB76FAC45AF8E51"
          "30C81C46A35CE411E5FBC1191A0A52EF F69F2445DF4F9B17AD2B417BE66C3710");
    const struct {
        size_t length;
        const char *mac;
    } aesCases[] = {{16, "070A16B46B4D4144F79BDD9DD04A287C"},
                    {40, "DFA66747DE9AE63030CA32611497C827"},
                    {64, "51F0BEBF7E3B9D92FC49741779363CFE"}};
    for (const auto &c : aesCases)
        EXPECT_EQ(Cmac(aes, Zero(16), Bytes(m.begin(), m.begin() + long(c.length))), H(c.mac)) << c.length;
    // Three-key TDEA examples of SP 800-38B.
    auto tdes = Tdes("8AA83BF8CBDA1062 0BC1BF19FBB6CD58 BC313D4A371CA8B5");
    const struct {
        size_t length;
        const char *mac;
    } tdesCases[] = {{8, "8E8F293136283797"}, {20, "743DDBE0CE2DC2ED"}, {32, "33E6B1092400EAE5"}};
    for (const auto &c : tdesCases)
        EXPECT_EQ(Cmac(tdes, Zero(8), Bytes(m.begin(), m.begin() + long(c.length))), H(c.mac)) << c.length;
    // Chained: the CMAC of A B equals the CMAC of B from the CBC-MAC of the whole blocks A.
    Bytes a(m.begin(), m.begin() + 32), b(m.begin() + 32, m.begin() + 40);
    Bytes chain = CbcEncrypt(aes, Zero(16), a);
    Bytes iv(chain.end() - 16, chain.end());
    EXPECT_EQ(Cmac(aes, iv, b), H("DFA66747DE9AE63030CA32611497C827"));
    EXPECT_THROW(Cmac(aes, Zero(16), {}), std::invalid_argument);
}

TEST(DesfireCrypto, ChecksumsMatchTheirStandards) {
    // CRC32 of "123456789" is CBF43926 after the final inversion; DESFire sends it without.
    const Bytes digits = H("313233343536373839");
    EXPECT_EQ(Crc32(digits), ~0xCBF43926u);
    // CRC_A of ISO 14443-3 Annex B: 00 00 gives 1EA0 (sent A0 1E), 12 34 gives CF26.
    EXPECT_EQ(Crc16(H("0000")), 0x1EA0);
    EXPECT_EQ(Crc16(H("1234")), 0xCF26);
}
