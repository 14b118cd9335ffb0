// The MIFARE Classic mapping against an in-memory 1K card that checks keys: the MAD's CRC and
// general purpose byte, the NDEF sectors' keys, and no trailer written but by an allowed format.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "ndef/tags/classic.h"
#include "ndef/tags/mad.h"

namespace {

using ndef::Bytes;
using ndef::ClassicMapping;
using ndef::Code;

class FakeClassic1k : public ndef::ClassicAccess {
public:
    std::array<std::array<uint8_t, 16>, 64> blocks{};
    std::vector<int> written;
    int sector_ = -1;

    FakeClassic1k() {
        for (int s = 0; s < 16; ++s)
            SetTrailer(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x07, 0x80, 0x69});
    }
    void SetTrailer(int sector, std::array<uint8_t, 6> keyA, std::array<uint8_t, 4> access) {
        auto &t = blocks[size_t(sector) * 4 + 3];
        std::copy(keyA.begin(), keyA.end(), t.begin());
        std::copy(access.begin(), access.end(), t.begin() + 6);
        std::fill(t.begin() + 10, t.end(), 0xFF);
    }
    bool IsTrailer(int block) const { return block % 4 == 3; }

    int Sectors() const override { return 16; }
    int32_t Authenticate(int sector, uint8_t keyType, const uint8_t *key) override {
        const auto &t = blocks[size_t(sector) * 4 + 3];
        const bool ok = std::memcmp(key, t.data() + (keyType == 0x60 ? 0 : 10), 6) == 0;
        sector_ = ok ? sector : -1;
        return ok ? 0 : 0x20;
    }
    int32_t ReadBlock(int block, uint8_t *out) override {
        if (block / 4 != sector_)
            return 0x22;
        std::memcpy(out, blocks[size_t(block)].data(), 16);
        return 0;
    }
    int32_t WriteBlock(int block, const uint8_t *data) override {
        if (block / 4 != sector_)
            return 0x22;
        written.push_back(block);
        std::memcpy(blocks[size_t(block)].data(), data, 16);
        return 0;
    }
};

TEST(NdefClassic, FormattedCardTakesMessagesWithoutAnyTrailerWrite) {
    FakeClassic1k card;
    ClassicMapping tag(card);
    std::vector<std::string> notes;
    EXPECT_EQ(tag.Format({}, &notes).code, Code::kNeedsConsent);
    EXPECT_TRUE(card.written.empty());
    ASSERT_TRUE(tag.Format({true}, &notes));
    EXPECT_EQ(notes.size(), 16u);
    EXPECT_EQ(card.blocks[1][0], 0x14);  // the MAD's CRC
    EXPECT_EQ(card.blocks[3][9], 0xC1);
    EXPECT_EQ(tag.Read().value, Bytes{});

    card.written.clear();
    const Bytes message(100, 0x5A);  // 103 bytes with the TLV: sectors 1 and 2 whole, one block of 3
    ASSERT_EQ(tag.Write(message).code, Code::kOk);
    EXPECT_EQ(card.written, (std::vector<int>{4, 5, 6, 8, 9, 10, 12}));  // trailers 7 and 11 left alone
    EXPECT_EQ(tag.Read().value, message);
}

TEST(NdefClassic, RefusesABrokenMadAReadOnlySectorAndACardThatIsNotBlank) {
    FakeClassic1k card;
    ClassicMapping tag(card);
    std::vector<std::string> notes;
    ASSERT_TRUE(tag.Format({true}, &notes));
    card.written.clear();

    card.blocks[2][5] ^= 1;  // the MAD no longer matches its CRC
    auto broken = tag.Read();
    EXPECT_EQ(broken.code, Code::kNoNdef);
    EXPECT_NE(broken.error.find("CRC"), std::string::npos) << broken.error;
    card.blocks[2][5] ^= 1;

    card.blocks[7][9] = 0x43;  // sector 1: NDEF write access none
    EXPECT_EQ(tag.Write(Bytes(10, 1)).code, Code::kReadOnly);
    EXPECT_TRUE(card.written.empty());

    FakeClassic1k used;
    used.blocks[9][0] = 0x01;  // data in sector 2
    ClassicMapping other(used);
    EXPECT_EQ(other.Format({true}, &notes).code, Code::kNotBlank);
    EXPECT_TRUE(used.written.empty());
}

}  // namespace
