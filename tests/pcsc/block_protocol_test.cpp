// The ISO 14443-4 block protocol against a scripted card: every block the driver sends is checked
// against the script, and the script's answer comes back. The card's clock advances by a set step
// with every block.
#include "core/block_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "support/frames.h"

namespace qxpcsc {
namespace {

using qxtest::Hex;

FrameAnswer Data(const char *hex) {
    return {FrameAnswer::Kind::Data, Hex(hex)};
}
const FrameAnswer kLost{FrameAnswer::Kind::NoAnswer, {}};

class ScriptedCard : public FrameLink {
public:
    struct Step {
        Bytes expect;
        FrameAnswer answer;
    };
    void Then(const char *expect, FrameAnswer answer) { steps_.push_back({Hex(expect), std::move(answer)}); }
    // What the card answers to anything once the script is done.
    void Forever(FrameAnswer answer) { forever_ = std::move(answer); }

    FrameAnswer Exchange(const Bytes &block, unsigned waitMs) override {
        ++exchanges;
        waits.push_back(waitMs);
        now_ += step;
        if (steps_.empty()) {
            if (forever_)
                return *forever_;
            ADD_FAILURE() << "unexpected block " << qxtest::ToHex(block);
            return kLost;
        }
        Step s = steps_.front();
        steps_.pop_front();
        EXPECT_EQ(qxtest::ToHex(block), qxtest::ToHex(s.expect)) << "block " << exchanges;
        return s.answer;
    }
    bool Done() const { return steps_.empty(); }
    Clock::time_point Now() override { return now_; }

