// The host library against the virtual reader on a pseudo-terminal: activation of long UIDs through
// the cascade levels, the reader's one-shot high-level commands, its key EEPROM, and the exports that
// reach the reader without a card (or do not reach it at all).
#include <gtest/gtest.h>
#include <qxapi.h>

#include <functional>
#include <vector>

#include "cards/mifare_classic.h"
#include "cards/ultralight.h"
#include "link_env.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

using Anticollision = decltype(&MF_Anticoll);
using Selection = decltype(&MF_Select);

class LibMifareReader : public SerialLibTest {
protected:
    // The requests the reader received from entry `from` of its log on.
    std::vector<Request> RequestsSince(size_t from) {
        return reader.With([from](ReaderState &s) {
            std::vector<Request> out;
            for (size_t i = from; i < s.log.size(); ++i) {
                Request r;
                EXPECT_EQ(ParseRequest(s.log[i].frame.data(), s.log[i].frame.size(), &r), FrameError::None);
                out.push_back(r);
            }
            return out;
        });
    }
};

Bytes B(const uint8_t *p, size_t n) {
    return Bytes(p, p + n);
}

const uint8_t kFF[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kKeyA[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
const uint8_t kKeyB[6] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};

}  // namespace

TEST_F(LibMifareReader, LongUidsThroughEveryCascadeLevelThenRead) {
    struct Level {
        Anticollision anticoll;
        Selection select;
        const char *serial, *check;
    };
    struct Case {
        const char *name;
        nlohmann::json card;
        const char *atqa;
        std::vector<Level> levels;
        std::function<void(const uint8_t *lastSerial)> read;
    } cases[] = {
        {"10-byte UID, MIFARE 1K",
         {{"type", "mifare1k"},
          {"uid", "0411223344556677A8C9"},
          {"blocks", {{"4", "00112233445566778899AABBCCDDEEFF"}}}},
         "84 00",
         {{MF_Anticoll, MF_Select, "88041122", "BF"},
          {MF_Anticoll2, MF_Select2, "88334455", "AA"},
          {MF_Anticoll3, MF_Select3, "6677A8C9", "70"}},
         [](const uint8_t *serial) {
             const uint8_t terminated[5] = {serial[0], serial[1], serial[2], serial[3], 0};
             ASSERT_EQ(MF_LoadKey(0, kFF), 0);
             ASSERT_EQ(MF_Auth(0, 0x60, terminated, 4), 0);
             uint8_t block[16] = {};
             ASSERT_EQ(MF_Read(0, 4, 1, block), 0);
             EXPECT_EQ(B(block, 16), H("00112233445566778899AABBCCDDEEFF"));
         }},
        {"7-byte UID, Ultralight",
         {{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}},
         "44 00",
         {{MF_Anticoll, MF_Select, "8804A1B2", "9F"}, {MF_UL_Anticoll2, MF_Select2, "C3D4E5F6", "04"}},
         [](const uint8_t *) {
             uint8_t pages[16] = {};
             ASSERT_EQ(MF_UL_Read(0, 0, pages), 0);
             EXPECT_EQ(B(pages, 16), H("04A1B29F C3D4E5F6 04480000 00000000"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reader.RemoveCard("all");
        Insert<Card>(c.card);
        uint8_t atqa[2] = {};
        ASSERT_EQ(MF_Request(0, 0, atqa), 0);
        EXPECT_EQ(B(atqa, 2), H(c.atqa));
        uint8_t serial[4] = {}, check = 0;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            SCOPED_TRACE("cascade level " + std::to_string(i + 1));
            ASSERT_EQ(c.levels[i].anticoll(0, serial, &check), 0);
            EXPECT_EQ(B(serial, 4), H(c.levels[i].serial));
            EXPECT_EQ(check, H(c.levels[i].check)[0]);
            ASSERT_EQ(c.levels[i].select(0, serial), 0);
        }
        c.read(serial);
    }
}

TEST_F(LibMifareReader, TenByteUidLevelsInOrderAndItsShortSerial) {
    auto card = Insert<MifareClassicCard>({{"type", "mifare1k"}, {"uid", "0411223344556677A8C9"}});
    const uint8_t cl1[4] = {0x88, 0x04, 0x11, 0x22}, cl2[4] = {0x88, 0x33, 0x44, 0x55},
                  cl3[4] = {0x66, 0x77, 0xA8, 0xC9};
    uint8_t atqa[2], serial[4], check;
    // Level 3 answers only after levels 1 and 2 have been selected; a frame for the wrong level
    // sends the card back to IDLE, so the next step needs a new request.
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    EXPECT_EQ(MF_Anticoll3(0, serial, &check), 0x11);
    EXPECT_EQ(MF_Select(0, cl1), 0x11);
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    ASSERT_EQ(MF_Select(0, cl1), 0);
    EXPECT_EQ(MF_Select3(0, cl3), 0x11);
    EXPECT_EQ(card->GetState(), Card::State::Idle);
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    ASSERT_EQ(MF_Select(0, cl1), 0);
    ASSERT_EQ(MF_Select2(0, cl2), 0);
    ASSERT_EQ(MF_Select3(0, cl3), 0);
    EXPECT_EQ(card->GetState(), Card::State::Active);
    EXPECT_EQ(MF_Select3(0, cl3), 0x11);  // an active card no longer takes part in a select

    // The high-level commands name such a card by its last four UID bytes.
    ASSERT_EQ(MF_LoadKey(0, kFF), 0);
    uint8_t used[4] = {}, data[16];
    EXPECT_EQ(MF_HLRead(0, 0x01, 1, 1, used, data), 0);
    EXPECT_EQ(B(used, 4), B(cl3, 4));
    EXPECT_EQ(MF_HLRead(0, 0x03, 1, 1, used, data), 0);
    int32_t length = 0;
    uint8_t uid[10] = {};
    ASSERT_EQ(MF_HLRequest(0, 1, &length, uid), 0);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(B(uid, 10), H("0411223344556677A8C9"));
}

// A 1K card for the reader's high-level commands, with the key register holding FF..FF. Sector 3 keeps
// key B secret (trailer access 011), so key B can authenticate there.
class LibMifareOneK : public LibMifareReader {
protected:
    void SetUp() override {
        LibMifareReader::SetUp();
        card = Insert<MifareClassicCard>(
            {{"type", "mifare1k"},
             {"uid", "A1B2C3D4"},
             {"blocks", {{"12", "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF"}}},
             {"sectors", {{"3", {{"key_a", "A0A1A2A3A4A5"}, {"access", "7F078869"}, {"key_b", "B0B1B2B3B4B5"}}}}}});
        ASSERT_EQ(MF_LoadKey(0, kFF), 0);
        for (int i = 0; i < 32; ++i)
            data[i] = uint8_t(3 * i + 1);
    }
    std::shared_ptr<MifareClassicCard> card;
    const Bytes kSerial = H("A1B2C3D4");
    uint8_t data[32];
};

TEST_F(LibMifareOneK, HighLevelWriteThenRead) {
    uint8_t serial[4] = {}, back[32] = {};
    ASSERT_EQ(MF_HLWrite(0, 0x01, 4, 2, serial, data), 0);
    EXPECT_EQ(B(serial, 4), kSerial);
    EXPECT_EQ(B(card->Raw(4).data(), 16), B(data, 16));
    EXPECT_EQ(B(card->Raw(5).data(), 16), B(data + 16, 16));
    uint8_t readSerial[4] = {};
    ASSERT_EQ(MF_HLRead(0, 0x01, 4, 2, readSerial, back), 0);
    EXPECT_EQ(B(readSerial, 4), kSerial);
    EXPECT_EQ(B(back, 32), B(data, 32));
}

TEST_F(LibMifareOneK, HighLevelValueCommands) {
    uint8_t serial[4] = {};
    // Selector 2 stands for sector 2's first block, 8.
    uint8_t value16[16] = {};
    ASSERT_EQ(MF_HLInitVal(0, 0x01, 2, serial, 1000), 0);
    ASSERT_EQ(MF_HLRead(0, 0x01, 8, 1, serial, value16), 0);
    EXPECT_EQ(B(value16, 16), H("E8030000 17FCFFFF E8030000 08F708F7"));
    int32_t value = 250;
    ASSERT_EQ(MF_HLInc(0, 0x01, 2, serial, &value), 0);
    EXPECT_EQ(value, 1250);
    value = 1300;
    ASSERT_EQ(MF_HLDec(0, 0x01, 2, serial, &value), 0);
    EXPECT_EQ(value, -50);
    ASSERT_EQ(MF_HLRead(0, 0x01, 8, 1, serial, value16), 0);
    EXPECT_EQ(B(value16, 16), H("CEFFFFFF 31000000 CEFFFFFF 08F708F7"));
    // Sector 1 holds plain data: the reader refuses, names the card and leaves the value alone.
    uint8_t used[4] = {};
    value = 5;
    EXPECT_EQ(MF_HLInc(0, 0x01, 1, used, &value), 0x24);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(B(used, 4), kSerial);
}

TEST_F(LibMifareOneK, HighLevelReadModesKeysAndSerials) {
    uint8_t serial[4] = {};
    ASSERT_EQ(MF_HLWrite(0, 0x01, 4, 1, serial, data), 0);
    const char *kBlock4 = "0104070A0D101316191C1F2225282B2E";  // the first block written above
    struct Case {
        const char *name;
        std::function<void()> before;
        uint8_t mode, block;
        const char *serialIn;
        int32_t status;
        const char *serialOut;
        const char *data;  // nullptr: the data output keeps its contents
    } cases[] = {
        {"key B from the key register", [] { ASSERT_EQ(MF_LoadKey(0, kKeyB), 0); }, 0x05, 12, "00000000", 0, "A1B2C3D4",
         "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF"},
        {"key A with key B's bytes", [] {}, 0x01, 12, "00000000", 0x20, "A1B2C3D4", nullptr},
        {"a serial no card has", [] { ASSERT_EQ(MF_LoadKey(0, kFF), 0); }, 0x03, 4, "11223344", 0x11, "11223344",
         nullptr},
        {"the card with the given serial", [] {}, 0x03, 4, "A1B2C3D4", 0, "A1B2C3D4", kBlock4},
        {"halted card, idle cards only", [] { ASSERT_EQ(MF_Halt(0, 0), 0); }, 0x00, 4, "00000000", 0x11, "00000000",
         nullptr},
        {"halted card, all cards", [] {}, 0x01, 4, "00000000", 0, "A1B2C3D4", kBlock4},
        {"field off", [this] { reader.With([](ReaderState &s) { s.rf_field = 0; }); }, 0x01, 4, "00000000", 0x11,
         "00000000", nullptr},
        {"empty field",
         [this] {
             reader.With([](ReaderState &s) { s.rf_field = 1; });
             reader.RemoveCard("all");
         },
         0x01, 4, "00000000", 0x11, "00000000", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        Bytes in = H(c.serialIn);
        uint8_t s[4] = {in[0], in[1], in[2], in[3]}, out[16];
        std::fill(out, out + 16, 0x5A);
        EXPECT_EQ(MF_HLRead(0, c.mode, c.block, 1, s, out), c.status);
        EXPECT_EQ(B(s, 4), H(c.serialOut));
        EXPECT_EQ(B(out, 16), c.data ? H(c.data) : Bytes(16, 0x5A));
    }
}

TEST_F(LibMifareOneK, WithNoCardTheValueCommandsChangeNothing) {
    reader.RemoveCard("all");
    int32_t value = 0;
    // With no card the value commands report the reader's status and change nothing.
    uint8_t none[4] = {};
    value = 7;
    EXPECT_EQ(MF_HLDec(0, 0x01, 2, none, &value), 0x11);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(MF_HLInitVal(0, 0x01, 2, none, 1), 0x11);
    EXPECT_EQ(MF_HLWrite(0, 0x01, 4, 1, none, data), 0x11);
    EXPECT_EQ(B(none, 4), H("00000000"));
}

TEST_F(LibMifareReader, KeyEepromStoreLoadAuthenticate) {
    Insert<MifareClassicCard>({{"type", "mifare1k"},
                               {"uid", "0A0B0C0D"},
                               {"blocks", {{"20", "1032547698BADCFE0123456789ABCDEF"}}},
                               {"sectors", {{"5", {{"key_a", "A0A1A2A3A4A5"}}}}}});
    auto keyRegister = [this] {
        return reader.With([](ReaderState &s) { return Bytes(s.key_register.begin(), s.key_register.end()); });
    };
    auto stored = [this](int slot, int which) {
        return reader.With([=](ReaderState &s) {
            const auto &k = s.key_eeprom[size_t(slot)][size_t(which)];
            return Bytes(k.begin(), k.end());
        });
    };
    ASSERT_EQ(MF_StoreKeyToEE(0, 0x60, 5, kKeyA), 0);
    ASSERT_EQ(MF_StoreKeyToEE(0, 0x61, 5, kKeyB), 0);
    ASSERT_EQ(MF_StoreKeyToEE(0, 0x60, 6, kKeyA), 0);  // sector 6 still has the factory keys
    EXPECT_EQ(stored(5, 0), B(kKeyA, 6));
    EXPECT_EQ(stored(5, 1), B(kKeyB, 6));
    EXPECT_EQ(keyRegister(), B(kFF, 6));  // storing does not load

    // Refused slots leave the EEPROM and the key register as they are.
    struct Refusal {
        uint8_t keyType, sector;
    } refusals[] = {{0x62, 5}, {0x00, 5}, {0x60, 40}, {0x61, 255}};
    for (const auto &r : refusals) {
        SCOPED_TRACE(testing::Message() << "key type " << int(r.keyType) << ", sector " << int(r.sector));
        EXPECT_EQ(MF_StoreKeyToEE(0, r.keyType, r.sector, kKeyB), 0x01);
        EXPECT_EQ(MF_LoadKeyFromEE(0, r.keyType, r.sector), 0x01);
    }
    EXPECT_EQ(stored(5, 0), B(kKeyA, 6));
    EXPECT_EQ(keyRegister(), B(kFF, 6));

    ASSERT_EQ(MF_LoadKeyFromEE(0, 0x60, 5), 0);
    EXPECT_EQ(keyRegister(), B(kKeyA, 6));
    uint8_t atqa[2], serial[5] = {}, check, block[16] = {};
    auto select = [&] {
        ASSERT_EQ(MF_Request(0, 0, atqa), 0);
        ASSERT_EQ(MF_Anticoll(0, serial, &check), 0);
        ASSERT_EQ(MF_Select(0, serial), 0);
    };
    select();
    ASSERT_EQ(MF_Auth(0, 0x60, serial, 20), 0);
    ASSERT_EQ(MF_Read(0, 20, 1, block), 0);
    EXPECT_EQ(B(block, 16), H("1032547698BADCFE0123456789ABCDEF"));
    // The high-level commands authenticate with the same key register.
    uint8_t used[4] = {};
    EXPECT_EQ(MF_HLRead(0, 0x01, 20, 1, used, block), 0);
    EXPECT_EQ(B(used, 4), H("0A0B0C0D"));

    // A stored key that is not the card's is refused, and the card goes quiet.
    ASSERT_EQ(MF_LoadKeyFromEE(0, 0x60, 6), 0);
    select();
    EXPECT_EQ(MF_Auth(0, 0x60, serial, 24), 0x20);
    EXPECT_EQ(MF_Read(0, 24, 1, block), 0x11);
    // Loading a slot never written gives the factory key, which opens sector 6.
    ASSERT_EQ(MF_LoadKeyFromEE(0, 0x61, 6), 0);
    EXPECT_EQ(keyRegister(), B(kFF, 6));
    select();
    EXPECT_EQ(MF_Auth(0, 0x60, serial, 24), 0);
}

TEST_F(LibMifareReader, ReaderHaltReachesTheReaderAndCommandCodeExportsSendNothing) {
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int32_t count = 77;
    struct Case {
        const char *name;
        std::function<int32_t()> call;
        std::vector<Bytes> sent;  // command code, then the payload
    } cases[] = {
        {"reader halt", [] { return MF_ReaderHalt(0, 0xA5); }, {H("35 A5")}},
        {"write command code", [&] { return WriteCommandCode(0, buffer, &count); }, {}},
        {"read command code", [&] { return ReadCommandCode(0, buffer, &count); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Logged();
        EXPECT_EQ(c.call(), 0);
        std::vector<Bytes> sent;
        for (const Request &r : RequestsSince(before)) {
            Bytes b{r.command};
            b.insert(b.end(), r.payload.begin(), r.payload.end());
            sent.push_back(b);
        }
        EXPECT_EQ(sent, c.sent);
    }
    EXPECT_EQ(B(buffer, 8), H("0102030405060708"));
    EXPECT_EQ(count, 77);

    // Without a link the reader halt fails; the command-code exports still return 0.
    env->Disconnect();
    const size_t before = Logged();
    EXPECT_EQ(MF_ReaderHalt(0, 1), -1);
    EXPECT_EQ(WriteCommandCode(0, buffer, &count), 0);
    EXPECT_EQ(ReadCommandCode(0, nullptr, nullptr), 0);
    EXPECT_EQ(Logged(), before);
}
