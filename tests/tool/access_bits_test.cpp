// The MIFARE Classic access-bits rules: encoding and decoding over every
// combination of block conditions, the validity rule, the access text and the
// explanation lines.
#include "access_bits.h"

#include <gtest/gtest.h>

using namespace qxtool::accessbits;

namespace {

// Checks the conversion between four 3-bit block conditions and the three access bytes, in both
// directions, along with the text forms built on it. FromIndex spreads a 12-bit counter over the
// four blocks, three bits apiece, so 0 to 4095 covers the whole condition space; index 8, for
// example, gives {0, 1, 0, 0}. The round trip starts from conditions and the validity test starts
// from raw bytes, so together they cover the valid triples and the rest. The later tests pin known
// values and wording.
Conditions FromIndex(int i) {
    return {i & 7, (i >> 3) & 7, (i >> 6) & 7, (i >> 9) & 7};
}

}  // namespace

TEST(AccessBits, EveryCombinationRoundTripsAndEveryInvertedBitFlipIsInvalid) {
    for (int i = 0; i < 8 * 8 * 8 * 8; ++i) {
        const Conditions c = FromIndex(i);
        const AccessBytes bytes = Encode(c);
        ASSERT_TRUE(IsValid(bytes)) << i;
        // Decode returns an optional; comparing it directly with c also fails on an empty result,
        // so nothing is dereferenced.
        ASSERT_EQ(Decode(bytes), c) << i;
        // The inverted bits: all of byte 6 and the low nibble of byte 7.
        for (int bit = 0; bit < 12; ++bit) {
            AccessBytes flipped = bytes;
            // Bits 0 to 7 land in the first byte and 8 to 11 in the low nibble of the second; bit
            // 9, for example, is mask 0x02 in flipped[1]. Flipping one side of an inverted pair
            // makes the two copies disagree.
            flipped[size_t(bit / 8)] ^= static_cast<std::uint8_t>(1 << (bit % 8));
            ASSERT_FALSE(IsValid(flipped)) << i << " bit " << bit;
            ASSERT_FALSE(Decode(flipped)) << i << " bit " << bit;
        }
    }
}

// Walks 2^24 triples, with the top byte of v first, so v = 0xFF0780 is the trailer FF0780. ASSERT
// stops at the first mismatch instead of printing millions.
TEST(AccessBits, ValidityRuleAgreesWithDecodingForEveryByteTriple) {
    for (int v = 0; v < (1 << 24); ++v) {
        const AccessBytes b{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
        ASSERT_EQ(IsValid(b), Decode(b).has_value()) << v;
    }
}

TEST(AccessBits, KnownTrailers) {
    EXPECT_EQ(AccessText(Encode(kTransportConditions)), "FF0780");
    Conditions c = kTransportConditions;
    SetBit(c, 1, 3, 1);  // C13
    // C1 has weight 4 and C3 weight 1: the trailer condition goes from 1 (001) to 5 (101).
    EXPECT_EQ(c[3], 5);
    EXPECT_EQ(AccessText(Encode(c)), "F78780");
    EXPECT_FALSE(KeyBReadable(c));
    EXPECT_EQ(Bit(c, 1, 3), 1);
    EXPECT_EQ(Bit(c, 3, 3), 1);
    EXPECT_EQ(Bit(c, 2, 3), 0);
}

TEST(AccessBits, ParseAccessTextPadsCutsAndRefusesNonHex) {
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
    // Parsing does not judge validity. The last digit 1 sets C2 for block 0, while the F that
    // opens the first byte holds its inverted copy and says 0.
    EXPECT_FALSE(IsValid(*ParseAccessText("FF0781")));
}

TEST(AccessBits, ExplanationFollowsKeyBReadability) {
    const std::vector<std::string> transport = {
        "For Block 0:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A",
        "",
        "For Block 1:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A",
        "",
        "For Block 2:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A",
        "",
        "For Block 3:",
        "    Write Key A using Key A",
        "    Read/Write Access Bits using Key A",
        "    Read/Write Key B using Key A",
    };
    EXPECT_EQ(Explanation(kTransportConditions), transport);

    // F78780: trailer condition 5, key B not readable, so the data blocks take the key-B column.
    const std::vector<std::string> f78780 = {
        "For Block 0:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B",
        "",
        "For Block 1:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B",
        "",
        "For Block 2:",
        "    Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B",
        "",
        "For Block 3:",
        "    Read Access Bits using Key A or Key B",
        "    Write Access Bits using Key B",
    };
    EXPECT_EQ(Explanation(*Decode({0xF7, 0x87, 0x80})), f78780);

    const struct {
        Conditions c;
        std::vector<std::string> block0;
    } rows[] = {
        {{6, 0, 0, 3},
         {"    Execute Read command using Key A or Key B", "    Execute Write/Increment command using Key B",
          "    Execute Decrement/Transfer/Restor commands using Key A or Key B"}},
        {{6, 0, 0, 2},
         {"    Execute Read command using Key A", "    Execute Decrement/Transfer/Restor commands using Key A"}},
        {{4, 0, 0, 7}, {"    Execute Read command using Key A or Key B", "    Execute Write command using Key B"}},
        {{3, 0, 0, 0}, {"    No command can be executed"}},
        {{7, 0, 0, 4}, {"    No command can be executed"}},
    };
    // memo[0] is the block heading, so the comparison starts at 1. The empty line expected right
    // after the rows proves that block 0 has no further line.
    for (const auto &r : rows) {
        const auto memo = Explanation(r.c);
        EXPECT_EQ(std::vector<std::string>(memo.begin() + 1, memo.begin() + 1 + long(r.block0.size())), r.block0);
        EXPECT_EQ(memo[1 + r.block0.size()], "");
    }
}