    int exchanges = 0;
    std::vector<unsigned> waits;
    std::chrono::milliseconds step{1};  // how long one block takes

private:
    Clock::time_point now_{};
    std::deque<Step> steps_;
    std::optional<FrameAnswer> forever_;
};

struct Fixture : ::testing::Test {
    BlockParams Params(size_t fsc = 64, std::optional<uint8_t> cid = std::nullopt) {
        BlockParams p;
        p.fsc = fsc;
        p.cid = cid;
        p.fwtMs = 10;
        return p;
    }
    ScriptedCard card;
    Bytes response;
};

using BlockProtocolTest = Fixture;

TEST_F(BlockProtocolTest, PlainExchangesToggleTheBlockNumber) {
    BlockProtocol bp(card, Params());
    card.Then("02 00 A4 04 00", Data("02 6A 82"));
    card.Then("03 00 B0 00 00 02", Data("03 11 22 90 00"));
    card.Then("02 00 B0 00 00 02", Data("02 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 A4 04 00"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("6A 82"));
    EXPECT_EQ(bp.Transmit(Hex("00 B0 00 00 02"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("11 22 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 B0 00 00 02"), &response), BlockError::None);
    EXPECT_TRUE(card.Done());
}

TEST_F(BlockProtocolTest, ChainsALongCommandAndALongAnswer) {
    // FSC 16: 14 bytes of block, 13 of them information; the 30-byte APDU goes in three parts.
    BlockProtocol bp(card, Params(16));
    Bytes apdu;
    for (int i = 0; i < 30; ++i)
        apdu.push_back(uint8_t(i));
    card.Then("12 00 01 02 03 04 05 06 07 08 09 0A 0B 0C", Data("A2"));
    card.Then("13 0D 0E 0F 10 11 12 13 14 15 16 17 18 19", Data("A3"));
    card.Then("02 1A 1B 1C 1D", Data("12 AA BB"));  // the card chains its answer
    card.Then("A3", Data("13 CC"));
    card.Then("A2", Data("02 90 00"));
    EXPECT_EQ(bp.Transmit(apdu, &response), BlockError::None);
    EXPECT_EQ(response, Hex("AA BB CC 90 00"));
    card.Then("03 00 00 00 00", Data("03 90 00"));  // the numbering goes on from there
    EXPECT_EQ(bp.Transmit(Hex("00 00 00 00"), &response), BlockError::None);
    EXPECT_TRUE(card.Done());
}

TEST_F(BlockProtocolTest, GrantsWaitingTimeExtensions) {
    BlockProtocol bp(card, Params());
    card.Then("02 90 60 00 00 00", Data("F2 05"));
    card.Then("F2 05", Data("F2 7B"));  // power-level bits above WTXM are not echoed
    card.Then("F2 3B", Data("02 91 AF"));
    EXPECT_EQ(bp.Transmit(Hex("90 60 00 00 00"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("91 AF"));
    EXPECT_EQ(card.waits, (std::vector<unsigned>{10, 50, 590}));
}

TEST_F(BlockProtocolTest, WaitsAsLongAsTheCardAskedFor) {
    // The reader gives up on the card after 10 ms; the card asked for 50 ms more and answers late.
    // Silence within the time granted is asked again with R(NAK) and counts as no error.
    BlockProtocol bp(card, Params());
    card.step = std::chrono::milliseconds(10);
    card.Then("02 90 60 00 00 00", Data("F2 05"));
    card.Then("F2 05", kLost);
    for (int i = 0; i < 3; ++i)
        card.Then("B2", kLost);
    card.Then("B2", Data("02 91 AF"));
    EXPECT_EQ(bp.Transmit(Hex("90 60 00 00 00"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("91 AF"));
    EXPECT_EQ(card.waits, (std::vector<unsigned>{10, 50, 40, 30, 20, 10}));

    // Once the time is up, silence is a lost block again: three more tries, then the card is gone.
    card.Then("03 00 00 00 00", Data("F2 01"));
    card.Then("F2 01", kLost);
    for (int i = 0; i < 3; ++i)
        card.Then("B3", kLost);
    EXPECT_EQ(bp.Transmit(Hex("00 00 00 00"), &response), BlockError::NoAnswer);
    EXPECT_TRUE(card.Done());
}

// A card that chains empty I-blocks without end, toggling the block number as it should; it gives
// up by itself (the reader goes away) only after far more blocks than any bound allows.
class BabblingCard : public FrameLink {
public:
    FrameAnswer Exchange(const Bytes &, unsigned) override {
        now_ += step;
        if (++exchanges > 100000)
            return {FrameAnswer::Kind::LinkError, {}};
        bn_ ^= 1;
        return {FrameAnswer::Kind::Data, {uint8_t(0x13 ^ bn_)}};
    }
    Clock::time_point Now() override { return now_; }
    int exchanges = 0;
    std::chrono::milliseconds step{1};

private:
    Clock::time_point now_{};
    uint8_t bn_ = 0;
};

TEST_F(BlockProtocolTest, ABabblingCardIsCutOffByBlocksAndByTime) {
    BabblingCard fast;
    BlockParams p = Params();
    p.maxBlocks = 500;
    BlockProtocol byBlocks(fast, p);
    EXPECT_EQ(byBlocks.Transmit(Hex("00 B0 00 00 00"), &response), BlockError::Overrun);
    EXPECT_EQ(fast.exchanges, 500);

    BabblingCard slow;
    slow.step = std::chrono::milliseconds(40);
    p.maxExchangeMs = 2000;
    BlockProtocol byTime(slow, p);
    EXPECT_EQ(byTime.Transmit(Hex("00 B0 00 00 00"), &response), BlockError::Overrun);
    EXPECT_EQ(slow.exchanges, 50);
    EXPECT_STREQ(BlockErrorText(BlockError::Overrun), "the card's exchange runs past its bounds");
}

TEST_F(BlockProtocolTest, CarriesTheCidBothWays) {
    BlockProtocol bp(card, Params(64, 3));
    card.Then("0A 03 00 84 00 00 08", Data("1A 03 01 02"));
    card.Then("AB 03", Data("02 03 04"));  // no CID in the card's block: invalid, R(ACK) again
    card.Then("AB 03", Data("0B 03 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 84 00 00 08"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("01 02 90 00"));
    card.Then("0A 03 00 00 00 00", Data("FA 03 01"));  // WTX with the CID
    card.Then("FA 03 01", Data("0A 05 90 00"));        // another card's CID: R(NAK)
    card.Then("BA 03", Data("0A 03 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 00 00 00"), &response), BlockError::None);
    EXPECT_TRUE(card.Done());
}

TEST_F(BlockProtocolTest, RecoversLostBlocks) {
    BlockProtocol bp(card, Params(16));
    // The answer is lost: R(NAK), and the card sends it again.
    card.Then("02 00 A4 00 00", kLost);
    card.Then("B2", Data("02 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 A4 00 00"), &response), BlockError::None);
    EXPECT_EQ(response, Hex("90 00"));

    // A chained command part never reached the card: it answers R(NAK) with R(ACK) of the old
    // number, and the part goes again.
    Bytes apdu(20, 0x11);
    card.Then("13 11 11 11 11 11 11 11 11 11 11 11 11 11", kLost);
    card.Then("B3", Data("A2"));
    card.Then("13 11 11 11 11 11 11 11 11 11 11 11 11 11", Data("A3"));
    card.Then("02 11 11 11 11 11 11 11", Data("12 01"));
    // A part of the card's chained answer is lost: R(ACK) again, the card repeats it.
    card.Then("A3", kLost);
    card.Then("A3", Data("03 90 00"));
    EXPECT_EQ(bp.Transmit(apdu, &response), BlockError::None);
    EXPECT_EQ(response, Hex("01 90 00"));
    EXPECT_TRUE(card.Done());
}

TEST_F(BlockProtocolTest, BadCardsEndInAClearErrorAfterBoundedTries) {
    struct Case {
        const char *what;
        FrameAnswer forever;
        BlockError error;
        int exchanges;
    };
    const Case cases[] = {
        {"garbage", Data("55 66 77"), BlockError::Protocol, 4},
        {"R(NAK) from the card", Data("B2"), BlockError::Protocol, 4},
        {"an R-block with data", Data("A2 00"), BlockError::Protocol, 4},
        {"silence", kLost, BlockError::NoAnswer, 4},
        {"endless waiting-time extensions", Data("F2 01"), BlockError::Protocol, 33},
        {"the reader is gone", {FrameAnswer::Kind::LinkError, {}}, BlockError::LinkError, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCard bad;
        bad.Forever(c.forever);
        bad.step = std::chrono::milliseconds(10);  // each block takes the card's whole waiting time
        BlockParams p = Params();
        p.maxResponse = 1000;
        BlockProtocol bp(bad, p);
        EXPECT_EQ(bp.Transmit(Hex("00 A4 04 00"), &response), c.error);
        EXPECT_EQ(bad.exchanges, c.exchanges);
    }

    // A chained answer longer than the driver takes.
    BlockParams p = Params();
    p.maxResponse = 30;
    BlockProtocol bp(card, p);
    card.Then("02 00 B0 00 00 00", Data("12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    card.Then("A3", Data("13 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 B0 00 00 00"), &response), BlockError::TooLong);
    EXPECT_TRUE(card.Done());
}

TEST_F(BlockProtocolTest, PresenceCheckAndDeselect) {
    BlockProtocol bp(card, Params());
    card.Then("02 00 00 00 00", Data("02 90 00"));
    EXPECT_EQ(bp.Transmit(Hex("00 00 00 00"), &response), BlockError::None);
    card.Then("B3", Data("A2"));  // the card keeps its number: nothing to repeat
    EXPECT_TRUE(bp.PresenceCheck());
    card.Then("03 00 00 00 00", Data("03 90 00"));  // the exchange after it is unaffected
    EXPECT_EQ(bp.Transmit(Hex("00 00 00 00"), &response), BlockError::None);
    card.Then("C2", Data("C2"));
    EXPECT_TRUE(bp.Deselect());

    ScriptedCard gone;
    gone.Forever(kLost);
    BlockProtocol lost(gone, Params());
    EXPECT_FALSE(lost.PresenceCheck());
    EXPECT_EQ(gone.exchanges, 4);
}

}  // namespace
}  // namespace qxpcsc
