// The Type 2 mapping against an in-memory Ultralight: layout written, lock bits and read-only CC
// respected, reserved bytes left alone, every refusal before the first write.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "ndef/message.h"
#include "ndef/tags/type2.h"
#include "ndef/uri.h"

namespace {

using ndef::Bytes;
using ndef::Code;

// Plays the card behind Type2Access. memory is what the card holds, and written lists the accepted
// page writes in order, so a test can check both the result and the path to it.
class FakeUltralight : public ndef::Type2Access {
public:
    std::array<uint8_t, size_t(64) * 4> memory{};  // pages past 15 stand for a larger tag of the family
    std::vector<int> written;
    size_t failAfter = SIZE_MAX;  // writes that succeed before the card leaves the field

    // Pages 0 to 3 of a blank tag: the UID with matching check bytes (88^04^A1^B2 = 9F,
    // C3^D4^E5^F6 = 04), open lock bits and no CC yet.
    FakeUltralight() {
        const uint8_t head[16] = {0x04, 0xA1, 0xB2, 0x9F, 0xC3, 0xD4, 0xE5, 0xF6, 0x04, 0x48, 0, 0, 0, 0, 0, 0};
        std::memcpy(memory.data(), head, 16);
    }
    // Sets a page behind the driver's back: it neither shows up in written nor counts toward
    // failAfter.
    void Page(size_t page, std::array<uint8_t, 4> bytes) { std::memcpy(memory.data() + page * 4, bytes.data(), 4); }
    Bytes Pages(long first, long count) const {
        return Bytes(memory.begin() + first * 4, memory.begin() + (first + count) * 4);
    }
    // One read returns 16 bytes, that is four pages, and wraps to page 0 past the end, so out must
    // have room for 16.
    int32_t ReadPages(uint8_t page, uint8_t *out) override {
        if (page >= 64)
            return -1;
        for (int i = 0; i < 16; ++i)
            out[i] = memory[size_t((page * 4 + i) % memory.size())];
        return 0;
    }
    int32_t WritePage(uint8_t page, const uint8_t *data) override {
        // The limit is compared with the length of written, so clearing that list restarts the
        // count. A refused write changes neither memory nor the list.
        if (written.size() >= failAfter)
            return 0x11;
        written.push_back(page);
        std::memcpy(memory.data() + size_t(page) * 4, data, 4);
        return 0;
    }
};

Bytes UriMessage(const std::string &uri) {
    return ndef::Encode({ndef::MakeUri(uri).value}).value;
}

TEST(NdefType2, WritesTheTlvAfterTheCcAndReadsItBack) {
    FakeUltralight card;
    // 06 counts units of 8 bytes: a data area of 48 bytes, pages 4 to 15.
    card.Page(3, {0xE1, 0x10, 0x06, 0x00});
    ndef::Type2Mapping tag(card);
    const Bytes message = UriMessage("https://example.com/");  // 17 bytes
    ASSERT_TRUE(tag.Write(message));
    // 0x11 is the 17 bytes of the message; with two bytes of header and the terminator that makes
    // 20, exactly five pages.
    Bytes expected{0x03, 0x11};
    expected.insert(expected.end(), message.begin(), message.end());
    expected.push_back(0xFE);
    expected.resize(20, 0);
    EXPECT_EQ(card.Pages(4, 5), expected);
    EXPECT_EQ(card.Pages(3, 1), (Bytes{0xE1, 0x10, 0x06, 0x00}));
    // Page 4 goes first with a zero length and again at the end with the real one, so the tag
    // reads as empty in between.
    EXPECT_EQ(card.written, (std::vector<int>{4, 5, 6, 7, 8, 4}));  // the length last
    EXPECT_EQ(tag.Read().value, message);
    // A shorter message rewrites only the pages that change.
    card.written.clear();
    ASSERT_TRUE(tag.Write({}));
    // Only three bytes are needed; the 01 behind the terminator is left over from the old message
    // and is harmless there.
    EXPECT_EQ(card.Pages(4, 1), (Bytes{0x03, 0x00, 0xFE, 0x01}));
    EXPECT_EQ(card.written, (std::vector<int>{4}));
    EXPECT_EQ(tag.Read().value, Bytes{});
}

TEST(NdefType2, AWriteCutShortLeavesAnEmptyTagNotABrokenMessage) {
    FakeUltralight card;
    card.Page(3, {0xE1, 0x10, 0x06, 0x00});
    ndef::Type2Mapping tag(card);
    ASSERT_TRUE(tag.Write(UriMessage("https://example.com/")));
    // Without this the earlier writes would count against failAfter and the very first page would
    // be refused, leaving the old message in place.
    card.written.clear();
    // Page 4 with its zero length and one more page get through; the third write fails.
    card.failAfter = 2;
    EXPECT_EQ(tag.Write(UriMessage("https://example.org/longer/path")).code, Code::kCard);
    auto read = tag.Read();
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value, Bytes{});
}

