// The access conditions against the card family's published table: every condition of a data block and of
// the sector trailer, written in the table's own order and words, and the workbench's explanation of them.
#include "access_rights.h"

#include <gtest/gtest.h>

using namespace mifare_access;

namespace {

// "A|B": either key, "never": no key. Rows in the order the table lists them.
const struct {
    // bits is written C1 first, so "100" is condition 4 and "001" is condition 1. The rows
    // therefore run 0, 2, 4, 6, 1, 3, 5, 7 and not in numeric order.
    const char *bits, *read, *write, *increment, *decrementTransferRestore, *application;
} kPublishedData[] = {
    {"000", "A|B", "A|B", "A|B", "A|B", "transport configuration"},
    {"010", "A|B", "never", "never", "never", "read/write block"},
    {"100", "A|B", "B", "never", "never", "read/write block"},
    {"110", "A|B", "B", "B", "A|B", "value block"},
    {"001", "A|B", "never", "never", "A|B", "value block"},
    {"011", "B", "B", "never", "never", "read/write block"},
    {"101", "B", "never", "never", "never", "read/write block"},
    {"111", "never", "never", "never", "never", "read/write block"},
};

// Key A can be read in no row, while key B can be read in three of them: 000, 010 and 001. Those
// three decide what the explanation may say about key B.
const struct {
    const char *bits, *keyARead, *keyAWrite, *accessRead, *accessWrite, *keyBRead, *keyBWrite;
} kPublishedTrailer[] = {
    {"000", "never", "A", "A", "never", "A", "A"},
    {"010", "never", "never", "A", "never", "A", "never"},
    {"100", "never", "B", "A|B", "never", "never", "B"},
    {"110", "never", "never", "A|B", "never", "never", "never"},
    {"001", "never", "A", "A", "A", "A", "A"},  // transport configuration
    {"011", "never", "B", "A|B", "B", "never", "B"},
    {"101", "never", "never", "A|B", "B", "never", "never"},
    {"111", "never", "never", "A|B", "never", "never", "never"},
};

}  // namespace

TEST(AccessRights, DataBlocksFollowThePublishedTable) {
    size_t n = 0;
    for (const auto &row : kPublishedData) {
        // n moves along with the rows, so kTableOrder has to list the conditions in this same
        // order: the second entry is 2 for "010" and the fifth is 1 for "001".
        EXPECT_EQ(Bits(kTableOrder[n++]), row.bits);
        const auto condition = ParseBits(row.bits);
        // An assertion that ends the test, because the optional is dereferenced in the lines
        // below.
        ASSERT_TRUE(condition) << row.bits;
        ASSERT_EQ(Bits(*condition), row.bits);
        // The rights depend on the block's own condition alone, so they name key B even where the
        // trailer makes it readable. Narrowing them to key A is left to Explanation.
        const DataRights r = DataBlockRights(*condition);
        EXPECT_STREQ(r.read, row.read) << row.bits;
        EXPECT_STREQ(r.write, row.write) << row.bits;
        EXPECT_STREQ(r.increment, row.increment) << row.bits;
        EXPECT_STREQ(r.decrementTransferRestore, row.decrementTransferRestore) << row.bits;
        EXPECT_STREQ(Application(*condition), row.application) << row.bits;
    }
}

TEST(AccessRights, TrailerFollowsThePublishedTable) {
    for (const auto &row : kPublishedTrailer) {
        const auto condition = ParseBits(row.bits);
        ASSERT_TRUE(condition) << row.bits;
        // The condition belongs to the trailer, the fourth entry of Conditions, which is why the
        // KeyBReadable check below puts it last and leaves the data blocks at zero.
        const TrailerRights r = TrailerBlockRights(*condition);
        EXPECT_STREQ(r.keyARead, row.keyARead) << row.bits;
        EXPECT_STREQ(r.keyAWrite, row.keyAWrite) << row.bits;
        EXPECT_STREQ(r.accessRead, row.accessRead) << row.bits;
        EXPECT_STREQ(r.accessWrite, row.accessWrite) << row.bits;
        EXPECT_STREQ(r.keyBRead, row.keyBRead) << row.bits;
        EXPECT_STREQ(r.keyBWrite, row.keyBWrite) << row.bits;
        // Key B is no key exactly where the trailer lets it be read.
        EXPECT_EQ(KeyBReadable({0, 0, 0, *condition}), std::string(row.keyBRead) != "never") << row.bits;
    }
}

TEST(AccessRights, ExplanationFollowsKeyBReadability) {
    // The trailer condition is 1, which lets key B be read, so it cannot serve as a key and the
    // "A|B" of data condition 0 shrinks to Key A. A blank line separates the blocks, with none
    // after the last.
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
    // Condition 5 lets no key write key A or read or write key B, so those lines are absent. The
    // access bits are read with either key but written only with key B, which splits them into two
    // lines.
    EXPECT_EQ(Explanation(*Decode(AccessBytes{0xF7, 0x87, 0x80})), f78780);

    // Each row gives the conditions of blocks 0, 1, 2 and the trailer. With trailer 3, condition 6
    // keeps its key B commands; with trailer 2, key B is readable, so Write/Increment vanishes and
    // "A|B" becomes Key A. Condition 3 needs key B throughout, so trailer 0 leaves no command at
    // all.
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
    for (const auto &r : rows) {
        const auto memo = Explanation(r.c);
        // memo[0] is the "For Block 0:" heading, so the block's own lines start at index 1.
        EXPECT_EQ(std::vector<std::string>(memo.begin() + 1, memo.begin() + 1 + long(r.block0.size())), r.block0);
        // The blank line must follow directly, which shows that the block has no lines beyond the
        // expected ones.
        EXPECT_EQ(memo[1 + r.block0.size()], "");
    }
}
