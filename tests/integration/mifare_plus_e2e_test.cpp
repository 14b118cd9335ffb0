// The host library's MIFARE Plus commands against a virtual card from security level 0 to 3:
// personalisation and commit, the level switches, SL3 authentication by key value, reads, writes,
// value operations, and the reader's stored auto-read setting.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

constexpr uint8_t kCid = 1;
const uint8_t kFF[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kSectorKey[16] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
                                0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F};
const uint8_t kSwitch3[16] = {0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93,
                              0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93};

class LibMifarePlus : public SerialLibTest {
protected:
    void SetUp() override {
        SerialLibTest::SetUp();
        Insert({{"type", "mifareplus4k"}, {"uid", "04C1C2C3C4C5C6"}});
    }
    // Activation on both cascade levels and RATS; returns the SAK.
    uint8_t Activate() {
        ActivateLayer4(kCid);
        return reader.FindCard("04C1C2C3C4C5C6")->FinalSak();
    }
};

}  // namespace

TEST_F(LibMifarePlus, FromLevel0ToLevel3) {
    EXPECT_EQ(Activate(), 0x20);
    // Level 0: personalisation of a sector key, the level-3 switch key and a data block.
    ASSERT_EQ(MF_Plus_WritePerso(0, kCid, 0x4002, kSectorKey), 0);  // key A of sector 1
    ASSERT_EQ(MF_Plus_WritePerso(0, kCid, 0x9003, kSwitch3), 0);
    uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(MF_Plus_WritePerso(0, kCid, 4, block), 0);
    EXPECT_EQ(MF_Plus_FirstAuth(0, kCid, 0x4002, kSectorKey), 0x18);  // no SL3 commands in level 0
    ASSERT_EQ(MF_Plus_CommitPerso(0, kCid), 0);
    EXPECT_EQ(MF_Plus_WritePerso(0, kCid, 5, block), 0x18);  // personalisation is over
    EXPECT_EQ(Activate(), 0x18);                             // level 1: a MIFARE Classic 4K to the reader
    // The switch to level 3 takes the switch key; a wrong one is refused.
    EXPECT_EQ(MF_Plus_FirstAuth(0, kCid, 0x9003, kFF), 0x20);
    ASSERT_EQ(MF_Plus_FirstAuth(0, kCid, 0x9003, kSwitch3), 0);
    EXPECT_EQ(Activate(), 0x20);

    uint8_t data[254] = {}, count = 0;
    // Not authenticated yet: the read is refused (a status-only reply, reported as 8) and so is a write.
    EXPECT_EQ(MF_Plus_SL3Read(0, kCid, 1, 4, 1, 0, 1, 0, data, &count), 8);
    EXPECT_EQ(MF_Plus_SL3Write(0, kCid, 1, 4, 1, 0, block), 0x22);
    EXPECT_EQ(MF_Plus_FirstAuth(0, kCid, 0x4002, kFF), 0x20);
    ASSERT_EQ(MF_Plus_FirstAuth(0, kCid, 0x4002, kSectorKey), 0);
    ASSERT_EQ(MF_Plus_SL3Read(0, kCid, 1, 4, 2, 0, 1, 0, data, &count), 0);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(Bytes(data, data + 16), Bytes(block, block + 16));
    block[0] = 0xAA;
    ASSERT_EQ(MF_Plus_SL3Write(0, kCid, 1, 5, 1, 0, block), 0);
    ASSERT_EQ(MF_Plus_SL3Read(0, kCid, 1, 5, 1, 0, 1, 0, data, &count), 0);
    EXPECT_EQ(data[0], 0xAA);
    EXPECT_EQ(MF_Plus_SL3Write(0, kCid, 1, 8, 1, 0, block), 0x22);  // sector 2 is not authenticated
    // Following authentication with key B of sector 2 (still the factory value).
    ASSERT_EQ(MF_Plus_FollowAuth(0, kCid, 1, 0x4005, kFF), 0);
    ASSERT_EQ(MF_Plus_SL3Write(0, kCid, 1, 8, 1, 0, block), 0);
    ASSERT_EQ(MF_Plus_SL3ResetAuth(0, kCid), 0);
    EXPECT_EQ(MF_Plus_SL3Write(0, kCid, 1, 8, 1, 0, block), 0x22);
    EXPECT_EQ(MF_Plus_FollowAuth(0, kCid, 1, 0x4005, kFF), 0x22);  // nothing to follow
}

