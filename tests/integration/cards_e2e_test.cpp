// The host library against the virtual reader on a pseudo-terminal: refusals (wrong key, access
// conditions), a 7-byte UID card, Ultralight read and write with lock bits.
#include <gtest/gtest.h>
#include <qxapi.h>

#include <cstring>

#include "cards/mifare_classic.h"
#include "cards/ultralight.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class LibCards : public SerialLibTest {
protected:
    void SelectSingle(uint8_t *serial) {
        uint8_t atqa[2], extra;
        ASSERT_EQ(MF_Request(0, 0, atqa), 0);
        ASSERT_EQ(MF_Anticoll(0, serial, &extra), 0);
        ASSERT_EQ(MF_Select(0, serial), 0);
    }
};

const uint8_t kFF[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

TEST_F(LibCards, WrongKeyAndAccessConditionRefusals) {
    // Sector 1: blocks read-only (010), trailer 011 so that key B is secret.
    nlohmann::json cfg{
        {"type", "mifare1k"},
        {"uid", "A1B2C3D4"},
        {"sectors", {{"1", {{"key_a", "A0A1A2A3A4A5"}, {"access", "0F078F69"}, {"key_b", "B0B1B2B3B4B5"}}}}}};
    auto card = Insert<MifareClassicCard>(cfg);
    ASSERT_EQ(card->AccessOf(4), 2);
    ASSERT_EQ(card->AccessOf(7), 3);
    uint8_t serial[5] = {};
    SelectSingle(serial);
    ASSERT_EQ(MF_LoadKey(0, kFF), 0);
    EXPECT_EQ(MF_Auth(0, 0x60, serial, 4), 0x20);  // wrong key
    uint8_t block[16] = {};
    EXPECT_EQ(MF_Read(0, 4, 1, block), 0x11);  // the card went quiet
    SelectSingle(serial);
    const uint8_t keyA[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    ASSERT_EQ(MF_LoadKey(0, keyA), 0);
    ASSERT_EQ(MF_Auth(0, 0x60, serial, 4), 0);
    EXPECT_EQ(MF_Read(0, 4, 1, block), 0);
    EXPECT_EQ(MF_Write(0, 4, 1, block), 0x17);  // read-only block
    EXPECT_EQ(MF_Increment(0, 4, 1), 0x24);     // not a value block
    EXPECT_EQ(MF_Read(0, 8, 1, block), 0x22);   // another sector
}

TEST_F(LibCards, SevenByteUidCard) {
    Insert<MifareClassicCard>({{"type", "mifare1k"}, {"uid", "04112233445566"}});
    uint8_t atqa[2], cl1[5] = {}, cl2[5] = {}, extra = 0;
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    EXPECT_EQ(atqa[0], 0x44);
    ASSERT_EQ(MF_Anticoll(0, cl1, &extra), 0);
    EXPECT_EQ(0, std::memcmp(cl1, "\x88\x04\x11\x22", 4));
    ASSERT_EQ(MF_Select(0, cl1), 0);
    ASSERT_EQ(MF_Anticoll2(0, cl2, &extra), 0);
    EXPECT_EQ(0, std::memcmp(cl2, "\x33\x44\x55\x66", 4));
    ASSERT_EQ(MF_Select2(0, cl2), 0);
    ASSERT_EQ(MF_LoadKey(0, kFF), 0);
    const uint8_t uid[8] = {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00};
    EXPECT_EQ(MF_Auth(0, 0x60, uid, 4), 0);  // the library sends bytes 3-6
    uint8_t block[16];
    EXPECT_EQ(MF_Read(0, 4, 1, block), 0);
    int32_t len = 0;
    uint8_t hl[10] = {};
    EXPECT_EQ(MF_HLRequest(0, 1, &len, hl), 0);
    EXPECT_EQ(len, 7);
    EXPECT_EQ(0, std::memcmp(hl, uid, 7));
}

TEST_F(LibCards, UltralightReadAndWriteWithLockBits) {
    auto card = Insert<UltralightCard>({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}});
    uint8_t atqa[2], s1[4], s2[4], c1 = 0, c2 = 0;
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    ASSERT_EQ(MF_UL_AnticollL1(0, s1, &c1), 0);
    ASSERT_EQ(MF_UL_SelectL1(0, s1, c1), 0);
    ASSERT_EQ(MF_UL_AnticollL2(0, s2, &c2), 0);
    ASSERT_EQ(MF_UL_SelectL2(0, s2, c2), 0);
    EXPECT_EQ(0, std::memcmp(s2, "\xC3\xD4\xE5\xF6", 4));

    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(MF_UL_Write(0, 4, data), 0);
    uint8_t pages[16] = {};
    ASSERT_EQ(MF_UL_Read(0, 4, pages), 0);
    EXPECT_EQ(0, std::memcmp(pages, data, 4));
    // Lock page 4, after which a write no longer reads back.
    const uint8_t lock[4] = {0, 0, 0x10, 0x00};
    EXPECT_EQ(MF_UL_Write(0, 2, lock), 0);
    EXPECT_TRUE(card->PageLocked(4));
    const uint8_t other[4] = {9, 9, 9, 9};
    EXPECT_EQ(MF_UL_Write(0, 4, other), -1);
    EXPECT_EQ(card->Raw(4), (UltralightCard::Page{1, 2, 3, 4}));
    EXPECT_EQ(MF_UL_Write(0, 5, other), 0);
    EXPECT_EQ(MF_UL_Write(0, 1, other), -1);  // refused by the library before sending
}
