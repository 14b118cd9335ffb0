// The reader model: addressing, malformed requests, reader services and auto-read reports.
#include <gtest/gtest.h>

#include "cards/desfire_ev1.h"
#include "cards/mifare_classic.h"
#include "cards/registry.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

// The rejected addresses 0x023 and 0x223 share the low byte 0x23 with the reader's own 0x123, so
// they prove that more than the frame's address byte is compared.
TEST(SimReader, AnswersItsOwnAddressAndAddressZeroOnly) {
    Reader r;
    r.Configure({{"address", 0x123}});
    struct Case {
        uint16_t to;
        bool answered;
    } cases[] = {{0x123, true}, {0, true}, {0x124, false}, {0x023, false}, {0x223, false}};
    for (const auto &c : cases) {
        Bytes req = BuildRequest(c.to, 1, cmd::GetVersionNum, {});
        auto reply = r.Receive(req, "test");
        EXPECT_EQ(reply.has_value(), c.answered) << std::hex << c.to;
        if (reply) {
            // The header is echoed from the request even when it was sent to 0, not rebuilt from
            // the reader's own address.
            EXPECT_EQ((*reply)[1], req[1]);
            EXPECT_EQ((*reply)[2], 0x23);  // its own address byte, also when asked at 0
        }
    }
}

TEST(SimReader, MalformedRequestsGetNoAnswerButAreLogged) {
    Reader r;
    // Only the check byte is wrong: 80 ^ 00 ^ 0A ^ 01 ^ 00 is 8B, not 8C, while the length byte 01
    // fits a frame without payload.
    Bytes bad = H("02 80 00 0A 01 00 8C 03");
    EXPECT_FALSE(r.Receive(bad, "test"));
    // An unknown command in a well-formed frame is a different case: it gets an error status and
    // counts as valid in the log.
    EXPECT_EQ(StatusOf(Call(r, 0x7F)), status::UnknownCommand);
    auto log = r.With([](const ReaderState &s) { return s.log; });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frame, bad);
    EXPECT_FALSE(log[0].valid);
    EXPECT_FALSE(log[0].answered);
    EXPECT_TRUE(log[1].valid);
    EXPECT_TRUE(log[1].answered);
}

// The payload is a flag, the new address and, with flag 01, the serial number the reader must
// have. The steps depend on each other: the address goes from 1 to 7 to 9, and each request is
// sent to the one then in force.
TEST(SimReader, SetDeviceAddressAnswersFromTheNewAddress) {
    Reader r;
    r.Configure({{"address", 1}, {"serial", "3132333435363738"}});
    // Without serial: the reply comes from the new address.
    Bytes req = BuildRequest(1, 0, cmd::SetDeviceAddress, H("00 07"));
    auto reply = r.Receive(req, "test");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[2], 7);
    // Dropping STX, header, address and length in front and check byte and ETX at the end leaves
    // the data field.
    EXPECT_EQ(Bytes(reply->begin() + 4, reply->end() - 2), H("00 07"));
    // With another reader's serial number: silent and unchanged.
    EXPECT_FALSE(Call(r, cmd::SetDeviceAddress, H("01 09 3132333435363739"), 7));
    EXPECT_EQ(r.Address(), 7);
    // The request goes to 7 but the reply comes from 9. Call accepts that because it compares the
    // reply with r.Address() after Receive has returned.
    EXPECT_EQ(Call(r, cmd::SetDeviceAddress, H("01 09 3132333435363738"), 7), H("00 09"));
    EXPECT_EQ(r.Address(), 9);
    // Wrong payload length.
    EXPECT_EQ(StatusOf(Call(r, cmd::SetDeviceAddress, H("01 09"), 9)), status::ParamRange);
}

TEST(SimReader, GetSerialNumCarriesTheAddressAsTwoBytes) {
    Reader r;
    r.Configure({{"address", 18}, {"serial", "0102030405060708"}});
    // The two bytes are the quotient and remainder by 16, not a binary 16-bit number, which would
    // read 00 12.
    EXPECT_EQ(Call(r, cmd::GetSerialNum), H("00 0102030405060708 01 02"));  // 1 * 16 + 2 = 18
}

