// MIFARE Classic through the reader's commands: card session, keys, access conditions, value
// blocks, cascade levels, 4K layout and the high-level commands.
#include <gtest/gtest.h>

#include "cards/mifare_classic.h"
#include "cards/registry.h"
#include "cards/type_a.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

// Access bytes 6-9 of a trailer from C1C2C3 (0-7) per group.
std::array<uint8_t, 4> Access(int g0, int g1, int g2, int g3) {
    int g[4] = {g0, g1, g2, g3};
    uint8_t c1 = 0, c2 = 0, c3 = 0;
    for (int i = 0; i < 4; ++i) {
        c1 |= uint8_t((g[i] >> 2 & 1) << i);
        c2 |= uint8_t((g[i] >> 1 & 1) << i);
        c3 |= uint8_t((g[i] & 1) << i);
    }
    return {uint8_t((~c2 & 0xF) << 4 | (~c1 & 0xF)), uint8_t(c1 << 4 | (~c3 & 0xF)), uint8_t(c3 << 4 | c2), 0x69};
}

const MifareClassicCard::Key kKeyA{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
const MifareClassicCard::Key kKeyB{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};

Bytes KeyBytes(const MifareClassicCard::Key &k) {
    return Bytes(k.begin(), k.end());
}

class SimClassic : public ::testing::Test {
protected:
    void SetUp() override { Insert("A1B2C3D4"); }
    void Insert(const char *uid, const char *type = "mifare1k") {
        card = std::dynamic_pointer_cast<MifareClassicCard>(MakeCard({{"type", type}, {"uid", uid}}));
        r.AddCard(card);
    }
    // Request, anticollision and select of a single-size card.
    void Activate() {
        ASSERT_EQ(Call(r, cmd::Request, H("52")), H("00 04 00"));
        auto ac = Call(r, cmd::Anticoll);
        ASSERT_EQ(StatusOf(ac), 0);
        ASSERT_EQ(Call(r, cmd::Select, Bytes(ac->begin() + 1, ac->begin() + 5)), H("00 08"));
    }
    int Auth(uint8_t type, const MifareClassicCard::Key &key, uint8_t block) {
        Call(r, cmd::LoadKey, KeyBytes(key));
        Bytes p{type};
        Bytes serial = card->ShortSerial();
        p.insert(p.end(), serial.begin(), serial.end());
        p.push_back(block);
        return StatusOf(Call(r, cmd::Auth, p));
    }
    Reader r;
    std::shared_ptr<MifareClassicCard> card;
};

}  // namespace

TEST_F(SimClassic, WholeSessionFromRequestToHalt) {
    Activate();
    EXPECT_EQ(Call(r, cmd::LoadKey, H("FFFFFFFFFFFF")), H("00"));
    EXPECT_EQ(Call(r, cmd::Auth, H("60 A1B2C3D4 04")), H("00"));
    Bytes data = H("00112233445566778899AABBCCDDEEFF 0102030405060708090A0B0C0D0E0F10");
    Bytes w = H("04 02");
    w.insert(w.end(), data.begin(), data.end());
    EXPECT_EQ(Call(r, cmd::Write, w), H("00"));
    auto rd = Call(r, cmd::Read, H("04 02"));
    ASSERT_EQ(StatusOf(rd), 0);
    EXPECT_EQ(Bytes(rd->begin() + 1, rd->end()), data);
    // The trailer reads back without key A.
    EXPECT_EQ(Call(r, cmd::Read, H("07 01")), H("00 000000000000 FF078069 FFFFFFFFFFFF"));
    // Blocks of another sector need their own authentication.
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("08 01"))), status::NotAuthenticated);
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("07 02"))), status::NotAuthenticated);  // runs into sector 2

    EXPECT_EQ(Call(r, cmd::Halt, H("00")), H("00"));
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 01"))), status::NoCard);
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("26"))), status::NoCard);  // halted cards ignore REQA
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("52"))), 0);               // and wake up on WUPA
}

