// ISO 14443-4 link commands (argument errors give 1, reply length rules give 8) and ISO 14443 Type B,
// including the generic exchange's block write that is confirmed by a read-back 200 ms later.
#include <chrono>

#include "card_table.h"

using cardtest::CardTable;
using cardtest::HexOf;
using cardtest::Row;

namespace {
// The select and halt rows expect these four bytes in this order as the first payload bytes, right
// after the command.
const uint8_t kPupi[4] = {0xA1, 0xA2, 0xA3, 0xA4};
}

// A row gives a title, the call, the expected requests as "command | payload" in hex, the scripted
// replies and the expected return value. The first byte of a reply is the reader's status and the
// rest is data. Rows with empty request and reply lists stand for arguments refused before
// anything is sent.
TEST_F(CardTable, Iso14443Link) {
    Run({
        {"RATS fills the ATS and its count",
         [] {
             uint8_t ats[254] = {};
             int32_t count = 0;
             const int32_t r = RATS(0, 3, 5, ats, &count);
             // The ATS opens with a length byte that counts itself: 0x0B is that byte plus the ten
             // after it. The status in front belongs to neither the count nor the buffer.
             EXPECT_EQ(count, 11);
             EXPECT_EQ(HexOf(ats, 11), "0B 78 80 70 02 80 31 80 66 B0 84");
             return r;
         },
         {"A0 | 03 05"},
         {"00 0B 78 80 70 02 80 31 80 66 B0 84"},
         0},
        {"RATS with the shortest ATS",
         [] {
             uint8_t ats[254];
             int32_t count = 0;
             const int32_t r = RATS(0, 0, 8, ats, &count);
             EXPECT_EQ(count, 6);
             return r;
         },
         {"A0 | 00 08"},
         {"00 06 75 77 81 02 80"},
         0},
        {"RATS with a short ATS whose length byte agrees",
         [] {
             uint8_t ats[254] = {};
             int32_t count = 0;
             const int32_t r = RATS(0, 0, 8, ats, &count);
             // 05 stands for itself and four more bytes, so the count is 5 although six bytes came
             // in with the status.
             EXPECT_EQ(count, 5);
             EXPECT_EQ(HexOf(ats, 5), "05 78 80 70 02");
             return r;
         },
         {"A0 | 00 08"},
         {"00 05 78 80 70 02"},
         0},
        {"RATS with the ATS of its length byte alone",
         [] {
             uint8_t ats[254] = {};
             int32_t count = 0;
             const int32_t r = RATS(0, 0, 8, ats, &count);
             // A length byte of 01 covers nothing but itself, which is still a valid ATS, so the
             // call succeeds with a count of 1.
             EXPECT_EQ(count, 1);
             EXPECT_EQ(HexOf(ats, 1), "01");
             return r;
         },
         {"A0 | 00 08"},
         {"00 01"},
         0},
        {"RATS reply of 6 bytes whose length byte disagrees",
         [] {
             uint8_t ats[254];
             // No successful reply yields -7, so finding it again afterwards proves the count was
             // left alone. Here 06 announces six bytes but five follow the status. The whole reply
             // is six bytes long, so a check that counted the status as well would wrongly accept
             // it.
             int32_t count = -7;
             const int32_t r = RATS(0, 0, 8, ats, &count);
             EXPECT_EQ(count, -7);
             return r;
         },
         {"A0 | 00 08"},
         {"00 06 75 77 81 02"},
         8},
        {"RATS reply of the status alone",
         [] {
             uint8_t ats[254];
             // The status byte is 00, yet with no length byte behind it there is no ATS to hand
             // out. The length rule turns that success into 8 and leaves the count untouched.
             int32_t count = -7;
             const int32_t r = RATS(0, 0, 8, ats, &count);
             EXPECT_EQ(count, -7);
             return r;
         },
         {"A0 | 00 08"},
         {"00"},
         8},
        {"RATS CID 14",
         [] {
             uint8_t a[254];
             int32_t n;
             // 14 is the first CID refused; the DESELECT rows below show 13 going out as 0D. The
             // outputs can stay uninitialised because this row reads nothing from them.
             return RATS(0, 14, 5, a, &n);
         },
         {},
         {},
         1},
        {"RATS negative CID",
         [] {
             uint8_t a[254];
             int32_t n;
             // The sign has to be checked before the CID is cut down to its payload byte, where -1
             // would become 0xFF.
             return RATS(0, -1, 5, a, &n);
         },
         {},
         {},
         1},
        {"RATS address above 4096",
         [] {
             uint8_t a[254];
             int32_t n;
             return RATS(4097, 0, 5, a, &n);
         },
         {},
         {},
         1},
        {"RATS without outputs", [] { return RATS(0, 0, 5, nullptr, nullptr); }, {}, {}, 1},
        {"PPS", [] { return PPS(0, 2, 1, 1); }, {"A1 | 02 01 01"}, {"00"}, 0},
        {"PPS status", [] { return PPS(0, 2, 1, 1); }, {"A1 | 02 01 01"}, {"05"}, 5},
        {"PPS reply longer than the status", [] { return PPS(0, 2, 1, 1); }, {"A1 | 02 01 01"}, {"00 D2"}, 8},
        {"PPS negative CID", [] { return PPS(0, -5, 1, 1); }, {}, {}, 1},
        {"DESELECT CID 13", [] { return DESELECT(0, 13); }, {"A2 | 0D"}, {"00"}, 0},
        {"DESELECT reply longer than the status", [] { return DESELECT(0, 0); }, {"A2 | 00"}, {"00 C2"}, 8},
        {"DESELECT CID 14", [] { return DESELECT(0, 14); }, {}, {}, 1},
    });
}

