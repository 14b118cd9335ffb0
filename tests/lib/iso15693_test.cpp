// ISO 15693 and my-d exports against a scripted reader, and the 16-slot inventory search against a
// scripted field of tags that answer each step from the UIDs matching its mask.
#include <algorithm>
#include <map>

#include "card_table.h"

using cardtest::CardTable;
using cardtest::HexOf;
using cardtest::Row;
using qxtest::Bytes;
using qxtest::Hex;
using qxtest::PtyReader;

namespace {

// These bytes and the text in kUidHex must stay equal: the calls take the array, while the
// expected requests are built from the text.
const uint8_t kUid[8] = {0xE0, 0x04, 0x01, 0x50, 0x12, 0x34, 0x56, 0x78};
const char *const kUidHex = "E0 04 01 50 12 34 56 78";
// Two blocks of four bytes. A write of two blocks sends all eight, a write of one block sends just
// 01 02 03 04.
const uint8_t kBlocks[8] = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

// The flags byte decides whether the UID is sent: 0x22 has the address bit 0x20 and adds it, 0x02
// leaves it out even when a UID is passed. Stay quiet is the exception and sends the UID with 0x02
// too.
TEST_F(CardTable, Iso15693Commands) {
    // A std::string is needed because the rows join it to literals with +, which two plain
    // character pointers do not support.
    const std::string uid = kUidHex;
    Run({
        {"inventory always sends the 8 mask bytes",
         [] {
             // The mask length is 4 bits, so one byte would do, yet the payload carries the full
             // eight. The seven bytes not named here are zero.
             const uint8_t mask[8] = {0x0F};
             uint8_t data[254] = {};
             const int32_t r = CMD_ISO15693_Inventory(0, 0x26, 0x00, 4, mask, data);
             EXPECT_EQ(HexOf(data, 10), "00 00 E0 04 01 50 12 34 56 78");
             return r;
         },
         {"70 | 26 00 04 0F 00 00 00 00 00 00 00"},
         {"00 00 00 " + uid},
         0},
        {"stay quiet sends the UID without the address flag",
         [] { return CMD_ISO15693_Stay_Quiet(0, 0x02, kUid); },
         {"71 | 02 " + uid},
         {"00"},
         0},
        {"read with the address flag",
         [] {
             uint8_t data[254] = {};
             const int32_t r = CMD_ISO15693_Read(0, 0x22, 0, 2, kUid, data);
             // The tag's own leading 00 stays in the data, so two blocks take 1 + 2 * 4 = 9 bytes.
             EXPECT_EQ(HexOf(data, 9), "00 11 11 11 11 22 22 22 22");
             return r;
         },
         {"72 | 22 00 02 " + uid},
         {"00 00 11 11 11 11 22 22 22 22"},
         0},
        {"read without it does not read the UID",
         [] {
             uint8_t d[254];
             // With the address bit clear the UID pointer is not followed, so null is a valid
             // argument here.
             return CMD_ISO15693_Read(0, 0x02, 0, 2, nullptr, d);
         },
         {"72 | 02 00 02"},
         {"00 00"},
         0},
        {"the address flag with no UID is refused",
         [] {
             uint8_t d[254];
             // With the address bit set there must be a UID to send; the call returns -1 and no
             // request goes out.
             return CMD_ISO15693_Read(0, 0x22, 0, 2, nullptr, d);
         },
         {},
         {},
         -1},
        {"write two blocks",
         [] { return CMD_ISO15693_Write(0, 0x02, 4, 2, nullptr, kBlocks); },
         {"73 | 02 04 02 01 02 03 04 05 06 07 08"},
         {"00"},
         0},
        {"write puts the UID before the data",
         [] { return CMD_ISO15693_Write(0, 0x22, 4, 1, kUid, kBlocks); },
         {"73 | 22 04 01 " + uid + " 01 02 03 04"},
         {"00"},
         0},
        {"lock block", [] { return CMD_ISO15693_Lock_Block(0, 0x22, 7, kUid); }, {"74 | 22 07 " + uid}, {"00"}, 0},
        {"select", [] { return CMD_ISO15693_Select(0, 0x22, kUid); }, {"75 | 22 " + uid}, {"00"}, 0},
        {"reset to ready", [] { return CMD_ISO15693_Reset_To_Ready(0, 0x02, kUid); }, {"76 | 02"}, {"00"}, 0},
        {"write AFI", [] { return CMD_ISO15693_Write_AFI(0, 0x02, 0x33, kUid); }, {"77 | 02 33"}, {"00"}, 0},
        {"lock AFI", [] { return CMD_ISO15693_Lock_AFI(0, 0x22, kUid); }, {"78 | 22 " + uid}, {"00"}, 0},
        {"write DSFID", [] { return CMD_ISO15693_Write_DSFID(0, 0x22, 0x44, kUid); }, {"79 | 22 44 " + uid}, {"00"}, 0},
        {"lock DSFID", [] { return CMD_ISO15693_Lock_DSFID(0, 0x02, kUid); }, {"7A | 02"}, {"0F"}, 0x0F},
        {"system information",
         [] {
             uint8_t data[254] = {};
             const int32_t r = CMD_ISO15693_GET_System_Information(0, 0x02, kUid, data);
             EXPECT_EQ(HexOf(data, 3), "00 0F E0");
             return r;
         },
         {"7B | 02"},
         {"00 00 0F E0"},
         0},
        {"block security",
         [] {
             uint8_t d[254];
             // After the status and the leading 00 come four bytes, one for each block asked for.
             return CMD_ISO15693_GetMultipleBlockSecurity(0, 0x02, 0, 4, kUid, d);
         },
         {"7C | 02 00 04"},
         {"00 00 00 00 01 00"},
         0},
        {"generic exchange puts the answer length first",
         [] {
             // The frame goes in at index 0, but the answer comes back behind a length byte: five
             // bytes give 05 and then 00 11 22 33 44. The buffer is therefore one byte larger than
             // the 254 used for the other commands.
             uint8_t buffer[255] = {0x02, 0x20, 0x05};
             const int32_t r = CMD_ISO15693_Generic(0, 3, buffer);
             EXPECT_EQ(HexOf(buffer, 6), "05 00 11 22 33 44");
             return r;
         },
         {"7D | 02 20 05"},
         {"00 00 11 22 33 44"},
         0},
        {"address above 4096", [] { return CMD_ISO15693_Select(4097, 0x02, kUid); }, {}, {}, -1},
    });
}

// Both my-d commands travel as command 7D, the generic exchange. The payload is the flags, A0 05,
// the UID if addressed, then 10 for a read or B0 for a write, the block number and 00. A good
// answer has ten bytes: the status, a zero card flag and eight data bytes; the failing rows give
// 17.
TEST_F(CardTable, MyD) {
    const std::string uid = kUidHex;
    Run({
        {"read",
         [] {
             uint8_t data[254] = {};
             const int32_t r = CMD_Myd_read(0, 0x02, 7, kUid, data);
             // The card flag is taken off along with the status, unlike CMD_ISO15693_Read, which
             // leaves that byte in the data.
             EXPECT_EQ(HexOf(data, 8), "A1 A2 A3 A4 A5 A6 A7 A8");
             return r;
         },
         {"7D | 02 A0 05 10 07 00"},
         {"00 00 A1 A2 A3 A4 A5 A6 A7 A8"},
         0},
        {"read addressed",
         [] {
             uint8_t d[254];
             // The UID belongs between 05 and 10, in the middle of the frame and not at its end.
             return CMD_Myd_read(0, 0x22, 7, kUid, d);
         },
         {"7D | 22 A0 05 " + uid + " 10 07 00"},
         {"00 00 A1 A2 A3 A4 A5 A6 A7 A8"},
         0},
        {"card error flag",
         [] {
             // The 0x99 shows that a reply with the card flag set is not copied out, even though
             // its eight data bytes did arrive.
             uint8_t data[254] = {0x99};
             const int32_t r = CMD_Myd_read(0, 0x02, 7, kUid, data);
             EXPECT_EQ(data[0], 0x99);
             return r;
         },
         {"7D | 02 A0 05 10 07 00"},
         {"00 01 A1 A2 A3 A4 A5 A6 A7 A8"},
         17},
        {"answer shorter than 10 bytes",
         [] {
             uint8_t d[254];
             // Status, flag and seven data bytes make nine, one short of a full answer.
             return CMD_Myd_read(0, 0x02, 7, kUid, d);
         },
         {"7D | 02 A0 05 10 07 00"},
         {"00 00 A1 A2 A3 A4 A5 A6 A7"},
         17},
        {"write overwrites the data with the answer",
         [] {
             // The same array supplies the eight bytes to write and receives the answer, so a
             // caller that still needs the written data must keep a copy.
             uint8_t data[254] = {1, 2, 3, 4, 5, 6, 7, 8};
             const int32_t r = CMD_Myd_write(0, 0x02, 9, kUid, data);
             EXPECT_EQ(HexOf(data, 8), "B1 B2 B3 B4 B5 B6 B7 B8");
             return r;
         },
         {"7D | 02 A0 05 B0 09 00 01 02 03 04 05 06 07 08"},
         {"00 00 B1 B2 B3 B4 B5 B6 B7 B8"},
         0},
    });
}

// ---------------------------------------------------------------------------------------------------
// The 16-slot inventory search.

namespace {

using Uid = std::array<uint8_t, 8>;

// The text may hold at most eight bytes, because the copy is not bounded by the array; with fewer,
// the rest stay zero.
Uid MakeUid(const char *hex) {
    const Bytes b = Hex(hex);
    Uid u{};
    std::copy(b.begin(), b.end(), u.begin());
    return u;
}

// UID bit i is bit i % 8 of byte i / 8 (least significant byte first, as the mask).
int Bit(const uint8_t *bytes, int i) {
    // Bit 20, for example, is bit 4 of byte 2: 0 in 0x45 and 1 in 0x55.
    return (bytes[i / 8] >> (i % 8)) & 1;
}

// Collects four bits, lowest first, so the low half of a byte comes before its high half: for 01
// 23 45, positions 0, 4, 8 and 12 give 1, 0, 3 and 2. The start may not exceed 60, or the read
// leaves the eight bytes.
int Nibble(const Uid &uid, int from) {
    int v = 0;
    for (int i = 0; i < 4; ++i)
        v |= Bit(uid.data(), from + i) << i;
    return v;
}

// A field of tags: each step is answered by the tags whose UID starts with the mask, each in the slot
// named by its next four bits. No tag answering is the reader's "no card reply" status.
PtyReader::Answer FieldAnswer(const std::vector<Uid> &tags, const qxtest::Request &r) {
    // A step's payload is the flags, the AFI, the mask length and eight mask bytes, 11 in total.
    // Any other request gets a bare success status.
    if (r.command != 0x7E || r.payload.size() != 11)
        return {qxtest::ReplyTo(r, {0x00}), 0};
    const int maskLength = r.payload[2];
    const uint8_t *mask = r.payload.data() + 3;
    // The ordered map yields slots in ascending order, which fixes the order of collisions and
    // records in the reply and so the list order the tests expect.
    std::map<int, std::vector<Uid>> slots;
    for (const Uid &t : tags) {
        bool match = true;
        // Only the first maskLength bits are compared, and a length of 0 would match every tag.
        for (int i = 0; i < maskLength && match; ++i)
            match = Bit(t.data(), i) == Bit(mask, i);
        if (match)
            slots[Nibble(t, maskLength)].push_back(t);
    }
    if (slots.empty())
        return {qxtest::ReplyTo(r, {0x11}), 0};
    Bytes collisions, records;
    int singles = 0;
    for (const auto &[slot, inSlot] : slots) {
        // Tags sharing a slot cannot be read, so the reply names the slot and no UID. The search
        // has to ask again with a longer mask.
        if (inSlot.size() > 1) {
            collisions.push_back(static_cast<uint8_t>(slot));
            continue;
        }
        ++singles;
        // A record is ten bytes: two zeros, then the UID.
        records.insert(records.end(), {0x00, 0x00});
        records.insert(records.end(), inSlot[0].begin(), inSlot[0].end());
    }
    // The collision count has to be taken before the resize below, which makes the vector eight
    // long whatever it held.
    Bytes data = {0x00, static_cast<uint8_t>(singles), static_cast<uint8_t>(collisions.size())};
    // The slot list has a fixed width, so records start at offset 3 + 8 = 11. Beyond eight
    // collided slots the surplus numbers are cut off while the count keeps the true figure.
    collisions.resize(8, 0x00);
    data.insert(data.end(), collisions.begin(), collisions.end());
    data.insert(data.end(), records.begin(), records.end());
    return {qxtest::ReplyTo(r, data), 0};
}

// The starting values match no expectation in these tests, so an output that was not set makes a
// check fail.
struct Outcome {
    int32_t result = -99;
    int32_t count = -1;
    Bytes list;
};

class Inventory16 : public CardTable {
protected:
    // Clears the request log first, so that step counts cover this search alone even when a test
    // searches twice.
    Outcome Search(int32_t address = 0) {
        reader.ClearRequests();
        Outcome o;
        uint8_t uids[128];
        // The list is 16 entries of 8 bytes. Filling it with 0xEE shows whether the search itself
        // zeroes the entries it does not use.
        std::fill(uids, uids + 128, 0xEE);
        o.result = CMD_ISO15693_Inventory16(address, 0x06, 0x00, &o.count, uids);
        o.list.assign(uids, uids + 128);
        return o;
    }
    void Field(std::vector<Uid> tags) {
        // The tags are captured by value because the script runs later, after this function has
        // returned.
        reader.SetScript([tags](const qxtest::Request &r) { return FieldAnswer(tags, r); });
    }
    // Every step sent, as "mask length | mask" in hex.
    std::vector<std::string> Steps() const {
        std::vector<std::string> s;
        // Skipping two bytes drops the flags and the AFI, so the text begins with the mask length.
        for (const qxtest::Request &r : reader.Requests())
            s.push_back(qxtest::ToHex(Bytes(r.payload.begin() + 2, r.payload.end())));
        return s;
    }
    static Bytes Entries(const std::vector<Uid> &uids) {
        Bytes b;
        for (const Uid &u : uids)
            b.insert(b.end(), u.begin(), u.end());
        // Unused entries are expected to be zero, and the list is 128 bytes long however many UIDs
        // it holds.
        b.resize(128, 0x00);
        return b;
    }
};

}  // namespace

TEST_F(Inventory16, EmptyFieldTriesTheSixteenFirstNibbles) {
    Field({});
    const Outcome o = Search();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.list, Bytes(128, 0x00));
    std::vector<std::string> expected;
    // The first level uses a 4-bit mask that runs through 0 to 15. The 0x11 status of each step
    // does not become the result, which stays 0.
    for (int i = 0; i < 16; ++i)
        expected.push_back(qxtest::ToHex({0x04, static_cast<uint8_t>(i), 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Steps(), expected);
    for (const qxtest::Request &r : reader.Requests())
        EXPECT_EQ(qxtest::ToHex(r.payload).substr(0, 5), "06 00") << "flags and AFI lead every step";
}

// Both UIDs have first nibble 1, so they collide in slot 0 at mask length 4, and in slot 2 at mask
// length 12 under 01 03. At mask length 20 under 01 23 05 the next nibbles are 4 and 5, and both
// are read.
TEST_F(Inventory16, CollisionsAreFollowedUntilTheUidsPartAtBit20) {
    const Uid a = MakeUid("01 23 45 67 89 AB CD E0");
    const Uid b = MakeUid("01 23 55 67 89 AB CD E0");  // first differs in bit 20
    Field({a, b});
    const Outcome o = Search();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.list, Entries({a, b}));
    const std::vector<std::string> steps = Steps();
    // Indices 0 and 1 are level 1, 2 to 5 level 2 and 6 to 21 the full level 3. Level 2 then
    // finishes at 33 and level 1 at 47.
    ASSERT_EQ(steps.size(), 48u) << "16 per level, three levels";
    EXPECT_EQ(steps[1], "04 01 00 00 00 00 00 00 00");
    EXPECT_EQ(steps[2 + 3], "0C 01 03 00 00 00 00 00 00") << "level 2 under the collision in slot 0";
    EXPECT_EQ(steps[6 + 5], "14 01 23 05 00 00 00 00 00") << "level 3 finds both cards";
    EXPECT_EQ(steps[47], "04 0F 00 00 00 00 00 00 00") << "level 1 goes on after the dive";
}

TEST_F(Inventory16, TheListStopsAtSixteen) {
    std::vector<Uid> tags;
    // Ten UIDs have first nibble 0 and seven have first nibble 1, each in a slot of its own. The
    // first step brings 10 and the second 7, which makes 17, so the last one is left out.
    for (int i = 0; i < 10; ++i)
        tags.push_back(MakeUid(qxtest::ToHex({static_cast<uint8_t>(i << 4), 0xA0, 0, 0, 0, 0, 0, 0xE0}).c_str()));
    for (int i = 0; i < 7; ++i)
        tags.push_back(MakeUid(qxtest::ToHex({static_cast<uint8_t>(i << 4 | 1), 0xB0, 0, 0, 0, 0, 0, 0xE0}).c_str()));
    Field(tags);
    const Outcome o = Search();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 16);
    EXPECT_EQ(o.list, Entries(std::vector<Uid>(tags.begin(), tags.begin() + 16)));
    EXPECT_EQ(reader.RequestCount(), 2u) << "the search ends once 16 UIDs are known";
}

