// ISO 14443-4 blocks through the transparent exchange: a scripted card and a DESFire card in the
// protocol answer I-blocks (chained both ways), R-blocks that recover lost blocks, and S(DESELECT).
#include <gtest/gtest.h>

#include "cards/registry.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class SimLayer4Blocks : public ::testing::Test {
protected:
    std::optional<Bytes> Block(const char *frame) {
        Bytes p{0x01};
        Bytes f = H(frame);
        p.insert(p.end(), f.begin(), f.end());
        return Call(r, cmd::PassThrough, p);
    }
    // Request, anticollision and select over the cascade levels, then RATS.
    void Activate(uint8_t cid, uint8_t fsdi) {
        ASSERT_EQ(StatusOf(Call(r, cmd::Request, H("52"))), 0);
        const uint8_t anticoll[] = {cmd::Anticoll, cmd::Anticoll2}, select[] = {cmd::Select, cmd::Select2};
        for (int level = 0; level < 2; ++level) {
            auto uid = Call(r, anticoll[level]);
            ASSERT_EQ(StatusOf(uid), 0);
            ASSERT_EQ(StatusOf(Call(r, select[level], Bytes(uid->begin() + 1, uid->begin() + 5))), 0);
            if ((*uid)[1] != 0x88)
                break;
        }
        ASSERT_EQ(StatusOf(Call(r, 0xA0, Bytes{cid, fsdi})), 0);
    }
    Reader r;
};

}  // namespace

TEST_F(SimLayer4Blocks, ScriptedCardAnswersChainedBlocks) {
    auto card = MakeCard(
        {{"type", "iso14443-4"},
         {"uid", "08A1B2C3"},
         {"script",
          {{"00A4040005A000000001", "9000"}, {"00B0000000", "000102030405060708090A0B0C0D0E0F101112131415169000"}}}});
    r.AddCard(card);
    Activate(0, 0);  // FSD 16: 12 bytes of information a block with the CID

    EXPECT_EQ(Block("1A 00 00 A4 04 00 05"), H("00 AA 00"));  // a chained command part: R(ACK)
    EXPECT_EQ(Block("0B 00 A0 00 00 00 01"), H("00 0B 00 90 00"));
    EXPECT_EQ(Block("0A 00 00 B0 00 00 00"), H("00 1A 00 000102030405060708090A0B"));
    EXPECT_EQ(Block("AB 00"), H("00 1B 00 0C0D0E0F1011121314151690"));
    EXPECT_EQ(Block("AB 00"), H("00 1B 00 0C0D0E0F1011121314151690"));  // lost: sent again
    EXPECT_EQ(Block("AA 00"), H("00 0A 00 00"));
    EXPECT_EQ(Block("BA 00"), H("00 0A 00 00"));  // R(NAK) of the current number: the last block again
    EXPECT_EQ(Block("BB 00"), H("00 AA 00"));     // R(NAK) of a block the card never got: R(ACK)
    EXPECT_EQ(Block("0B 00 00 00 00 00"), H("00 0B 00 6D 00"));
    EXPECT_EQ(StatusOf(Block("0B 05 00 00 00 00")), status::NoCard);  // another CID
    EXPECT_EQ(Block("CA 00"), H("00 CA 00"));                         // S(DESELECT)
    EXPECT_EQ(card->GetState(), Card::State::Halt);
}

TEST_F(SimLayer4Blocks, DesfireGetVersionWrapped) {
    auto card = MakeCard({{"type", "desfire"}, {"uid", "04112233445566"}});
    r.AddCard(card);
    Activate(0, 8);
    auto first = Block("02 90 60 00 00 00");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u + 1u + 7u + 2u);
    EXPECT_EQ((*first)[1], 0x02);
    EXPECT_EQ(Bytes(first->end() - 2, first->end()), H("91 AF"));
    auto second = Block("03 90 AF 00 00 00");
    ASSERT_TRUE(second);
    EXPECT_EQ(Bytes(second->end() - 2, second->end()), H("91 AF"));
    auto third = Block("02 90 AF 00 00 00");
    ASSERT_TRUE(third);
    ASSERT_EQ(third->size(), 1u + 1u + 14u + 2u);
    EXPECT_EQ(Bytes(third->begin() + 2, third->begin() + 9), H("04112233445566"));
    EXPECT_EQ(Bytes(third->end() - 2, third->end()), H("91 00"));
}

// An application with ISO names and a data file with an ISO file ID, created by native frames, then
// reached the ISO 7816-4 way: SELECT by DF name and by file ID, UPDATE and READ BINARY.
TEST_F(SimLayer4Blocks, DesfireIsoNamesAndBinaryFiles) {
    auto card = MakeCard({{"type", "desfire"}, {"uid", "04112233445566"}});
    r.AddCard(card);
    Activate(0, 8);
    const std::pair<const char *, const char *> exchanges[] = {
        {"02 90 CA 00 00 0E 010000 0F 21 10E1 D2760000850101 00", "00 02 91 00"},  // AID 000001, FID E110
        {"03 00 A4 04 00 07 D2760000850101 00", "00 03 90 00"},
        {"02 90 CD 00 00 09 01 04E1 00 E0EE 200000 00", "00 02 91 00"},  // file 1, ISO ID E104, 32 bytes
        {"03 90 CD 00 00 09 02 04E1 00 E0EE 200000 00", "00 03 91 DE"},  // the same ISO ID again
        {"02 00 B0 00 00 04", "00 02 69 86"},                            // no file selected yet
        {"03 00 A4 00 0C 02 E105", "00 03 6A 82"},
        {"02 00 A4 00 0C 02 E104", "00 02 90 00"},
        {"03 00 D6 00 1E 02 ABCD", "00 03 90 00"},
        {"02 00 D6 00 1F 02 ABCD", "00 02 6B 00"},  // past the end: nothing written
        {"03 00 B0 00 1D 03", "00 03 00ABCD 90 00"},
        {"02 00 B0 00 1E 04", "00 02 ABCD 62 82"},  // fewer bytes than asked for
        {"03 00 B0 00 20 01", "00 03 6B 00"},
    };
    for (const auto &[command, answer] : exchanges)
        EXPECT_EQ(Block(command), H(answer)) << command;
    const nlohmann::json state = card->ToJson();
    const auto &app = state["applications"][0];
    EXPECT_EQ(app["iso_fid"], "E110");
    EXPECT_EQ(app["df_name"], "D2760000850101");
    EXPECT_EQ(app["files"][0]["iso_id"], "E104");
    EXPECT_EQ(app["files"][0]["data"], std::string(60, '0') + "ABCD");
}
