// The access bytes of a sector trailer: encoding and decoding over every combination of block conditions,
// the inverted bits, the access text and the "C1C2C3" text.
#include "access_bytes.h"

#include <gtest/gtest.h>

using namespace mifare_access;

namespace {

Conditions FromIndex(int i) {
    return {std::uint8_t(i & 7), std::uint8_t((i >> 3) & 7), std::uint8_t((i >> 6) & 7), std::uint8_t((i >> 9) & 7)};
}

}  // namespace

TEST(AccessBytes, EveryCombinationRoundTripsAndEveryInvertedBitFlipIsInvalid) {
    for (int i = 0; i < 8 * 8 * 8 * 8; ++i) {
        const Conditions c = FromIndex(i);
        const AccessBytes bytes = Encode(c);
        ASSERT_TRUE(IsValid(bytes)) << i;
        ASSERT_EQ(Decode(bytes), c) << i;
        ASSERT_EQ(Decode(bytes.data()), c) << i;
        // The inverted bits: all of byte 6 and the low nibble of byte 7.
        for (int bit = 0; bit < 12; ++bit) {
            AccessBytes flipped = bytes;
            flipped[size_t(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
            ASSERT_FALSE(IsValid(flipped)) << i << " bit " << bit;
            ASSERT_FALSE(Decode(flipped)) << i << " bit " << bit;
        }
    }
}

TEST(AccessBytes, KnownTrailersAndConditionBits) {
    EXPECT_EQ(AccessText(Encode(kTransportConditions)), "FF0780");
    // Sector 1 of the virtual reader's example card: groups 000 000 010 011.
    EXPECT_EQ(AccessText(Encode({0, 0, 2, 3})), "3F078C");
    Conditions c = kTransportConditions;
    SetBit(c, 1, 3, 1);  // C1 of the trailer
    EXPECT_EQ(c[3], 5);
    EXPECT_EQ(AccessText(Encode(c)), "F78780");
    EXPECT_EQ(Bit(c, 1, 3), 1);
    EXPECT_EQ(Bit(c, 2, 3), 0);
    EXPECT_EQ(Bit(c, 3, 3), 1);
    SetBit(c, 3, 3, 0);
    EXPECT_EQ(c[3], 4);
}

TEST(AccessBytes, TextsParseStrictlyOrAsTheWorkbenchPadsThem) {
    const struct {
        const char *text;
        std::optional<AccessBytes> bytes;
    } cases[] = {
        {"FF0780", AccessBytes{0xFF, 0x07, 0x80}},
        {"FF078", AccessBytes{0xFF, 0x07, 0x80}},
        {"ff0781", AccessBytes{0xFF, 0x07, 0x81}},
        {"FF078069", AccessBytes{0xFF, 0x07, 0x80}},
        {"", AccessBytes{0, 0, 0}},
        {"FF07G0", std::nullopt},
        {"F 0780", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseAccessText(c.text), c.bytes) << c.text;
    EXPECT_FALSE(IsValid(*ParseAccessText("FF0781")));

    for (const char *bad : {"", "01", "0101", "012", "a01"})
        EXPECT_FALSE(ParseBits(bad)) << bad;
    EXPECT_EQ(ParseBits("100"), 4);
    EXPECT_EQ(Bits(6), "110");
}