TEST_F(SimClassic, RefusesWrongKeysAndUnauthenticatedAccess) {
    Activate();
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 01"))), status::NotAuthenticated);
    EXPECT_EQ(Auth(0x60, kKeyA, 4), status::NoAuth);
    // A failed authentication leaves the card silent until the next request.
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 01"))), status::NoCard);
    Activate();
    // Transport configuration: key B is readable. It authenticates, and then opens nothing: every
    // block of the sector, trailer and value operations included, is refused.
    EXPECT_EQ(Auth(0x61, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 4), 0);
    card->Raw(5) = MifareClassicCard::ValueBlock(7, 5);
    for (const char *request : {"41:04 01", "41:07 01", "42:06 01 00000000000000000000000000000000",
                                "44:C1 05 01000000", "44:C0 05 01000000", "44:C2 05 00000000", "43:05"}) {
        Bytes p = H(request + 3);
        EXPECT_EQ(Call(r, uint8_t(std::stoi(std::string(request, 2), nullptr, 16)), p), H("17")) << request;
    }
    EXPECT_EQ(card->Raw(5), MifareClassicCard::ValueBlock(7, 5));
    EXPECT_EQ(card->GetState(), Card::State::Active);  // refusals keep the session
    Activate();
    EXPECT_EQ(StatusOf(Call(r, cmd::Auth, H("60 11223344 04"))), status::NoAuth);  // another card's serial
    Activate();
    EXPECT_EQ(StatusOf(Call(r, cmd::Auth, H("62 A1B2C3D4 04"))), status::ParamRange);
    EXPECT_EQ(StatusOf(Call(r, cmd::Auth, H("60 A1B2C3D4 40"))), status::ParamRange);  // no block 64 on 1K
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 05"))), status::ParamRange);
    EXPECT_EQ(StatusOf(Call(r, cmd::Write, H("04 01 00"))), status::ParamRange);
}

TEST_F(SimClassic, DataBlockAccessConditionsFollowTheTable) {
    // Expected rights per C1C2C3 for key A and key B: read, write, increment, decrement.
    // (Trailer group 011 keeps key B secret so that it can authenticate.)
    struct Row {
        int c;
        const char *a;  // "rwid" with '-' for refused
        const char *b;
    } rows[] = {
        {0, "rwid", "rwid"}, {1, "r--d", "r--d"}, {2, "r---", "r---"}, {3, "----", "rw--"},
        {4, "r---", "rw--"}, {5, "----", "r---"}, {6, "r--d", "rwid"}, {7, "----", "----"},
    };
    for (const auto &row : rows) {
        for (int useB = 0; useB < 2; ++useB) {
            card->SetTrailer(1, kKeyA, Access(row.c, 0, 0, 3), kKeyB);
            card->Raw(4) = MifareClassicCard::ValueBlock(10, 4);
            Activate();
            ASSERT_EQ(Auth(useB ? 0x61 : 0x60, useB ? kKeyB : kKeyA, 4), 0);
            const char *want = useB ? row.b : row.a;
            std::string got;
            got += StatusOf(Call(r, cmd::Read, H("04 01"))) == 0 ? 'r' : '-';
            got += StatusOf(Call(r, cmd::Value, H("C1 04 01000000"))) == 0 ? 'i' : '-';
            got += StatusOf(Call(r, cmd::Value, H("C0 04 01000000"))) == 0 ? 'd' : '-';
            Bytes wr = H("04 01");
            auto vb = MifareClassicCard::ValueBlock(10, 4);
            wr.insert(wr.end(), vb.begin(), vb.end());
            got.insert(got.begin() + 1, StatusOf(Call(r, cmd::Write, wr)) == 0 ? 'w' : '-');
            EXPECT_EQ(got, want) << "C1C2C3=" << row.c << (useB ? " key B" : " key A");
        }
    }
}

