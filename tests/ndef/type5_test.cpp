// The Type 5 mapping against an in-memory ISO 15693 tag: geometry from the system information, the
// four- and eight-byte CC, locked blocks refused before any write.
#include <gtest/gtest.h>

#include <set>

#include "ndef/tags/type5.h"

namespace {

using ndef::Bytes;
using ndef::Code;

// 28 blocks of 4 bytes, 112 in all. locked only feeds the BlockSecurity answer; WriteBlock would
// accept a locked block, so a driver that did not ask first would show up in written.
class FakeVicinityTag : public ndef::Type5Access {
public:
    Bytes memory = Bytes(size_t(28) * 4, 0);
    std::set<size_t> locked;
    std::vector<size_t> written;
    uint8_t blockSizeByte = 0x03;

    // Flags 0F promise all four optional fields after the UID, which is sent lowest byte first.
    // Block count and block size are both sent less one: 28 blocks give 1B, and 03 means 4 bytes.
    int32_t SystemInfo(Bytes *out) override {
        *out = {0x0F, 1, 2, 3, 4, 5, 6, 7, 0xE0, 0x00, 0x00, uint8_t(memory.size() / 4 - 1), blockSizeByte, 0x01};
        return 0;
    }
    int32_t ReadBlocks(size_t first, size_t count, uint8_t *out) override {
        // Refuses a range past the end instead of wrapping round.
        if ((first + count) * 4 > memory.size())
            return 0x1C;
        std::copy(memory.begin() + long(first * 4), memory.begin() + long((first + count) * 4), out);
        return 0;
    }
    int32_t WriteBlock(uint8_t block, const uint8_t *data) override {
        written.push_back(block);
        std::copy(data, data + 4, memory.begin() + long(block) * 4);
        return 0;
    }
    int32_t BlockSecurity(size_t first, size_t count, uint8_t *out) override {
        for (size_t i = 0; i < count; ++i)
            out[i] = locked.count(first + i) ? 1 : 0;
        return 0;
    }
};

TEST(NdefType5, FormatWriteAndReadWithTheFourByteCc) {
    FakeVicinityTag card;
    ndef::Type5Mapping tag(card);
    std::vector<std::string> notes;
    // The CC takes 4 of the 112 bytes; 108 / 8 rounds down to 13 = 0D, an area of 104 bytes.
    ASSERT_TRUE(tag.Format({}, &notes));
    EXPECT_EQ(Bytes(card.memory.begin(), card.memory.begin() + 8),
              (Bytes{0xE1, 0x40, 0x0D, 0x00, 0x03, 0x00, 0xFE, 0x00}));
    const Bytes message{0xD1, 0x01, 0x01, 0x55, 0x00};
    card.written.clear();
    ASSERT_TRUE(tag.Write(message));
    EXPECT_EQ(card.written, (std::vector<size_t>{1, 2, 1}));  // the block with the length last
    EXPECT_EQ(Bytes(card.memory.begin() + 4, card.memory.begin() + 12),
              (Bytes{0x03, 0x05, 0xD1, 0x01, 0x01, 0x55, 0x00, 0xFE}));
    EXPECT_EQ(tag.Read().value, message);
    // 104 bytes of area: 102 of message with the TLV's two bytes.
    EXPECT_TRUE(tag.Write(Bytes(102, 0)));
    // 103 + 2 = 105, one byte over the area.
    EXPECT_EQ(tag.Write(Bytes(103, 0)).code, Code::kTooBig);
}

TEST(NdefType5, EightByteCcAndTheRefusals) {
    FakeVicinityTag card;
    // Byte 2 is zero, so the size stands in the last two bytes: 000D × 8 = 104, just what remains
    // after an eight-byte CC. The data area therefore starts at block 2.
    const Bytes cc{0xE2, 0x40, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0D};
    std::copy(cc.begin(), cc.end(), card.memory.begin());
    card.memory[8] = 0x03;  // an empty message
    ndef::Type5Mapping tag(card);
    EXPECT_EQ(tag.Read().value, Bytes{});
    const Bytes message{0xD1, 0x01, 0x01, 0x55, 0x00};
    ASSERT_TRUE(tag.Write(message));
    EXPECT_EQ(Bytes(card.memory.begin() + 8, card.memory.begin() + 15),
              (Bytes{0x03, 0x05, 0xD1, 0x01, 0x01, 0x55, 0x00}));

    card.written.clear();
    // 10 bytes of message with the header run from byte 8 to byte 19, across block 3.
    card.locked = {3};
    EXPECT_EQ(tag.Write(Bytes(10, 1)).code, Code::kReadOnly);
    card.memory[1] = 0x43;  // write access: none
    EXPECT_EQ(tag.Write(message).code, Code::kReadOnly);
    // 07 announces blocks of 8 bytes, which the mapping turns down even for reading.
    card.blockSizeByte = 0x07;
    EXPECT_EQ(tag.Read().code, Code::kUnsupported);
    // Covers both refused writes above, as the list was cleared before them.
    EXPECT_TRUE(card.written.empty());
}

}  // namespace
