// The host library's model-specific services against the virtual reader: the DES reader key
// authentication both ways, external data memory and RC500 EEPROM bytes, the fingerprint module
// connection; plus the reader's DES against published answers.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "cards/families.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

using Block8 = std::array<uint8_t, 8>;

Block8 B8(const char *hex) {
    Bytes b = *FromHex(hex);
    Block8 a{};
    std::copy(b.begin(), b.end(), a.begin());
    return a;
}

class LibReaderParts : public SerialLibTest {};

}  // namespace

TEST(ReaderDes, PublishedAnswers) {
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesEncrypt(B8(c.key), B8(c.plain)), B8(c.cipher)) << c.key;
}

TEST_F(LibReaderParts, DesReaderKeyBothWays) {
    const Block8 key = B8("0123456789ABCDEF"), key1 = B8("FEDCBA9876543210");
    ASSERT_EQ(SetKiteReaderKey(0, key.data()), 0);
    ASSERT_EQ(SetKiteReaderKey1(0, key1.data()), 0);
    // The host proves its key: DES of the reader's random block.
    uint8_t random[254];
    int32_t result = -1;
    ASSERT_EQ(GetKiteReaderRandomNUM(0, random), 0);
    Block8 challenge;
    std::copy(random, random + 8, challenge.begin());
    Block8 answer = DesEncrypt(key, challenge);
    ASSERT_EQ(AuthenticationKiteDESKey(0, answer.data(), &result), 0);
    EXPECT_EQ(result, 8);
    // The same answer twice, or an answer under another key, is refused.
    EXPECT_EQ(AuthenticationKiteDESKey(0, answer.data(), &result), 0x20);
    ASSERT_EQ(GetKiteReaderRandomNUM(0, random), 0);
    Block8 next;
    std::copy(random, random + 8, next.begin());
    EXPECT_NE(next, challenge);
    Block8 wrong = DesEncrypt(key1, next);
    EXPECT_EQ(AuthenticationKiteDESKey(0, wrong.data(), &result), 0x20);
    EXPECT_LT(result, 8);
    uint8_t count = 0;
    ASSERT_EQ(GetKiteAuthTimeCount(0, &count), 0);
    EXPECT_EQ(count, 1);
    // The reader proves its key: its DES of a host random under the second key.
    const Block8 host = B8("1122334455667788");
    uint8_t out[254];
    ASSERT_EQ(GetKiteDesKey(0, host.data(), out), 0);
    const Block8 expected = DesEncrypt(key1, host);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out));
}

TEST_F(LibReaderParts, MemoryAndFingerprintModule) {
    uint8_t v = 0x55;
    ASSERT_EQ(ReadWriteXdata(0, 0, 0xBF02, &v), 0);
    v = 0;
    ASSERT_EQ(ReadWriteXdata(0, 1, 0xBF02, &v), 0);
    EXPECT_EQ(v, 0x55);
    ASSERT_EQ(ReadWriteXdata(0, 1, 0xBF03, &v), 0);
    EXPECT_EQ(v, 0x00);
    ASSERT_EQ(CMD_WriteRC500E2(0, 0x1000, 1, 0x3C), 0);
    uint8_t e = 0;
    ASSERT_EQ(CMD_ReadRC500E2(0, 0x1000, 16, &e), 0);
    EXPECT_EQ(e, 0x3C);
    ASSERT_EQ(CMD_ReadRC500E2(0, 0x1001, 1, &e), 0);
    EXPECT_EQ(e, 0xFF);  // untouched EEPROM bytes

    uint8_t info[254] = {}, result[254] = {};
    const uint8_t block[56] = {};
    EXPECT_EQ(CMD_TFM_DataConverter(0, block, 13, result), 0x11);  // not connected
    ASSERT_EQ(CMD_TFM_Connection(0, info), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(info), "TFM-SIM 1.0");
    EXPECT_EQ(CMD_TFM_DataConverter(0, block, 13, result), 0);
    ASSERT_EQ(CMD_TFM_Disconnection(0), 0);
    reader.Configure({{"parts", {{"fingerprint", {{"present", false}}}}}});
    EXPECT_EQ(CMD_TFM_Connection(0, info), 0x11);
}