TEST_F(Inventory16, AddressAboveTheRangeSendsNothing) {
    // A tag is present so that a step sent by mistake would show up in the count.
    Field({MakeUid("01 23 45 67 89 AB CD E0")});
    const Outcome o = Search(4097);
    // Unlike the other commands, the search answers a bad address with 0 and an empty list, so its
    // result alone does not reveal the error.
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.list, Bytes(128, 0x00));
    EXPECT_EQ(reader.RequestCount(), 0u);
}

// Steps scripted by mask length: level 1..8 = mask length 4..60.
class ScriptedSteps : public Inventory16 {
protected:
    void Answer(std::function<Bytes(int level, const uint8_t *mask)> data) {
        reader.SetScript([data](const qxtest::Request &r) {
            // Mask lengths grow by 8 per level, so (4 + 4) / 8 is level 1 and (44 + 4) / 8 is
            // level 6. The mask points into the request and is valid only during the call.
            return PtyReader::Answer{qxtest::ReplyTo(r, data((r.payload[2] + 4) / 8, r.payload.data() + 3)), 0};
        });
    }
};

TEST_F(ScriptedSteps, NoMoreThanEightCollisionSlotsAreRead) {
    // The first step announces 12 collisions; only the 8 slot bytes exist.
    Answer([](int level, const uint8_t *mask) {
        if (level == 1 && mask[0] == 0)
            return Hex("00 00 0C 00 01 02 03 04 05 06 07");
        return Hex("11");
    });
    const Outcome o = Search();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 0);
    // Sixteen first-level steps plus sixteen under each of the eight listed slots make 144.
    // Following all 12 announced collisions would give 208.
    EXPECT_EQ(reader.RequestCount(), 16u + 8u * 16u);
}

