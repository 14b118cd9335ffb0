// Card kinds from ATQA/SAK, the ATS fields the block protocol uses, and the ATRs PC/SC sees.
#include "core/card_atr.h"

#include <gtest/gtest.h>

#include "support/frames.h"

namespace qxpcsc {
namespace {

using qxtest::Hex;

TEST(CardAtrTest, KindFromAtqaAndSak) {
    struct Case {
        uint8_t sak;
        uint8_t atqa[2];
        CardKind kind;
    };
    const Case cases[] = {
        {0x08, {0x04, 0x00}, CardKind::MifareClassic1K}, {0x18, {0x02, 0x00}, CardKind::MifareClassic4K},
        {0x09, {0x04, 0x00}, CardKind::MifareMini},      {0x00, {0x44, 0x00}, CardKind::Ultralight},
        {0x20, {0x44, 0x03}, CardKind::Iso14443_4},      {0x28, {0x04, 0x00}, CardKind::Iso14443_4},
        {0x00, {0x04, 0x00}, CardKind::Unknown},         {0x11, {0x44, 0x00}, CardKind::Unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KindFromSak(c.sak, c.atqa), c.kind) << int(c.sak);
}

TEST(CardAtrTest, AtsFields) {
    auto p = ParseAts(Hex("06 75 77 81 02 80"));  // FSCI 5, TA, TB (FWI 8), TC (CID), one historical byte
    ASSERT_TRUE(p);
    EXPECT_EQ(p->fsc, 64u);
    EXPECT_EQ(p->fwi, 8u);
    EXPECT_TRUE(p->cidSupported);
    EXPECT_FALSE(p->nadSupported);
    EXPECT_EQ(p->historical, Hex("80"));
    EXPECT_EQ(FwtMs(8), 78u);

    auto bare = ParseAts(Hex("05 08 11 22 33"));  // no interface bytes: defaults
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->fsc, 256u);
    EXPECT_EQ(bare->fwi, 4u);
    EXPECT_EQ(bare->historical, Hex("11 22 33"));

    EXPECT_FALSE(ParseAts(Hex("07 75 77 81 02 80")));  // length byte says more than there is
    EXPECT_FALSE(ParseAts(Hex("03 70 77")));           // T0 promises TB and TC that are missing
    EXPECT_FALSE(ParseAts({}));
}

TEST(CardAtrTest, Atrs) {
    EXPECT_EQ(AtrFromHistorical(Hex("80")), Hex("3B 81 80 01 80 80"));
    EXPECT_EQ(AtrFromHistorical({}), Hex("3B 80 80 01 01"));
    EXPECT_EQ(AtrFromHistorical(Bytes(20, 0x41)).size(), 4u + 15u + 1u);  // at most 15 historical bytes
    EXPECT_EQ(StorageCardAtr(CardKind::MifareClassic1K),
              Hex("3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A"));
    EXPECT_EQ(StorageCardAtr(CardKind::MifareClassic4K),
              Hex("3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 02 00 00 00 00 69"));
    EXPECT_EQ(StorageCardAtr(CardKind::Ultralight), Hex("3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 03 00 00 00 00 68"));
}

}  // namespace
}  // namespace qxpcsc