TEST_F(SimClassic, TrailerRightsAndBadAccessBytes) {
    Activate();
    ASSERT_EQ(Auth(0x60, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 7), 0);
    // Transport configuration: key A may rewrite the whole trailer.
    auto acc = Access(0, 0, 0, 3);
    Bytes t = H("07 01");
    t.insert(t.end(), kKeyA.begin(), kKeyA.end());
    t.insert(t.end(), acc.begin(), acc.end());
    t.insert(t.end(), kKeyB.begin(), kKeyB.end());
    EXPECT_EQ(Call(r, cmd::Write, t), H("00"));
    // 011: key B no longer readable, key A may not touch keys or access bits.
    Activate();
    ASSERT_EQ(Auth(0x60, kKeyA, 7), 0);
    Bytes hidden(17, 0);
    std::copy(acc.begin(), acc.end(), hidden.begin() + 7);
    EXPECT_EQ(Call(r, cmd::Read, H("07 01")), hidden);
    EXPECT_EQ(StatusOf(Call(r, cmd::Write, t)), status::Locked);
    // Key B may; inconsistent access bytes are refused and nothing changes.
    Activate();
    ASSERT_EQ(Auth(0x61, kKeyB, 7), 0);
    Bytes broken = t;
    broken[2 + 6] ^= 0x01;
    EXPECT_EQ(StatusOf(Call(r, cmd::Write, broken)), status::ParamRange);
    EXPECT_EQ(card->AccessOf(7), 3);
    // The manufacturer block is never written.
    Activate();
    ASSERT_EQ(Auth(0x60, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0), 0);
    Bytes w0 = H("00 01");
    w0.resize(18, 0);
    EXPECT_EQ(StatusOf(Call(r, cmd::Write, w0)), status::Locked);
}

TEST_F(SimClassic, ValueBlocksGoThroughTheTransferBuffer) {
    card->Raw(5) = MifareClassicCard::ValueBlock(100, 5);
    Activate();
    ASSERT_EQ(Auth(0x60, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 5), 0);
    EXPECT_EQ(StatusOf(Call(r, cmd::Transfer, H("05"))), status::ValueError);  // nothing to transfer yet
    EXPECT_EQ(Call(r, cmd::Value, H("C1 05 0A000000")), H("00 6E000000"));
    EXPECT_EQ(card->Raw(5), MifareClassicCard::ValueBlock(100, 5));  // not stored before the transfer
    EXPECT_EQ(Call(r, cmd::Transfer, H("05")), H("00"));
    EXPECT_EQ(card->Raw(5), MifareClassicCard::ValueBlock(110, 5));
    EXPECT_EQ(Call(r, cmd::Value, H("C0 05 6E000000")), H("00 00000000"));
    EXPECT_EQ(Call(r, cmd::Transfer, H("06")), H("00"));
    EXPECT_EQ(card->Raw(6), MifareClassicCard::ValueBlock(0, 5));  // keeps the source's address byte
    // Restore copies the value unchanged.
    EXPECT_EQ(Call(r, cmd::Value, H("C2 05 00000000")), H("00 6E000000"));
    // Errors carry the status alone, so no value can pass for success.
    EXPECT_EQ(Call(r, cmd::Value, H("C1 04 01000000")), H("24"));  // block 4 is no value block
    card->Raw(4) = MifareClassicCard::ValueBlock(INT32_MAX, 4);
    EXPECT_EQ(Call(r, cmd::Value, H("C1 04 01000000")), H("24"));  // no wrap-around
    EXPECT_EQ(Call(r, cmd::Value, H("C3 05 01000000")), H("01"));
    EXPECT_EQ(Call(r, cmd::Value, H("C1 07 01000000")), H("24"));  // a trailer
}