TEST_F(ScriptedSteps, RecordsCountOnlyWhenTheReplyLengthMatches) {
    Answer([](int level, const uint8_t *mask) {
        // One record should make the reply 11 + 10 = 21 bytes, but this one has 31, so neither UID
        // counts. The next reply has exactly 21 and is accepted.
        if (level == 1 && mask[0] == 0)  // one single announced, two records' worth of bytes
            return Hex("00 01 00 00 00 00 00 00 00 00 00 00 00 01 02 03 04 05 06 07 08 00 00 11 12 13 14 15 16 17 18");
        if (level == 1 && mask[0] == 1)
            return Hex("00 01 00 00 00 00 00 00 00 00 00 00 00 21 22 23 24 25 26 27 28");
        return Hex("11");
    });
    const Outcome o = Search();
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(qxtest::ToHex(Bytes(o.list.begin(), o.list.begin() + 8)), "21 22 23 24 25 26 27 28");
}

TEST_F(ScriptedSteps, AFailedStepEndsTheSearchOnlyAtLevelSix) {
    // Collisions in slot 0 all the way down under nibble 0; the given level fails there.
    auto failingAt = [](int failLevel) {
        return [failLevel](int level, const uint8_t *mask) {
            // At a given level the newest nibble sits in the low half of byte level - 1, so this
            // test lets just nibble 0 through to the collision or the failure.
            if (mask[level - 1] != 0)
                return Hex("11");
            if (level == failLevel)
                return Hex("01");
            return Hex("00 00 01 00 00 00 00 00 00 00 00");
        };
    };
    Answer(failingAt(6));
    Search();
    EXPECT_EQ(reader.RequestCount(), 6u) << "levels 1-5 once each, then level 6 ends it";

    Answer(failingAt(5));
    Search();
    // Levels 1-4 dive once; level 5 fails for nibble 0 and tries the rest (no card); levels 4..1 go on.
    EXPECT_EQ(reader.RequestCount(), 4u + 16u + 4u * 15u);
}