TEST_F(LibMifarePlus, Level3ValuesAndTheAutoReadSetting) {
    reader.RemoveCard("all");
    reader.AddCard(MakeCard({{"type", "mifareplus2k"}, {"uid", "04C1C2C3C4C5C6"}, {"level", 3}}));
    Activate();
    ASSERT_EQ(MF_Plus_FirstAuth(0, kCid, 0x4002, kFF), 0);
    int32_t v = 100;
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 0, 4, 0, &v), 0);  // initialise
    v = 0;
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 1, 4, 0, &v), 0);
    EXPECT_EQ(v, 100);
    v = 30;
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 3, 4, 0, &v), 0);       // decrement into the buffer
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 4, 5, 0, nullptr), 0);  // transfer to block 5
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 1, 5, 0, &v), 0);
    EXPECT_EQ(v, 70);
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 1, 4, 0, &v), 0);
    EXPECT_EQ(v, 100);
    v = 5;
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 6, 4, 0, &v), 0);  // increment and transfer
    ASSERT_EQ(MF_Plus_SL3Value(0, kCid, 1, 4, 0, &v), 0);
    EXPECT_EQ(v, 105);
    EXPECT_EQ(MF_Plus_SL3Value(0, kCid, 4, 6, 0, nullptr), 0x24);  // empty transfer buffer
    EXPECT_EQ(MF_Plus_SL3Value(0, kCid, 5, 6, 0, nullptr), 0x24);  // block 6 holds no value

    uint8_t setting[19], back[19] = {};
    for (int i = 0; i < 19; ++i)
        setting[i] = uint8_t(0xA0 + i);
    ASSERT_EQ(MF_Plus_AutoReadSetting(0, setting), 0);
    ASSERT_EQ(MF_Plus_GetAutoReadSetting(0, back), 0);
    EXPECT_EQ(Bytes(back, back + 19), Bytes(setting, setting + 19));
}

TEST_F(LibMifarePlus, Level1AndLevel2AesAuthentications) {
    reader.RemoveCard("all");
    reader.AddCard(MakeCard(
        {{"type", "mifareplus4k"},
         {"uid", "04C1C2C3C4C5C6"},
         {"level", 1},
         {"keys", {{"9004", "000102030405060708090A0B0C0D0E0F"}, {"9002", "22222222222222222222222222222222"}}}}));
    EXPECT_EQ(Activate(), 0x18);
    uint8_t k9004[16];
    for (int i = 0; i < 16; ++i)
        k9004[i] = uint8_t(i);
    EXPECT_EQ(MF_Plus_SL1AESAuth(0, kFF), 0x20);
    EXPECT_EQ(MF_Plus_SL1AESAuth(0, k9004), 0);
    const uint8_t mifareKey[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    uint8_t authKey[6] = {};
    EXPECT_EQ(MF_Plus_SL2AESAuth(0, 0x4002, kFF, mifareKey, authKey), 8);  // level 1: refused, status only
    uint8_t k9002[16];
    std::fill(k9002, k9002 + 16, 0x22);
    ASSERT_EQ(MF_Plus_FirstAuth(0, kCid, 0x9002, k9002), 0);
    EXPECT_EQ(Activate(), 0x11);  // level 2
    ASSERT_EQ(MF_Plus_SL2AESAuth(0, 0x4002, kFF, mifareKey, authKey), 0);
    EXPECT_EQ(Bytes(authKey, authKey + 6), (Bytes{0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99}));
    EXPECT_EQ(MF_Plus_SL1AESAuth(0, k9004), 0x18);  // no longer level 1
}