TEST(SimReader, ServicesStoreWhatTheyAreGivenAndReturnIt) {
    Reader r;
    Bytes info(32, 'x');
    EXPECT_EQ(Call(r, cmd::SetUserInfo, info), H("00"));
    Bytes expect(33, 'x');
    expect[0] = 0;  // status, then the 32 bytes
    EXPECT_EQ(Call(r, cmd::GetUserInfo), expect);

    // The record is 13 bytes long and needs the guard bytes 55 AA at indexes 4 and 5. It comes
    // back unchanged behind a status byte, hence the 0 inserted in front before the comparison.
    Bytes settings = H("01 08 26 10 55 AA 01 00 00 00 00 00 00");
    EXPECT_EQ(Call(r, cmd::WiegandMode, settings), H("00"));
    settings.insert(settings.begin(), 0);
    EXPECT_EQ(Call(r, cmd::GetWiegandMode), settings);

    // The first byte counts the characters and the second is the position, so Hello lands at
    // offset 64 of the display text.
    EXPECT_EQ(Call(r, cmd::LcdDisplay, Bytes{5, 64, 'H', 'e', 'l', 'l', 'o'}), H("00"));
    EXPECT_EQ(Call(r, cmd::SetFirmwareBaudrate, H("05")), H("00 05"));
    EXPECT_EQ(Call(r, cmd::AntennaSelect, H("02")), H("00 02"));
    r.PressKeys(H("31 32"));
    EXPECT_EQ(Call(r, cmd::GetKey), H("00 31 32"));
    EXPECT_EQ(Call(r, cmd::GetKey), H("00"));  // fetched keys are gone

    r.With([](const ReaderState &s) {
        EXPECT_EQ(s.lcd.substr(64, 5), "Hello");
        EXPECT_EQ(s.baud_code, 5);
        return 0;
    });
    // The reader stores the code 5 itself, and FirmwareBaud translates it to the rate.
    EXPECT_EQ(r.FirmwareBaud(), 115200u);
}

// The commands all exist, so the expected status is ParamRange and not the UnknownCommand that
// 0x7F gets. In the first LcdDisplay row, position 126 plus 5 characters would end at 131.
TEST(SimReader, RejectsPayloadsOfTheWrongShape) {
    Reader r;
    struct Case {
        uint8_t command;
        const char *payload;
    } cases[] = {
        {cmd::SetUserInfo, "00"},                                      // 32 bytes expected
        {cmd::WiegandMode, "01 08 26 10 00 00 01 00 00 00 00 00 00"},  // guard bytes missing
        {cmd::SetFirmwareBaudrate, "06"},
        {cmd::SetLed, "05"},
        {cmd::LcdDisplay, "05 7E 41 42 43 44 45"},  // runs past the display
        {cmd::LcdDisplay, "05 00 41"},              // count and text disagree
        {cmd::GetVersionNum, "00"},
        {cmd::ActiveBuzzer, "01 02"},
    };
    // One reader takes all rows, so a refused payload must not keep it from answering the next.
    // The command is cast to int because a uint8_t would print as a character.
    for (const auto &c : cases)
        EXPECT_EQ(StatusOf(Call(r, c.command, H(c.payload))), status::ParamRange) << int(c.command);
}

TEST(SimReader, RfFieldOffSilencesCardsAndResetKeepsTheAddress) {
    Reader r;
    r.Configure({{"address", 3}, {"cards", {{{"type", "mifare1k"}}}}});
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("52"))), 0);
    EXPECT_EQ(Call(r, cmd::RfField, H("00")), H("00"));
    // The card was not removed, so NoCard here comes from the switched-off field alone.
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("52"))), status::NoCard);
    EXPECT_EQ(Call(r, cmd::RfField, H("01")), H("00"));
    EXPECT_EQ(Call(r, cmd::ReaderReset), H("00"));
    EXPECT_EQ(r.Address(), 3);
    // Call sends to address 0 by default, so this request would be answered whatever the address;
    // the check before it is what proves that the address survived. The card is still found after
    // the reset.
    EXPECT_EQ(StatusOf(Call(r, cmd::Request, H("52"))), 0);
}