TEST_F(SimClassic, SevenByteUidOnTwoCascadeLevels) {
    r.RemoveCard("all");
    Insert("04112233445566");
    EXPECT_EQ(Call(r, cmd::Request, H("26")), H("00 44 00"));
    EXPECT_EQ(Call(r, cmd::Anticoll), H("00 88041122 BF"));
    EXPECT_EQ(StatusOf(Call(r, cmd::Anticoll2)), status::NoCard);  // level 2 only after select 1
    EXPECT_EQ(card->GetState(), Card::State::Idle);                // the wrong level is an error
    EXPECT_EQ(Call(r, cmd::Request, H("26")), H("00 44 00"));
    EXPECT_EQ(Call(r, cmd::Select, H("88041122")), H("00 04"));
    EXPECT_EQ(Call(r, cmd::Anticoll2), H("00 33445566 44"));
    EXPECT_EQ(Call(r, cmd::Select2, H("33445566")), H("00 08"));
    EXPECT_EQ(Call(r, cmd::Auth, H("60 33445566 04")), H("00"));  // the last four UID bytes
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("00 01"))), status::NotAuthenticated);
    EXPECT_EQ(Call(r, cmd::Read, H("05 01")), H("00 00000000000000000000000000000000"));
    EXPECT_EQ(Call(r, cmd::HLRequest, H("01")), H("00 04112233445566"));
}

TEST_F(SimClassic, FourKSectorsAndTheKeyEeprom) {
    r.RemoveCard("all");
    Insert("11223344", "mifare4k");
    EXPECT_EQ(card->Blocks(), 256);
    EXPECT_EQ(MifareClassicCard::SectorOf(200), 36);
    EXPECT_EQ(MifareClassicCard::TrailerOf(39), 255);
    card->SetTrailer(39, kKeyA, {0xFF, 0x07, 0x80, 0x69}, kKeyB);
    EXPECT_EQ(Call(r, cmd::StoreKeyToEE, H("60 27 A0A1A2A3A4A5")), H("00"));
    EXPECT_EQ(StatusOf(Call(r, cmd::StoreKeyToEE, H("60 28 A0A1A2A3A4A5"))), status::ParamRange);
    EXPECT_EQ(StatusOf(Call(r, cmd::LoadKeyFromEE, H("62 01"))), status::ParamRange);
    EXPECT_EQ(Call(r, cmd::LoadKeyFromEE, H("60 27")), H("00"));
    EXPECT_EQ(Call(r, cmd::Request, H("52")), H("00 02 00"));
    EXPECT_EQ(Call(r, cmd::Anticoll), H("00 11223344 44"));
    EXPECT_EQ(Call(r, cmd::Select, H("11223344")), H("00 18"));
    EXPECT_EQ(Call(r, cmd::Auth, H("60 11223344 F0")), H("00"));                    // block 240, sector 39
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("EF 01"))), status::NotAuthenticated);  // sector 38
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("FC 04"))), 0);
}

TEST_F(SimClassic, HighLevelCommandsUseTheKeyRegister) {
    card->Raw(9) = MifareClassicCard::ValueBlock(0, 9);
    auto rd = Call(r, cmd::HLRead, H("01 01 04 00000000"));
    EXPECT_EQ(rd, H("00 A1B2C3D4 00000000000000000000000000000000"));
    // Only the card with the given serial (mode bit 1): there is none.
    EXPECT_EQ(Call(r, cmd::HLRead, H("03 01 04 11223344")), H("11"));
    // Key B (mode bit 2) is readable in the transport configuration: it authenticates, the read is refused.
    EXPECT_EQ(Call(r, cmd::HLRead, H("05 01 04 00000000")), H("17 A1B2C3D4"));
    EXPECT_EQ(Call(r, cmd::HLInitVal, H("01 00 02 00000000 64000000")), H("00 A1B2C3D4"));
    EXPECT_EQ(card->Raw(8), MifareClassicCard::ValueBlock(100, 8));  // sector 2's first block
    EXPECT_EQ(Call(r, cmd::HLInc, H("01 00 02 00000000 05000000")), H("00 A1B2C3D4 69000000"));
    EXPECT_EQ(Call(r, cmd::HLDec, H("01 00 02 00000000 0A000000")), H("00 A1B2C3D4 5F000000"));
    EXPECT_EQ(card->Raw(8), MifareClassicCard::ValueBlock(95, 8));
    Bytes w = H("01 01 05 00000000");
    w.resize(w.size() + 16, 0xEE);
    EXPECT_EQ(Call(r, cmd::HLWrite, w), H("00 A1B2C3D4"));
    EXPECT_EQ(card->Raw(5)[0], 0xEE);
    // No sector 16 on the 1K card the command picked: refused with its serial.
    EXPECT_EQ(Call(r, cmd::HLInc, H("01 00 10 00000000 05000000")), H("01 A1B2C3D4"));
    EXPECT_EQ(Call(r, cmd::HLInc, H("01 00 28 00000000 05000000")), H("01"));  // beyond every card
}

