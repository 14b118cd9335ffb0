// The ISO 14443-3 states of a Type A card: every state against every frame, checked against the
// state diagram, and the reader-level sequences that show it (a request that finds nothing).
#include <gtest/gtest.h>

#include "cards/mifare_classic.h"
#include "cards/registry.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

// READY* and ACTIVE* are READY and ACTIVE of a card woken from HALT.
enum class S { Idle, Ready, Active, Halt, ReadyStar, ActiveStar };

const char *Name(S s) {
    static const char *const kNames[] = {"IDLE", "READY", "ACTIVE", "HALT", "READY*", "ACTIVE*"};
    return kNames[int(s)];
}

S StateOf(const Card &c) {
    switch (c.GetState()) {
        case Card::State::Idle:
            return S::Idle;
        case Card::State::Ready:
            return c.WokenFromHalt() ? S::ReadyStar : S::Ready;
        case Card::State::Active:
            return c.WokenFromHalt() ? S::ActiveStar : S::Active;
        case Card::State::Halt:
            return S::Halt;
    }
    return S::Idle;
}

const Bytes kUid = H("A1B2C3D4");

std::shared_ptr<Card> CardIn(S s) {
    auto card = MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}});
    card->ToIdle();
    bool halted = s == S::Halt || s == S::ReadyStar || s == S::ActiveStar;
    if (s != S::Idle)
        card->OnRequest(false);
    if (s == S::Active || halted)
        card->OnSelect(1, kUid);
    if (halted)
        card->OnHalt();
    if (s == S::ReadyStar || s == S::ActiveStar)
        card->OnRequest(true);
    if (s == S::ActiveStar)
        card->OnSelect(1, kUid);
    EXPECT_EQ(StateOf(*card), s) << Name(s);
    return card;
}

enum class F { Reqa, Wupa, Anticoll, AnticollLevel2, Select, SelectOther, SelectBadBcc, Hlta, Unknown };

const char *Name(F f) {
    static const char *const kNames[] = {"REQA",         "WUPA",         "ANTICOLLISION",  "ANTICOLLISION level 2",
                                         "SELECT",       "SELECT other", "SELECT bad BCC", "HLTA",
                                         "unknown frame"};
    return kNames[int(f)];
}

// Sends the frame; returns whether the card answered.
bool Send(Card &c, F f) {
    switch (f) {
        case F::Reqa:
            return c.OnRequest(false);
        case F::Wupa:
            return c.OnRequest(true);
        case F::Anticoll:
            return c.Transceive(H("93 20"), false).has_value();
        case F::AnticollLevel2:
            return c.Transceive(H("95 20"), false).has_value();
        case F::Select:
            return c.Transceive(H("93 70 A1B2C3D4 04"), true).has_value();
        case F::SelectOther:
            return c.Transceive(H("93 70 11223344 44"), true).has_value();
        case F::SelectBadBcc:
            return c.Transceive(H("93 70 A1B2C3D4 05"), true).has_value();
        case F::Hlta:
            return c.Transceive(H("50 00"), true).has_value();
        case F::Unknown:
            return c.Transceive(H("C7 01 02"), true).has_value();
    }
    return false;
}

struct Arc {
    S from;
    F frame;
    S to;
    bool answers;
};

}  // namespace

TEST(Iso14443States, EveryFrameInEveryStateFollowsTheDiagram) {
    constexpr S I = S::Idle, R = S::Ready, A = S::Active, H = S::Halt, Rs = S::ReadyStar, As = S::ActiveStar;
    // The valid frames move the card on; every other frame sends READY and ACTIVE to IDLE and
    // READY* and ACTIVE* to HALT, and leaves IDLE and HALT as they are.
    const F frames[] = {F::Reqa,        F::Wupa,         F::Anticoll, F::AnticollLevel2, F::Select,
                        F::SelectOther, F::SelectBadBcc, F::Hlta,     F::Unknown};
    const struct {
        S from;
        S to[9];
        uint16_t answers;  // bit i: frame i is answered
    } table[] = {
        {I, {R, R, I, I, I, I, I, I, I}, 0b000000011},
        {R, {I, I, R, I, A, I, I, I, I}, 0b000010100},
        {A, {I, I, I, I, I, I, I, H, I}, 0},
        {H, {H, Rs, H, H, H, H, H, H, H}, 0b000000010},
        {Rs, {H, H, Rs, H, As, H, H, H, H}, 0b000010100},
        {As, {H, H, H, H, H, H, H, H, H}, 0},
    };
    for (const auto &row : table) {
        for (size_t i = 0; i < std::size(frames); ++i) {
            auto card = CardIn(row.from);
            bool answered = Send(*card, frames[i]);
            EXPECT_EQ(StateOf(*card), row.to[i]) << Name(row.from) << " + " << Name(frames[i]) << " went to "
                                                 << Name(StateOf(*card)) << ", not " << Name(row.to[i]);
            EXPECT_EQ(answered, bool(row.answers >> i & 1)) << Name(row.from) << " + " << Name(frames[i]);
        }
    }
}

// Through the reader: a halted card woken by WUPA that then gets a frame it does not take is halted
// again, so the next REQA finds nothing (the reader asks twice before it reports 0x11).
TEST(Iso14443States, AWokenCardThatGetsAnInvalidFrameIgnoresTheNextReqa) {
    const struct {
        const char *name;
        std::vector<std::pair<uint8_t, const char *>> after_wupa;  // reader command, payload
    } cases[] = {
        {"READY* + SELECT with a bad BCC", {{cmd::PassThrough, "01 93 70 A1B2C3D4 05"}}},
        {"READY* + REQA", {{cmd::PassThrough, "00 93 20"}, {cmd::Request, "26"}}},
        {"ACTIVE* + REQA", {{cmd::Select, "A1B2C3D4"}, {cmd::Request, "26"}}},
        {"ACTIVE* + unknown frame", {{cmd::Select, "A1B2C3D4"}, {cmd::PassThrough, "01 C7 01 02"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reader r;
        auto card = MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}});
        r.AddCard(card);
        ASSERT_EQ(Call(r, cmd::Request, H("26")), H("00 04 00"));
        ASSERT_EQ(Call(r, cmd::Select, H("A1B2C3D4")), H("00 08"));
        ASSERT_EQ(Call(r, cmd::Halt, H("00")), H("00"));
        ASSERT_EQ(Call(r, cmd::Request, H("52")), H("00 04 00"));
        for (const auto &[command, payload] : c.after_wupa)
            Call(r, command, H(payload));
        EXPECT_EQ(card->GetState(), Card::State::Halt);
        EXPECT_EQ(Call(r, cmd::Request, H("26")), H("11"));
        EXPECT_EQ(Call(r, cmd::Request, H("52")), H("00 04 00"));
    }
}

// A card left READY or ACTIVE takes a request for an error; the reader's second request finds it.
TEST(Iso14443States, TheReaderRequestsAgainWhenACardFellBackToIdle) {
    Reader r;
    auto card = MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}});
    r.AddCard(card);
    ASSERT_EQ(Call(r, cmd::Request, H("26")), H("00 04 00"));
    ASSERT_EQ(Call(r, cmd::Select, H("A1B2C3D4")), H("00 08"));
    EXPECT_EQ(Call(r, cmd::Request, H("26")), H("00 04 00"));
    EXPECT_EQ(card->GetState(), Card::State::Ready);
    EXPECT_FALSE(card->WokenFromHalt());
}