// These rows use the same layout, but an address above 4096 gives -1 here, while RATS gives 1 for
// it.
TEST_F(CardTable, TypeB) {
    Run({
        {"request",
         [] {
             uint8_t atqb[254] = {};
             int32_t count = 0;
             const int32_t r = RequestType_B(0, 0x00, 0x08, atqb, &count);
             // Five bytes arrive; the status is taken off and the count covers the four that reach
             // the buffer.
             EXPECT_EQ(count, 4);
             EXPECT_EQ(HexOf(atqb, 4), "50 A1 A2 A3");
             return r;
         },
         {"60 | 00 08"},
         {"00 50 A1 A2 A3"},
         0},
        {"anticollision splits the first byte off",
         [] {
             uint8_t first = 0, rest[254] = {};
             // This call has no count output, so the caller learns the bytes but not how many
             // there are. The second reply byte goes to the first output and the remainder starts
             // at index 0 of the other.
             const int32_t r = AntiType_B(0, &first, rest);
             EXPECT_EQ(first, 0x50);
             EXPECT_EQ(HexOf(rest, 3), "A1 A2 A3");
             return r;
         },
         {"61"},
         {"00 50 A1 A2 A3"},
         0},
        {"select",
         [] { return SelectType_B(0, kPupi, 0x00, 0x08, 0x01, 0x00); },
         {"62 | A1 A2 A3 A4 00 08 01 00"},
         {"00"},
         0},
        {"halt", [] { return Halt_B(0, kPupi); }, {"63 | A1 A2 A3 A4"}, {"00"}, 0},
        {"switch to Type B", [] { return SetTypeB(0); }, {"64"}, {"00"}, 0},
        {"request A or B",
         [] {
             int32_t type = -1;
             uint8_t data[254] = {};
             const int32_t r = Request_AB(0, &type, data);
             // The type byte is widened without its sign: 0xB0 must arrive as 176, not as a
             // negative number. The data then starts at the byte after it.
             EXPECT_EQ(type, 0xB0);
             EXPECT_EQ(HexOf(data, 2), "01 02");
             return r;
         },
         {"66"},
         {"00 B0 01 02"},
         0},
        {"address above 4096", [] { return SetTypeB(4097); }, {}, {}, -1},
        {"generic frame",
         [] {
             uint8_t buffer[254] = {0x05, 0x00, 0x00};
             // Length and buffer work in both directions: three bytes go out, then the two-byte
             // answer overwrites the frame and the length drops to 2.
             uint8_t length = 3;
             const int32_t r = Generic_B(0, &length, buffer);
             EXPECT_EQ(length, 2);
             EXPECT_EQ(HexOf(buffer, 2), "50 A1");
             return r;
         },
         {"65 | 05 00 00"},
         {"00 50 A1"},
         0},
        {"a block write too short to carry its data is a plain frame",
         [] {
             // 09 05 begins like the block writes in the next test but has no data bytes to
             // compare. It must therefore cause one request and no read-back.
             uint8_t buffer[254] = {0x09, 0x05};
             uint8_t length = 2;
             return Generic_B(0, &length, buffer);
         },
         {"65 | 09 05"},
         {"00"},
         0},
        {"timed generic frame",
         [] {
             uint8_t buffer[254] = {0x02, 0x00};
             uint8_t length = 2;
             // The two extra arguments lead the payload in call order, ahead of the frame: 01 0A,
             // then 02 00.
             const int32_t r = Generic_BEx(0, 1, 0x0A, &length, buffer);
             EXPECT_EQ(length, 1);
             EXPECT_EQ(buffer[0], 0x90);
             return r;
         },
         {"67 | 01 0A 02 00"},
         {"00 90"},
         0},
    });
}