TEST_F(SimClassic, TwoCardsInTheField) {
    auto second = MakeCard({{"type", "mifare1k"}, {"uid", "55667788"}});
    r.AddCard(second);
    EXPECT_EQ(Call(r, cmd::Request, H("52")), H("00 04 00"));
    EXPECT_EQ(Call(r, cmd::Anticoll), H("00 A1B2C3D4 04"));  // the first in the field
    EXPECT_EQ(Call(r, cmd::Select, H("55667788")), H("00 08"));
    EXPECT_EQ(second->GetState(), Card::State::Active);
    EXPECT_EQ(card->GetState(), Card::State::Idle);  // not selected: back to idle
    r.RemoveCard("55667788");
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 01"))), status::NoCard);
}

// A card woken from HALT by WUPA (READY*) that loses the select goes back to HALT, so a REQA
// afterwards does not wake it; one that was IDLE goes back to IDLE.
TEST_F(SimClassic, ACardWokenFromHaltThatLosesTheSelectHaltsAgain) {
    auto second = MakeCard({{"type", "mifare1k"}, {"uid", "55667788"}});
    r.AddCard(second);
    Activate();  // the first card in the field
    EXPECT_EQ(Call(r, cmd::Halt, H("00")), H("00"));
    ASSERT_EQ(card->GetState(), Card::State::Halt);
    EXPECT_EQ(Call(r, cmd::Request, H("52")), H("00 04 00"));
    EXPECT_EQ(Call(r, cmd::Select, H("55667788")), H("00 08"));
    EXPECT_EQ(card->GetState(), Card::State::Halt);
    EXPECT_EQ(Call(r, cmd::Halt, H("00")), H("00"));
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("26"))), status::NoCard);
    // The high-level commands select inside the reader: the same rule holds there.
    r.With([&](ReaderState &s) {
        Bytes other = second->ShortSerial();
        EXPECT_EQ(ActivateCard(s, true, &other), second);  // WUPA wakes both, the other is selected
        EXPECT_EQ(card->GetState(), Card::State::Halt);
        second->OnHalt();
        EXPECT_EQ(ActivateCard(s, false, nullptr), nullptr);
    });
}

// Inconsistent access bytes from a config: the trailer refuses a read as the data blocks do.
TEST_F(SimClassic, ATrailerWithInconsistentAccessBytesRefusesReads) {
    r.RemoveCard("all");
    card = std::dynamic_pointer_cast<MifareClassicCard>(
        MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}, {"sectors", {{"1", {{"access", "00000069"}}}}}}));
    r.AddCard(card);
    Activate();
    ASSERT_EQ(Auth(0x60, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 7), 0);
    EXPECT_EQ(StatusOf(Call(r, cmd::Read, H("04 01"))), status::Locked);
    EXPECT_EQ(Call(r, cmd::Read, H("07 01")), H("17"));
}