TEST(NdefType2, RefusesBeforeWritingAnything) {
    struct Case {
        const char *name;
        std::array<uint8_t, 4> cc;
        std::array<uint8_t, 4> page2;
        size_t messageLength;
        Code code;
    };
    // 0x40 in lock byte 0 is page 6, which 10 bytes of message reach. 47 + 2 = 49 exceeds 48. CC
    // size 0x12 is 144 bytes, so 60 would fit, but they run past page 15, which is refused as
    // unsupported.
    const Case cases[] = {
        {"read-only CC", {0xE1, 0x10, 0x06, 0x0F}, {0, 0, 0, 0}, 10, Code::kReadOnly},
        {"page 6 locked", {0xE1, 0x10, 0x06, 0x00}, {0x04, 0x48, 0x40, 0x00}, 10, Code::kReadOnly},
        {"too big for 48 bytes", {0xE1, 0x10, 0x06, 0x00}, {0, 0, 0, 0}, 47, Code::kTooBig},
        {"no CC", {0, 0, 0, 0}, {0, 0, 0, 0}, 10, Code::kNoNdef},
        {"CC version 2", {0xE1, 0x20, 0x06, 0x00}, {0, 0, 0, 0}, 10, Code::kUnsupported},
        {"beyond page 15", {0xE1, 0x10, 0x12, 0x00}, {0, 0, 0, 0}, 60, Code::kUnsupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUltralight card;
        card.Page(2, c.page2);
        card.Page(3, c.cc);
        ndef::Type2Mapping tag(card);
        const Bytes message = UriMessage("http://" + std::string(c.messageLength - 5, 'a'));
        ASSERT_EQ(message.size(), c.messageLength);
        // Compared as a whole afterwards, together with the empty write list, to show that the
        // refusal came before any change.
        const auto before = card.memory;
        EXPECT_EQ(tag.Write(message).code, c.code);
        EXPECT_TRUE(card.written.empty());
        EXPECT_EQ(card.memory, before);
    }
}

TEST(NdefType2, BytesAMemoryControlTlvReservesAreSkipped) {
    FakeUltralight card;
    card.Page(3, {0xE1, 0x10, 0x06, 0x00});
    card.Page(4, {0x02, 0x03, 0x60, 0x04});  // memory control: page 6 of 4-byte pages, 4 bytes
    card.Page(5, {0x02, 0x00, 0x00, 0x00});
    card.Page(6, {0xAA, 0xBB, 0xCC, 0xDD});
    ndef::Type2Mapping tag(card);
    const Bytes message = UriMessage("https://example.com/");
    ASSERT_TRUE(tag.Write(message));
    EXPECT_EQ(card.Pages(6, 1), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(card.Pages(4, 1), (Bytes{0x02, 0x03, 0x60, 0x04}));
    // The NDEF TLV starts right behind the control TLV. Its first message byte fills page 5, and
    // the second goes to page 7, past the reserved page.
    EXPECT_EQ(card.Pages(5, 1), (Bytes{0x02, 0x03, 0x11, message[0]}));
    EXPECT_EQ(tag.Read().value, message);
    // 48 bytes less 4 reserved, 5 of the control TLV and 2 of the NDEF TLV: 37 is the most that fits.
    EXPECT_TRUE(tag.Write(UriMessage("http://" + std::string(37 - 5, 'a'))));
    // One byte more than fits, even without a terminator.
    EXPECT_EQ(tag.Write(UriMessage("http://" + std::string(38 - 5, 'a'))).code, Code::kTooBig);
}

TEST(NdefType2, FormatWritesTheCcOnceAndEmptiesAFormattedTag) {
    FakeUltralight blank;
    ndef::Type2Mapping tag(blank);
    std::vector<std::string> notes;
    ASSERT_TRUE(tag.Format({}, &notes));
    EXPECT_EQ(blank.Pages(3, 2), (Bytes{0xE1, 0x10, 0x06, 0x00, 0x03, 0x00, 0xFE, 0x00}));
    EXPECT_EQ(tag.Read().value, Bytes{});
    ASSERT_TRUE(tag.Write(UriMessage("https://example.com/")));
    // The CC is there already, so this format only has to empty the message.
    ASSERT_TRUE(tag.Format({}, &notes));
    EXPECT_EQ(tag.Read().value, Bytes{});

    FakeUltralight used;
    // Page 3 bits can be set but never cleared: writing 06 over 01 would give 07, a CC claiming 56
    // bytes instead of 48. Hence the refusal as not blank.
    used.Page(3, {0x00, 0x00, 0x01, 0x00});  // one-time bits already burnt
    ndef::Type2Mapping other(used);
    EXPECT_EQ(other.Format({}, &notes).code, Code::kNotBlank);
    EXPECT_TRUE(used.written.empty());
}

}  // namespace
