// Ultralight through the reader's transparent exchange: cascade levels, READ, WRITE, OTP and locks.
#include <gtest/gtest.h>

#include "cards/registry.h"
#include "cards/ultralight.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class SimUltralight : public ::testing::Test {
protected:
    void SetUp() override {
        card = std::dynamic_pointer_cast<UltralightCard>(MakeCard({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}}));
        r.AddCard(card);
    }
    std::optional<Bytes> Pass(uint8_t mode, const char *frame) {
        Bytes p{mode};
        Bytes f = H(frame);
        p.insert(p.end(), f.begin(), f.end());
        return Call(r, cmd::PassThrough, p);
    }
    void Activate() {
        ASSERT_EQ(Call(r, cmd::Request, H("52")), H("00 44 00"));
        ASSERT_EQ(Pass(0, "93 20"), H("00 8804A1B2 9F"));
        ASSERT_EQ(Pass(1, "93 70 8804A1B2 9F"), H("00 04"));
        ASSERT_EQ(Pass(0, "95 20"), H("00 C3D4E5F6 04"));
        ASSERT_EQ(Pass(1, "95 70 C3D4E5F6 04"), H("00 00"));
    }
    int Write(int page, const char *data) {
        Bytes f{0x01, 0xA2, uint8_t(page)};
        Bytes d = H(data);
        f.insert(f.end(), d.begin(), d.end());
        auto reply = Call(r, cmd::PassThrough, f);
        return reply == H("00 0A") ? 0 : StatusOf(reply);
    }
    Reader r;
    std::shared_ptr<UltralightCard> card;
};

}  // namespace

TEST_F(SimUltralight, CascadeLevelsThroughTheTransparentExchange) {
    Activate();
    EXPECT_EQ(card->GetState(), Card::State::Active);
    // Frames in the wrong CRC mode, or a select with a broken check byte, find no card and send
    // it back to IDLE.
    ASSERT_EQ(Call(r, cmd::Request, H("52")), H("00 44 00"));
    EXPECT_EQ(StatusOf(Pass(1, "93 20")), status::NoCard);
    EXPECT_EQ(card->GetState(), Card::State::Idle);
    ASSERT_EQ(Call(r, cmd::Request, H("52")), H("00 44 00"));
    EXPECT_EQ(Pass(0, "93 20"), H("00 8804A1B2 9F"));
    EXPECT_EQ(StatusOf(Pass(1, "93 70 8804A1B2 00")), status::NoCard);
    EXPECT_EQ(card->GetState(), Card::State::Idle);
    EXPECT_EQ(StatusOf(Call(r, cmd::PassThrough, H("02 93 20"))), status::ParamRange);
}

TEST_F(SimUltralight, ReadsFourPagesAndWrapsAtTheEnd) {
    card->Raw(15) = {0xF1, 0xF2, 0xF3, 0xF4};
    Activate();
    EXPECT_EQ(Pass(1, "30 00"), H("00 04A1B29F C3D4E5F6 04480000 00000000"));
    EXPECT_EQ(Pass(1, "30 0E"), H("00 00000000 F1F2F3F4 04A1B29F C3D4E5F6"));
    EXPECT_EQ(Pass(1, "30 10"), H("16 00"));  // NAK
}

TEST_F(SimUltralight, WritesHonourOtpAndLockBits) {
    Activate();
    EXPECT_EQ(Write(4, "01020304"), 0);
    EXPECT_EQ(card->Raw(4), (UltralightCard::Page{1, 2, 3, 4}));
    EXPECT_EQ(Write(0, "00000000"), status::CardError);  // UID pages are read-only
    EXPECT_EQ(Write(16, "00000000"), status::CardError);

    // OTP bits only ever get set.
    EXPECT_EQ(Write(3, "0F000000"), 0);
    EXPECT_EQ(Write(3, "F0000001"), 0);
    EXPECT_EQ(card->Raw(3), (UltralightCard::Page{0xFF, 0, 0, 1}));

    // Lock page 4 and page 8; bytes 0-1 of page 2 are not writable.
    EXPECT_EQ(Write(2, "FFFF1001"), 0);
    EXPECT_EQ(card->Raw(2), (UltralightCard::Page{0xC3 ^ 0xD4 ^ 0xE5 ^ 0xF6, 0x48, 0x10, 0x01}));
    EXPECT_EQ(Write(4, "09090909"), status::CardError);
    EXPECT_EQ(Write(8, "09090909"), status::CardError);
    EXPECT_EQ(Write(5, "09090909"), 0);
    EXPECT_EQ(Write(2, "00000000"), 0);
    EXPECT_EQ(card->Raw(2)[2], 0x10);  // lock bits cannot be cleared

    // Block-lock bit for pages 10-15 freezes their lock bits.
    EXPECT_EQ(Write(2, "00000400"), 0);
    EXPECT_EQ(Write(2, "00000004"), 0);  // would lock page 10
    EXPECT_EQ(card->Raw(2)[3], 0x01);
    EXPECT_EQ(Write(10, "0A0A0A0A"), 0);
    // L-OTP locks page 3.
    EXPECT_EQ(Write(2, "00000800"), 0);
    EXPECT_EQ(Write(3, "00000002"), status::CardError);
}
