// The other card families inside the reader: the example config with one card of each family, and
// the command codes that two parts of the reader share, each reaching the family whose layout it
// carries.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "cards/iso15693.h"
#include "cards/registry.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

TEST(SimFamilies, ExampleConfigHoldsOneCardOfEachFamily) {
    std::ifstream in(QXSIM_SOURCE_DIR "/examples/all-families.json");
    Reader r;
    r.Configure(nlohmann::json::parse(in));
    std::set<std::string> types;
    const nlohmann::json state = r.ToJson();
    for (const auto &c : state["cards"])
        types.insert(c["type"].get<std::string>());
    for (const auto &t : CardTypes()) {
        if (t == "mifareplus2k")
            continue;  // the 4K card stands for the family
        EXPECT_TRUE(types.count(t)) << t << " missing from all-families.json";
    }
    auto atr = Call(r, 0xE5, H("00 10"));
    EXPECT_EQ(atr, H("00 3B6800000073C84013009000"));
    EXPECT_EQ(Call(r, 0xD3, H("01 BF 02")), H("00 55"));
    EXPECT_EQ(r.ToJson()["parts"]["kite_key"], "0123456789ABCDEF");
}

TEST(SimFamilies, SharedCodesReachTheFamilyOfTheirLayout) {
    Reader r;
    r.AddCard(MakeCard({{"type", "iso15693"}, {"uid", "D4C3B2A1000104E0"}}));
    struct Case {
        const char *what;
        uint8_t code;
        const char *payload;
        const char *reply;  // expected reply, or "" to check the state below
    } cases[] = {
        {"ISO 15693 inventory, one slot", 0x70, "26 00 00 0000000000000000", "00 00 00 D4C3B2A1000104E0"},
        {"SAM answer to reset", 0x70, "", "00 3B8F8001804F0CA000000306030001000000006A"},
        {"ISO 15693 read", 0x72, "02 00 01", "00 00000000"},
        {"SAM APDU with its length", 0x72, "04 00 EE 00 00", "00 6D00"},
        {"SAM APDU alone", 0xF1, "00 EE 00 00", "00 6D00"},
        {"NFC state", 0xF1, "03", "00"},
        {"RC500 EEPROM write", 0xC7, "01 00 01 AB", "00"},
        {"RC500 EEPROM read", 0xC6, "01 00 01", "00 AB"},
        {"DESFire high-level write without a card", 0xC6, "00 010000 00 01 00 00 000000 010000 55", "11"},
        {"DESFire high-level clear without a card", 0xC7, "00 010000 00 01", "11"},
        {"DESFire clear record file without a card", 0xC0, "00 01", "11"},
        {"DESFire high-level read without a card", 0xC5, "00 010000 00 01 00 00 000000 100000 000000", "11 00"},
        {"antenna", 0xC5, "02", "00"},
        {"RF field off", 0xC0, "", "00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(r, c.code, H(c.payload)), H(c.reply));
    }
    r.With([](ReaderState &s) {
        EXPECT_EQ(s.mf_antenna, 0x02);
        EXPECT_EQ(s.parts.pn532.nfc_state, 0x03);
        return 0;
    });
}

// Inventory by AFI: the request's family (high nibble) and sub-family (low nibble) select, 0 in
// either standing for all.
TEST(SimFamilies, Iso15693InventoryByAfiFamilyAndSubFamily) {
    auto tag = std::dynamic_pointer_cast<Iso15693Tag>(MakeCard({{"type", "iso15693"}, {"afi", 0x12}}));
    ASSERT_TRUE(tag);
    for (uint8_t afi : {0x00, 0x10, 0x02, 0x12})
        EXPECT_TRUE(tag->Inventoried(true, afi, 0, 0)) << int(afi);
    for (uint8_t afi : {0x13, 0x20, 0x03, 0x11, 0x22})
        EXPECT_FALSE(tag->Inventoried(true, afi, 0, 0)) << int(afi);
    EXPECT_TRUE(tag->Inventoried(false, 0x34, 0, 0));  // no AFI in the request
}
