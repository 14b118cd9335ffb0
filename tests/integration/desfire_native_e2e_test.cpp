// Native DESFire frames from the host library through the PN532's InDataExchange to a virtual DESFire
// EV1 card: the commands without session cryptography with their exact answers, answers in parts,
// the ISO 7816-4 wrapped form, refusals, and silence outside the protocol.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "cards/desfire_ev1.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

constexpr uint32_t kAid = 0x00A1B2;

std::string Seq(uint8_t from, size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(from + i);
    return ToHex(b);
}

DesfireCard::File DataFile(uint8_t comm, uint16_t access, Bytes data) {
    DesfireCard::File f;
    f.comm = comm;
    f.access = access;
    f.data = std::move(data);
    return f;
}

class LibDesfireNative : public SerialLibTest {
protected:
    // Adds the card and lists it as target 1.
    void List(const std::shared_ptr<Card> &card) {
        reader.AddCard(card);
        uint8_t n = 0, data[254], len = 0;
        ASSERT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &n, data, &len), 0);
        ASSERT_EQ(n, 1);
    }
    // One frame to target 1; the card's answer as hex, or "PN532 error x".
    std::string Exchange(const std::string &hex) {
        Bytes frame = *FromHex(hex);
        uint8_t answer[254], count = 0;
        int32_t r = PN532_InDataExchange(0, 1, frame.data(), uint8_t(frame.size()), answer, &count);
        if (r != 0)
            return "PN532 error " + std::to_string(r);
        return ToHex(Bytes(answer, answer + count));
    }
};

}  // namespace

TEST_F(LibDesfireNative, CommandsWithoutSessionCryptography) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(
        MakeCard({{"type", "desfire"},
                  {"uid", "04112233445566"},
                  {"applications", {{{"aid", kAid}, {"keys", 3}, {"crypto", 2}}, {{"aid", 0x123456}}}}}));
    ASSERT_EQ(card->SelectApplication(kAid), 0);
    Bytes data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    ASSERT_EQ(card->CreateFile(1, DataFile(0, 0xEEEE, data)), 0);
    ASSERT_EQ(card->CreateFile(2, DataFile(0, 0x1110, Bytes(8, 0x55))), 0);    // read with key 1
    ASSERT_EQ(card->CreateFile(5, DataFile(3, 0xEEEE, *FromHex("CAFE"))), 0);  // enciphered, free
    DesfireCard::File value;
    value.type = DesfireCard::Value;
    value.upper = 1000;
    value.value = 300;
    ASSERT_EQ(card->CreateFile(3, value), 0);
    DesfireCard::File records;
    records.type = DesfireCard::Linear;
    records.recordSize = 4;
    records.maxRecords = 3;
    records.records = {*FromHex("01020304"), *FromHex("05060708")};
    ASSERT_EQ(card->CreateFile(4, records), 0);
    ASSERT_EQ(card->SelectApplication(0), 0);
    List(card);

    struct Case {
        const char *what, *frame;
        std::string answer;
    } cases[] = {
        {"GetVersion: hardware", "60", "AF04010101001A05"},
        {"software", "AF", "AF04010101041A05"},
        {"UID, batch, week, year", "AF", "0004112233445566BA54C001002126"},
        {"nothing more to come", "AF", "1C"},
        {"application IDs, LSB first", "6A", "00B2A100563412"},
        {"card-level key settings", "45", "000F01"},
        {"free memory: 2 applications, 5 files", "6E", "00001F00"},
        {"file IDs on the card level", "6F", "9D"},
        {"select an unknown application", "5A010000", "A0"},
        {"select the application", "5AB2A100", "00"},
        {"file IDs", "6F", "000102030405"},
        {"key settings, 3 AES keys", "45", "000F83"},
        {"key version", "6400", "0000"},
        {"no such key", "6403", "40"},
        {"file settings", "F502", "00000010110800 00"},
        {"no such file", "F509", "F0"},
        {"free read at an offset", "BD01020000040000", "0002030405"},
        {"whole file: first part", "BD01000000000000", "AF" + Seq(0, 59)},
        {"last part", "AF", "00" + Seq(59, 5)},
        {"beyond the file", "BD013E0000040000", "BE"},
        {"read needing key 1", "BD02000000000000", "AE"},
        {"free access travels plain", "BD05000000000000", "00CAFE"},
        {"value", "6C03", "002C010000"},
        {"records, oldest first", "BB04000000000000", "000102030405060708"},
        {"newest record", "BB04000000010000", "0005060708"},
        {"Authenticate", "0A00", "1C"},
        {"AuthenticateISO", "1A00", "1C"},
        {"AuthenticateAES", "AA00", "1C"},
        {"unknown code", "C4", "1C"},
        {"wrapped GetVersion", "9060000000", "04010101001A0591AF"},
        {"wrapped continuation", "90AF000000", "04010101041A0591AF"},
        {"another command drops the rest", "6C03", "002C010000"},
        {"so nothing comes", "AF", "1C"},
        {"wrapped read with data", "90BD0000070100000002000000", "00019100"},
        {"wrapped refusal", "90BD0000070200000000000000", "91AE"},
        {"wrapped without Le", "906F0000", "6700"},
        {"wrapped Lc beyond the frame", "90BD000009010000000200000000", "6700"},
        {"wrapped P1", "906F010000", "6A86"},
        {"select short of an AID byte", "5AB2A1", "7E"},
        {"read short of its length", "BD0100000004", "7E"},
        {"GetVersion with a parameter", "6000", "7E"},
        {"wrapped length error", "905A000002010200", "917E"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Exchange(c.frame), ToHex(*FromHex(c.answer))) << c.what;
}

TEST_F(LibDesfireNative, TwentyApplicationsComeInTwoFrames) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(MakeCard({{"type", "desfire"}}));
    std::string ids;
    for (uint32_t aid = 1; aid <= 20; ++aid) {
        ASSERT_EQ(card->CreateApplication(aid, 0x0F, 1, 0), 0);
        ids += ToHex(Bytes{uint8_t(aid), 0, 0});
    }
    List(card);
    EXPECT_EQ(Exchange("6A"), "AF" + ids.substr(0, 19 * 6));
    EXPECT_EQ(Exchange("AF"), "00" + ids.substr(19 * 6));
}

TEST_F(LibDesfireNative, SilentOutsideTheProtocolAndFreshAfterIt) {
    auto card = MakeCard({{"type", "desfire"}, {"applications", {{{"aid", kAid}}}}});
    List(card);
    EXPECT_EQ(Exchange("5AB2A100"), "00");
    EXPECT_EQ(Exchange("60"), "AF04010101001A05");
    // Deselected, the card comes back activated but without RATS: no answer.
    ASSERT_EQ(PN532_InDeselect(0, 1), 0);
    EXPECT_EQ(Exchange("AF"), "PN532 error 1");
    // Listed again, it starts on the card level with nothing left of the old answer.
    uint8_t n = 0, data[254], len = 0;
    ASSERT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &n, data, &len), 0);
    EXPECT_EQ(Exchange("AF"), "1C");
    EXPECT_EQ(Exchange("6F"), "9D");
}
