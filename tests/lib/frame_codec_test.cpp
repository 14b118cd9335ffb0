// Request layout and reply checks of the frame codec, byte for byte.
#include <gtest/gtest.h>

#include "protocol/frame_codec.h"
#include "support/frames.h"

using qxtest::Bytes;
using qxtest::Hex;

namespace {

Bytes Build(FrameCodec &codec, int32_t address, uint8_t command, const Bytes &payload, uint8_t timeByte = 0) {
    uint8_t frame[600] = {};
    uint16_t len = 0;
    EXPECT_TRUE(codec.BuildFrame(address, command, static_cast<uint16_t>(payload.size()), timeByte,
                                 payload.empty() ? nullptr : payload.data(), frame, &len));
    return Bytes(frame, frame + len);
}

int32_t Check(const FrameCodec &codec, const Bytes &reply, Bytes *data = nullptr) {
    uint8_t out[256] = {};
    uint16_t n = 0xFFFF;
    const int32_t r = codec.CheckReply(reply.data(), static_cast<uint16_t>(reply.size()), out, &n);
    if (data)
        *data = Bytes(out, out + (r == 0 ? n : 0));
    if (r > 0) {
        EXPECT_EQ(n, 0) << "a failed check leaves the data length at 0";
    }
    return r;
}

// Advances the sequence counter to n by building throw-away requests.
void SkipTo(FrameCodec &codec, int n) {
    for (int i = 0; i < n; ++i)
        Build(codec, 0, 0x0A, {});
}

}  // namespace

TEST(FrameCodec, ReproducesTheReferenceFrames) {
    FrameCodec codec;
    EXPECT_EQ(Build(codec, 0, 0x0A, {}), Hex("02 80 00 0A 01 00 8B 03"));
    Bytes data;
    EXPECT_EQ(Check(codec, Hex("02 80 00 03 00 41 42 80 03"), &data), 0);
    EXPECT_EQ(data, Hex("00 41 42"));

    FrameCodec other;
    SkipTo(other, 3);
    EXPECT_EQ(Build(other, 0x123, 0x24, Hex("02")), Hex("02 B1 23 24 02 00 02 B6 03"));
}

TEST(FrameCodec, SequenceNumbersWrapAfterSeven) {
    FrameCodec codec;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i)
        seen.push_back((Build(codec, 0, 0x0A, {})[1] >> 4) & 7);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
}

TEST(FrameCodec, RefusesWhatTheLengthByteCannotCarry) {
    FrameCodec codec;
    uint8_t frame[600];
    std::fill(std::begin(frame), std::end(frame), 0xEE);
    uint16_t len = 77;
    Bytes payload(255, 0x11);
    EXPECT_FALSE(codec.BuildFrame(0, 0x10, 255, 0, payload.data(), frame, &len));
    EXPECT_EQ(len, 77);
    EXPECT_EQ(frame[0], 0xEE);
    EXPECT_FALSE(codec.BuildFrame(0, 0x10, 3, 0, nullptr, frame, &len));
    EXPECT_FALSE(codec.BuildFrame(0, 0x10, 0, 0, nullptr, nullptr, &len));
    EXPECT_FALSE(codec.BuildFrame(0, 0x10, 0, 0, nullptr, frame, nullptr));

    // 254 bytes is the largest payload: length byte 0xFF, 262 bytes on the wire.
    Bytes largest = Build(codec, 0, 0x10, Bytes(254, 0x22));
    EXPECT_EQ(largest.size(), 262u);
    EXPECT_EQ(largest[4], 0xFF);
    EXPECT_EQ(largest.back(), 0x03);
}

TEST(FrameCodec, EmptyPayloadAndTimeByte) {
    FrameCodec codec;
    const Bytes f = Build(codec, 0, 0x30, {}, 0x7F);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[4], 1);
    EXPECT_EQ(f[5], 0x7F);
}

// Each row breaks one thing of a valid reply; the codes come in the order of the checks.
TEST(FrameCodec, CheckReplyCodesInOrder) {
    struct Row {
        const char *what;
        const char *reply;
        int32_t code;
    };
    const Row rows[] = {
        {"valid", "02 80 05 01 00 84 03", 0},
        {"length byte 0", "02 80 05 00 85 03", 4},
        {"length byte 0 beats a bad STX", "07 80 05 00 85 03", 4},
        {"no STX", "07 80 05 01 00 84 03", 2},
        {"header of another request", "02 90 05 01 00 94 03", 5},
        {"wrong address", "02 80 06 01 00 87 03", 8},
        {"BCC", "02 80 05 01 00 99 03", 7},
        {"BCC checked before ETX", "02 80 05 01 00 99 04", 7},
        {"ETX", "02 80 05 01 00 84 04", 3},
        {"cut short reads as zeros", "02 80 05 02 00", 7},
    };
    for (const Row &row : rows) {
        FrameCodec codec;
        Build(codec, 5, 0x0A, {});
        EXPECT_EQ(Check(codec, Hex(row.reply)), row.code) << row.what;
    }
    FrameCodec codec;
    uint8_t out[4];
    uint16_t n;
    const uint8_t one = 2;
    EXPECT_EQ(codec.CheckReply(nullptr, 5, out, &n), -1);
    EXPECT_EQ(codec.CheckReply(&one, 0, out, &n), -1);
    EXPECT_EQ(codec.CheckReply(&one, 1, nullptr, &n), -1);
    EXPECT_EQ(codec.CheckReply(&one, 1, out, nullptr), -1);
}

TEST(FrameCodec, ReplyAddressRules) {
    struct Row {
        int32_t address;
        uint8_t command;
        Bytes payload;
        uint8_t replyAddress;
        int32_t code;
    };
    const Row rows[] = {
        {0, 0x0A, {}, 0x37, 0},      // address 0 accepts any reader
        {0x100, 0x0A, {}, 0x37, 0},  // so does a low byte of 0
        {0x01, 0x0A, {}, 0x01, 0},
        {0x01, 0x0A, {}, 0x02, 8},
        {0x01, 0x06, {0x00, 0x05}, 0x05, 0},  // set address: the reply comes from the new address
        {0x01, 0x06, {0x00, 0x05}, 0x01, 8},
    };
    for (const Row &row : rows) {
        FrameCodec codec;
        const Bytes req = Build(codec, row.address, row.command, row.payload);
        EXPECT_EQ(Check(codec, qxtest::ReplyFrame(req[1], row.replyAddress, {0x00})), row.code)
            << "address " << row.address << " reply from " << int(row.replyAddress);
    }
}
