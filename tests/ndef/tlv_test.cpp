// The TLV layer of a tag's data area.
#include <gtest/gtest.h>

#include "ndef/tags/mad.h"
#include "ndef/tlv.h"

namespace {

using ndef::Bytes;
using ndef::Code;

// Expects kOk with empty bytes for an empty message and kNoNdef where there is no message TLV, so
// callers can tell the two apart.
TEST(NdefTlv, FindsTheMessageBehindNullAndControlTlvs) {
    struct Case {
        const char *name;
        Bytes area;
        Code code;
        Bytes message;
    };
    const Bytes message{0xD0, 0x00, 0x00};
    // FF announces a two-byte big-endian length: 01 00 is 256. The area ends right after the
    // value, without a terminator.
    Bytes threeByteLength{0x03, 0xFF, 0x01, 0x00};
    threeByteLength.insert(threeByteLength.end(), 256, 0xAB);
    // The search steps over 00 and the control TLVs, ends at the first message TLV and stops at
    // FE, even with 03 00 behind it. In "whatever follows the message", AA 40 would run past the
    // area if it were parsed. FF 00 10 says 16, which belongs in the one-byte form, so it is
    // malformed.
    const Case cases[] = {
        {"plain", {0x03, 0x03, 0xD0, 0x00, 0x00, 0xFE}, Code::kOk, message},
        {"after NULL, lock and memory control",
         {0x00, 0x01, 0x03, 0xA0, 0x10, 0x44, 0x02, 0x03, 0xB0, 0x08, 0x44, 0x03, 0x03, 0xD0, 0x00, 0x00},
         Code::kOk,
         message},
        {"empty tag", {0x03, 0x00, 0xFE, 0x00}, Code::kOk, {}},
        {"three-byte length", threeByteLength, Code::kOk, Bytes(256, 0xAB)},
        {"whatever follows the message", {0x03, 0x00, 0xAA, 0x40}, Code::kOk, {}},
        {"terminator first", {0xFE, 0x03, 0x00}, Code::kNoNdef, {}},
        {"all NULL", Bytes(16, 0), Code::kNoNdef, {}},
        {"length past the area", {0x03, 0x10, 0xD0}, Code::kMalformed, {}},
        {"length byte missing", {0x00, 0x03}, Code::kMalformed, {}},
        {"three-byte length cut short", {0x03, 0xFF, 0x01}, Code::kMalformed, {}},
        {"three-byte length below 255", {0x03, 0xFF, 0x00, 0x10}, Code::kMalformed, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto found = ndef::FindMessage(c.area);
        EXPECT_EQ(found.code, c.code) << found.error;
        // value is compared only on success; a failure is fully described by its code.
        if (found) {
            EXPECT_EQ(found.value, c.message);
        }
    }
}

TEST(NdefTlv, NewAreaKeepsControlTlvsAndRefusesWhatDoesNotFit) {
    const Bytes old{0x01, 0x03, 0xA0, 0x10, 0x44, 0x03, 0x00, 0xFE};
    auto built = ndef::BuildArea(old, {0xD0, 0x00, 0x00}, 12);
    ASSERT_TRUE(built) << built.error;
    // 5 control bytes, 2 of header, 3 of message and the terminator make 11; the area is not
    // padded to the 12 allowed.
    EXPECT_EQ(built.value, (Bytes{0x01, 0x03, 0xA0, 0x10, 0x44, 0x03, 0x03, 0xD0, 0x00, 0x00, 0xFE}));
    // Exactly full: no room, and no need, for the terminator.
    EXPECT_EQ(ndef::BuildArea({}, Bytes(3, 1), 5).value, (Bytes{0x03, 0x03, 1, 1, 1}));
    // 2 + 4 = 6 bytes, one over, and the terminator is not even counted.
    auto tooBig = ndef::BuildArea({}, Bytes(4, 1), 5);
    EXPECT_EQ(tooBig.code, Code::kTooBig);
    EXPECT_NE(tooBig.error.find("holds 5"), std::string::npos) << tooBig.error;
    // From 255 bytes on the length takes three bytes.
    EXPECT_EQ(ndef::BuildArea({}, Bytes(255, 1), 260).value.size(), 260u);
    // FF in the length byte is the marker for the long form, so 255 itself cannot use the short
    // one.
    EXPECT_EQ(ndef::NdefTlv(Bytes(255, 1))[1], 0xFF);
}

TEST(NdefTlv, ControlTlvsReserveTheirBytes) {
    // Lock control: page 0xA, byte 0, 16 lock bits, pages of 16 bytes; memory control: 8 bytes.
    const Bytes area{0x01, 0x03, 0xA0, 0x10, 0x44, 0x02, 0x03, 0x12, 0x08, 0x44};
    auto tlvs = ndef::ParseTlvs(area);
    ASSERT_TRUE(tlvs);
    // A0 is page 10, byte 0, and the low nibble of 44 gives pages of 2^4 = 16 bytes: 10 × 16 + 0 =
    // 160. 16 lock bits fill 2 bytes.
    EXPECT_EQ(ndef::ReservedRange(area, tlvs.value[0]).value, std::make_pair(size_t(160), size_t(2)));
    // 12 is page 1, byte 2: 16 + 2 = 18. The size here counts bytes, not bits.
    EXPECT_EQ(ndef::ReservedRange(area, tlvs.value[1]).value, std::make_pair(size_t(18), size_t(8)));
}

TEST(NdefMad, CrcAndLayoutOfAnNdefCard) {
    // A 1K card with every sector given to NDEF: the CRC is 14 over info byte 01 and 15 × 03 E1.
    const Bytes mad = ndef::mad::Build(0x01, std::vector<std::array<uint8_t, 2>>(15, {0x03, 0xE1}));
    // One CRC byte, one info byte and 15 entries of two bytes.
    ASSERT_EQ(mad.size(), 32u);
    EXPECT_EQ(mad[0], 0x14);
    EXPECT_EQ(ndef::mad::Parse(mad).value.size(), 15u);
    Bytes broken = mad;
    // Flips one bit in the second entry (bytes 4 and 5); the CRC in byte 0 no longer matches, so
    // nothing may be parsed.
    broken[5] ^= 1;
    EXPECT_EQ(ndef::mad::Parse(broken).code, Code::kMalformed);
}

}  // namespace