// A frame of 09, a block number and four data bytes makes Generic_B send a second frame, 08 with
// the same block number. Requests and replies pair up in order, and both exchanges decide the
// result.
TEST_F(CardTable, TypeBBlockWriteReadsBack) {
    Run({
        {"block read back after at least 200 ms",
         [] {
             uint8_t buffer[254] = {0x09, 0x05, 0x11, 0x22, 0x33, 0x44};
             uint8_t length = 6;
             const auto t0 = std::chrono::steady_clock::now();
             const int32_t r = Generic_B(0, &length, buffer);
             // This is a lower bound alone, so a slow machine cannot fail it, and 195 instead of
             // 200 leaves 5 ms of slack. The steady clock keeps a change of system time out of the
             // measurement.
             EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(195));
             // The length describes the read-back's four bytes; the reply to the write itself
             // carried no data.
             EXPECT_EQ(length, 4);
             return r;
         },
         {"65 | 09 05 11 22 33 44", "65 | 08 05"},
         {"00", "00 11 22 33 44"},
         0},
        {"a different block read back",
         [] {
             // Both replies have status 00, so the -1 can come only from comparing 44 with 45 in
             // the last byte.
             uint8_t buffer[254] = {0x09, 0x05, 0x11, 0x22, 0x33, 0x44};
             uint8_t length = 6;
             return Generic_B(0, &length, buffer);
         },
         {"65 | 09 05 11 22 33 44", "65 | 08 05"},
         {"00", "00 11 22 33 45"},
         -1},
        {"an empty read-back does not compare the stale buffer",
         [] {
             // The data is picked to match leftovers. If the read command 08 05 is placed over the
             // start of this buffer, its first four bytes become 08 05 08 05, the same as the data
             // written. A comparison that ignored the empty answer would then report success.
             uint8_t buffer[254] = {0x09, 0x05, 0x08, 0x05, 0x08, 0x05};
             uint8_t length = 6;
             return Generic_B(0, &length, buffer);
         },
         {"65 | 09 05 08 05 08 05", "65 | 08 05"},
         {"00", "00"},
         -1},
        {"the read-back's failure is the result",
         [] {
             // The second reply's status comes back unchanged, neither replaced by the write's 00
             // nor turned into the -1 of a mismatch.
             uint8_t buffer[254] = {0x09, 0x05, 0x11, 0x22, 0x33, 0x44};
             uint8_t length = 6;
             return Generic_B(0, &length, buffer);
         },
         {"65 | 09 05 11 22 33 44", "65 | 08 05"},
         {"00", "16"},
         0x16},
    });
}