// Collects the reports that the reader sends on its own when a card enters. They are not replies,
// so Receive never returns them and the sink is the only way for a test to see them.
class SimAutoRead : public ::testing::Test {
protected:
    void SetUp() override {
        sink = r.AddReportSink([this](const Bytes &b) { reports.push_back(b); });
    }
    // Turns auto-read on with both steps it needs, the settings record and then the status. The
    // last two parameters land at indexes 7 and 8 of the record, so the byte numbers below count
    // from the 0x26. A failed ASSERT_EQ in here leaves only this helper, not the calling test.
    void Enable(uint8_t block, uint8_t byte5, uint8_t iso15693Block = 0) {
        // Settings: block, request code, "Reader Enable"; byte 5 holds reversal and the format,
        // byte 6 the ISO 15693 block.
        Bytes rec{0, block, 0x26, 0x10, 0x55, 0xAA, 0, byte5, iso15693Block, 0, 0, 0, 0};
        ASSERT_EQ(Call(r, cmd::WiegandMode, rec), H("00"));
        ASSERT_EQ(Call(r, cmd::SetWiegandStatus, H("13")), H("00"));
    }
    Reader r;
    int sink = 0;
    std::vector<Bytes> reports;
};

TEST_F(SimAutoRead, ReportsAnEnteringCardOnlyWhenEnabledTwice) {
    auto card = [] { return MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}); };
    r.AddCard(card(), "a");
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(Call(r, cmd::SetWiegandStatus, H("13")), H("00"));  // status alone is not enough
    r.AddCard(card(), "b");
    EXPECT_TRUE(reports.empty());
    // Cards a and b were added before this and are not removed, yet the single report expected
    // below shows that enabling does not report them afterwards.
    Enable(0, 0);
    r.AddCard(card(), "c");
    ASSERT_EQ(reports.size(), 1u);
    // Format 0 wraps the UID in a reply frame whose data starts directly with the UID, without a
    // status byte.
    EXPECT_EQ(reports[0], BuildReply(0x00, 0x00, H("A1B2C3D4")));
}

TEST_F(SimAutoRead, FormatsAndBlockReads) {
    // Bit 0 asks for reversal and the format starts at bit 3, so this is 0x01 | 0x10 = 0x11.
    Enable(0, 0x01 | 2 << 3);  // CSN reversed, ASCII
    r.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));
    ASSERT_EQ(reports.size(), 1u);
    // Reversal swaps whole bytes, not hex digits, and the ASCII format ends with CR LF.
    EXPECT_EQ(std::string(reports[0].begin(), reports[0].end()), "D4C3B2A1\r\n");

    reports.clear();
    Enable(4, 1 << 3);  // block 4, bare bytes
    nlohmann::json cfg{{"type", "mifare1k"}, {"blocks", {{"4", "00112233445566778899AABBCCDDEEFF"}}}};
    r.AddCard(MakeCard(cfg));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], H("00112233445566778899AABBCCDDEEFF"));

    // Key A of the EEPROM slot no longer fits the card: nothing is reported.
    reports.clear();
    // The card is built from the same settings as before, so the changed key is the only reason
    // for the silence. A failed block read does not fall back to the UID.
    ASSERT_EQ(Call(r, cmd::StoreKeyToEE, H("60 01 A0A1A2A3A4A5")), H("00"));
    r.AddCard(MakeCard(cfg));
    EXPECT_TRUE(reports.empty());
}

// Every family reads what its own settings name; a read that fails sends nothing, and the card's
// session is left as it was.
TEST_F(SimAutoRead, EachFamilyReadsWhatItsSettingsName) {
    const std::string picc = "00000000000000000000000000000000";
    const char *aes = "000102030405060708090A0B0C0D0E0F";
    auto desfire = [&] {
        auto card = MakeCard({{"type", "desfire"},
                              {"uid", "04A1A2A3A4A5A6"},
                              {"applications", {{{"aid", 0x0A0B0C}, {"keys", 2}, {"crypto", 2}}}}});
        // The settings give the application two keys but no key values or files, so key 1 and file
        // 3 are put into the card object directly.
        auto &app = std::dynamic_pointer_cast<DesfireCard>(card)->Apps().at(0x0A0B0C);
        Bytes k = H(aes);
        std::copy(k.begin(), k.end(), app.keys[1].begin());
        DesfireCard::File f;
        f.access = 0x1000;  // read with key 1 only
        // Offset 1 and length 3 cut FF EE 00 out of these seven bytes, which is the report
        // expected for the file.
        f.data = H("C0FFEE00112233");
        app.files[3] = f;
        return card;
    };
    // Key slot 1 of the reader: AES, then the file setting AID 0A0B0C, key 1, file 3, standard,
    // plain, offset 1, length 3.
    auto storeKey = [&](const char *key) {
        // The 16 key bytes are followed by 8 zero bytes, which makes the record 26 bytes long with
        // slot and type.
        ASSERT_EQ(Call(r, 0xC3, H(("01 02" + std::string(key) + "0000000000000000").c_str())), H("00"));
    };
    // Numbers go low byte first: 0C0B0A is AID 0x0A0B0C, 010000 is offset 1 and 030000 is length
    // 3.
    auto storeFile = [&] { ASSERT_EQ(Call(r, 0xC4, H("0C0B0A 01 03 00 00 010000 030000 000000")), H("00")); };
    // The mode picks the UID (00) or a block read with key A (01). 0400 is block 4, low byte
    // first, and the key follows.
    auto plusSetting = [&](const char *mode, const char *key) {
        ASSERT_EQ(Call(r, 0x5A, H((std::string(mode) + "0400" + key).c_str())), H("00"));
    };
    nlohmann::json plus{{"type", "mifareplus2k"},
                        {"uid", "04B1B2B3B4B5B6"},
                        {"level", 3},
                        {"keys", {{"4002", aes}}},
                        {"blocks", {{"4", "00112233445566778899AABBCCDDEEFF"}}}};
    // With four bytes to a block, block 1 of this data is 55667788.
    nlohmann::json tag{{"type", "iso15693"}, {"uid", "01020304050607E0"}, {"data", "1122334455667788"}};

    // The order of the rows matters, because all share one reader and its stored settings persist.
    // The DESFire row without a file setting must come before the one that stores it, and the
    // wrong-key row relies on that stored file setting. An empty report means that silence is
    // expected.
    struct Case {
        const char *what;
        nlohmann::json cfg;  // or null: the DESFire card above
        uint8_t block, iso15693Block;
        std::function<void()> setup;
        std::optional<const char *> report;
    } cases[] = {
        {"15693 block 1", tag, 0, 1, {}, "55667788"},
        {"15693 UID", tag, 0, 255, {}, "01020304050607E0"},
        {"15693 block beyond the tag", tag, 0, 40, {}, std::nullopt},
        {"DESFire without file setting", nullptr, 4, 0, {}, "04A1A2A3A4A5A6"},
        {"DESFire file", nullptr, 0, 0,
         [&] {
             storeKey(aes);
             storeFile();
         },
         "FFEE00"},
        {"DESFire wrong stored key", nullptr, 0, 0, [&] { storeKey(picc.c_str()); }, std::nullopt},
        {"Plus UID", plus, 0, 0, [&] { plusSetting("00", aes); }, "04B1B2B3B4B5B6"},
        {"Plus block 4 key A", plus, 0, 0, [&] { plusSetting("01", aes); }, "00112233445566778899AABBCCDDEEFF"},
        {"Plus wrong key", plus, 0, 0, [&] { plusSetting("01", picc.c_str()); }, std::nullopt},
        {"Type B, a MIFARE block asked", {{"type", "typeb"}, {"uid", "11223344"}}, 4, 0, {}, "11223344"},
        {"Ultralight, a MIFARE block asked", {{"type", "ultralight"}}, 4, 0, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Enable(c.block, 1 << 3, c.iso15693Block);  // bare bytes
        if (c.setup)
            c.setup();
        // Clearing comes after the setup and removing the old card comes before adding the new
        // one, so whatever is in reports afterwards was caused by this card.
        reports.clear();
        r.RemoveCard("all");
        auto card = c.cfg.is_null() ? desfire() : MakeCard(c.cfg);
        r.AddCard(card);
        if (c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(ToHex(reports[0]), *c.report);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // The cast gives null for the other families, which skips the check. Reading the file
        // needs the application selected and key 1 authenticated, and neither may remain, also
        // after a read that failed.
        if (auto d = std::dynamic_pointer_cast<DesfireCard>(card)) {
            EXPECT_EQ(d->SelectedAid(), 0u);
            EXPECT_EQ(d->AuthenticatedKey(), -1);
        }
    }
}
