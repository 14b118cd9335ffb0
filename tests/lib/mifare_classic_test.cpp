// MIFARE Classic exports against a scripted reader: request layouts, reply handling, argument checks,
// the value-block layout and the reader's one-shot high-level commands.
#include <cstring>

#include "card_table.h"

using cardtest::CardTable;
using cardtest::HexOf;
using cardtest::Row;

namespace {

const uint8_t kSerial[4] = {0x11, 0x22, 0x33, 0x44};
const char *const kValue100Block5 = "64 00 00 00 9B FF FF FF 64 00 00 00 05 FA 05 FA";

std::string Filled(const char *byte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(i ? " " : "") + byte;
    return s;
}

}  // namespace

TEST_F(CardTable, MifareRequestAnticollisionSelect) {
    Run({
        {"request all",
         [] {
             uint8_t atqa[254] = {};
             const int32_t r = MF_Request(0, 0, atqa);
             EXPECT_EQ(HexOf(atqa, 3), "04 00 00");
             return r;
         },
         {"30 | 52"},
         {"00 04 00"},
         0},
        {"request idle for mode 1",
         [] {
             uint8_t atqa[254];
             return MF_Request(0, 1, atqa);
         },
         {"30 | 26"},
         {"00 04 00"},
         0},
        {"request idle for any non-zero mode",
         [] {
             uint8_t atqa[254];
             return MF_Request(0, 0x80, atqa);
         },
         {"30 | 26"},
         {"00 44 00"},
         0},
        {"address 4096 is sent",
         [] {
             uint8_t atqa[254];
             return MF_Request(4096, 0, atqa);
         },
         {"30 | 52"},
         {"00 04 00"},
         0},
        {"address 4097 is refused",
         [] {
             uint8_t atqa[254];
             return MF_Request(4097, 0, atqa);
         },
         {},
         {},
         -1},
        {"reader status is returned",
         [] {
             uint8_t atqa[254];
             return MF_Request(0, 0, atqa);
         },
         {"30 | 52"},
         {"01"},
         1},
        {"anticollision gives serial and extra byte",
         [] {
             uint8_t serial[4] = {}, extra = 0;
             const int32_t r = MF_Anticoll(0, serial, &extra);
             EXPECT_EQ(HexOf(serial, 4), "11 22 33 44");
             EXPECT_EQ(extra, 0x88);
             return r;
         },
         {"31"},
         {"00 11 22 33 44 88"},
         0},
        {"anticollision level 2",
         [] {
             uint8_t s[4], e;
             return MF_Anticoll2(0, s, &e);
         },
         {"38"},
         {"00 01 02 03 04 05"},
         0},
        {"Ultralight level 2 is the same command",
         [] {
             uint8_t s[4], e;
             return MF_UL_Anticoll2(0, s, &e);
         },
         {"38"},
         {"00 01 02 03 04 05"},
         0},
        {"anticollision level 3",
         [] {
             uint8_t s[4], e;
             return MF_Anticoll3(0, s, &e);
         },
         {"3A"},
         {"00 01 02 03 04 05"},
         0},
        {"frame error leaves outputs untouched",
         [] {
             uint8_t serial[4] = {9, 9, 9, 9}, extra = 9;
             const int32_t r = MF_Anticoll(0, serial, &extra);
             EXPECT_EQ(HexOf(serial, 4), "09 09 09 09");
             EXPECT_EQ(extra, 9);
             return r;
         },
         {"31"},
         {""},
         4},
        {"select", [] { return MF_Select(0, kSerial); }, {"32 | 11 22 33 44"}, {"00 08"}, 0},
        {"select level 2", [] { return MF_Select2(0, kSerial); }, {"39 | 11 22 33 44"}, {"00"}, 0},
        {"select level 3", [] { return MF_Select3(0, kSerial); }, {"3B | 11 22 33 44"}, {"00"}, 0},
        {"select refuses a missing serial", [] { return MF_Select(0, nullptr); }, {}, {}, -1},
        {"halt", [] { return MF_Halt(0, 0); }, {"33 | 00"}, {"00"}, 0},
        {"reader halt", [] { return MF_ReaderHalt(0, 1); }, {"35 | 01"}, {"00"}, 0},
    });
}

TEST_F(CardTable, MifareKeysAndAuthentication) {
    static const uint8_t key[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    Run({
        {"load key", [] { return MF_LoadKey(0, key); }, {"45 | A0 A1 A2 A3 A4 A5"}, {"00"}, 0},
        {"store key to EEPROM",
         [] { return MF_StoreKeyToEE(0, 0x60, 3, key); },
         {"47 | 60 03 A0 A1 A2 A3 A4 A5"},
         {"00"},
         0},
        {"load key from EEPROM", [] { return MF_LoadKeyFromEE(0, 0x61, 5); }, {"46 | 61 05"}, {"00"}, 0},
        {"auth with a 4-byte serial",
         [] {
             const uint8_t serial[] = {0x11, 0x22, 0x33, 0x44, 0x00};
             return MF_Auth(0, 0x60, serial, 8);
         },
         {"40 | 60 11 22 33 44 08"},
         {"00"},
         0},
        {"auth with a 7-byte serial takes its last four bytes",
         [] {
             const uint8_t serial[] = {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00};
             return MF_Auth(0, 0x61, serial, 4);
         },
         {"40 | 61 33 44 55 66 04"},
         {"00"},
         0},
        {"a zero byte early makes a 7-byte serial a 4-byte one",
         [] {
             const uint8_t serial[] = {0x04, 0x11, 0x00, 0x33, 0x44, 0x55, 0x66, 0x00};
             return MF_Auth(0, 0x60, serial, 4);
         },
         {"40 | 60 04 11 00 33 04"},
         {"00"},
         0},
        {"auth refused above 4096", [] { return MF_Auth(5000, 0x60, kSerial, 4); }, {}, {}, -1},
    });
}

TEST_F(CardTable, MifareBlockReadAndWrite) {
    static const std::string block16 = Filled("5A", 16);
    Run({
        {"read two blocks",
         [] {
             uint8_t data[32] = {};
             const int32_t r = MF_Read(0, 4, 2, data);
             EXPECT_EQ(HexOf(data, 32), Filled("5A", 16) + " " + Filled("A5", 16));
             return r;
         },
         {"41 | 04 02"},
         {"00 " + Filled("5A", 16) + " " + Filled("A5", 16)},
         0},
        {"read count 0 is refused",
         [] {
             uint8_t d[64];
             return MF_Read(0, 4, 0, d);
         },
         {},
         {},
         -1},
        {"read count 5 is refused",
         [] {
             uint8_t d[80];
             return MF_Read(0, 4, 5, d);
         },
         {},
         {},
         -1},
        {"read does not check the address",
         [] {
             uint8_t d[16];
             return MF_Read(5000, 1, 1, d);
         },
         {"41 | 01 01"},
         {"00 " + Filled("00", 16)},
         0},
        {"read copies no more than the blocks asked for",
         [] {
             uint8_t data[20];
             std::memset(data, 0xEE, sizeof data);
             const int32_t r = MF_Read(0, 4, 1, data);
             EXPECT_EQ(HexOf(data + 16, 4), "EE EE EE EE");
             return r;
         },
         {"41 | 04 01"},
         {"00 " + Filled("5A", 20)},
         0},
        {"write one block",
         [] {
             uint8_t data[16];
             std::memset(data, 0x5A, 16);
             return MF_Write(0, 8, 1, data);
         },
         {"42 | 08 01 " + block16},
         {"00"},
         0},
        {"write 15 blocks fits one request",
         [] {
             static uint8_t data[15 * 16] = {};
             return MF_Write(0, 8, 15, data);
         },
         {"42 | 08 0F " + Filled("00", 240)},
         {"00"},
         0},
        {"write count 0 is refused",
         [] {
             uint8_t d[16] = {};
             return MF_Write(0, 8, 0, d);
         },
         {},
         {},
         -1},
        {"write count 16 is refused",
         [] {
             static uint8_t d[256] = {};
             return MF_Write(0, 8, 16, d);
         },
         {},
         {},
         -1},
        {"write refused above 4096",
         [] {
             uint8_t d[16] = {};
             return MF_Write(4097, 8, 1, d);
         },
         {},
         {},
         -1},
        {"transfer", [] { return MF_Transfer(0, 5); }, {"43 | 05"}, {"00"}, 0},
    });
}

TEST_F(CardTable, MifareValueBlocks) {
    Run({
        {"init value lays out the value block",
         [] { return MF_InitValue(0, 5, 100); },
         {std::string("42 | 05 01 ") + kValue100Block5},
         {"00"},
         0},
        {"init a negative value",
         [] { return MF_InitValue(0, 9, -2); },
         {"42 | 09 01 FE FF FF FF 01 00 00 00 FE FF FF FF 09 F6 09 F6"},
         {"00"},
         0},
        {"read value of a well-formed block",
         [] {
             int32_t value = 0;
             const int32_t r = MF_ReadValue(0, 5, &value);
             EXPECT_EQ(value, 100);
             return r;
         },
         {"41 | 05 01"},
         {std::string("00 ") + kValue100Block5},
         0},
        {"the same bytes in block 6 are not its value block",
         [] {
             int32_t value = 7;
             const int32_t r = MF_ReadValue(0, 6, &value);
             EXPECT_EQ(value, 7);
             return r;
         },
         {"41 | 06 01"},
         {std::string("00 ") + kValue100Block5},
         35},
        {"a broken inverse copy",
         [] {
             int32_t v;
             return MF_ReadValue(0, 5, &v);
         },
         {"41 | 05 01"},
         {"00 64 00 00 00 9B FF FF FE 64 00 00 00 05 FA 05 FA"},
         35},
        {"a differing second copy",
         [] {
             int32_t v;
             return MF_ReadValue(0, 5, &v);
         },
         {"41 | 05 01"},
         {"00 64 00 00 00 9B FF FF FF 65 00 00 00 05 FA 05 FA"},
         35},
        {"a broken address inverse",
         [] {
             int32_t v;
             return MF_ReadValue(0, 5, &v);
         },
         {"41 | 05 01"},
         {"00 64 00 00 00 9B FF FF FF 64 00 00 00 05 FA 05 FB"},
         35},
        {"read value passes the reader status on",
         [] {
             int32_t v;
             return MF_ReadValue(0, 5, &v);
         },
         {"41 | 05 01"},
         {"0A"},
         10},
        {"read value checks the address",
         [] {
             int32_t v;
             return MF_ReadValue(4097, 5, &v);
         },
         {},
         {},
         -1},
        {"increment reporting a value succeeds",
         [] { return MF_Increment(0, 5, 100); },
         {"44 | C1 05 64 00 00 00"},
         {"00 C8 00 00 00"},
         0},
        {"a non-zero value wins over the status",
         [] { return MF_Increment(0, 5, 1); },
         {"44 | C1 05 01 00 00 00"},
         {"07 01 00 00 00"},
         0},
        {"status alone is the result", [] { return MF_Increment(0, 5, 1); }, {"44 | C1 05 01 00 00 00"}, {"05"}, 5},
        {"a zero value gives the status",
         [] { return MF_Decrement(0, 5, 0x01020304); },
         {"44 | C0 05 04 03 02 01"},
         {"00 00 00 00 00"},
         0},
        {"restore", [] { return MF_Restore(0, 6); }, {"44 | C2 06 00 00 00 00"}, {"0C"}, 12},
    });
}

TEST_F(CardTable, MifareHighLevelCommands) {
    Run({
        {"request reports a 7-byte serial",
         [] {
             int32_t length = 0;
             uint8_t serial[254] = {};
             const int32_t r = MF_HLRequest(0, 1, &length, serial);
             EXPECT_EQ(length, 7);
             EXPECT_EQ(HexOf(serial, 7), "04 11 22 33 44 55 66");
             return r;
         },
         {"98 | 01"},
         {"00 04 11 22 33 44 55 66"},
         0},
        {"read sends the count before the block",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44}, data[32] = {};
             const int32_t r = MF_HLRead(0, 0x03, 8, 2, serial, data);
             EXPECT_EQ(HexOf(serial, 4), "A1 A2 A3 A4");
             EXPECT_EQ(HexOf(data, 32), Filled("5A", 32));
             return r;
         },
         {"90 | 03 02 08 11 22 33 44"},
         {"00 A1 A2 A3 A4 " + Filled("5A", 32)},
         0},
        {"write",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44}, data[16];
             std::memset(data, 0x77, 16);
             const int32_t r = MF_HLWrite(0, 0x07, 12, 1, serial, data);
             EXPECT_EQ(HexOf(serial, 4), "B1 B2 B3 B4");
             return r;
         },
         {"91 | 07 01 0C 11 22 33 44 " + Filled("77", 16)},
         {"00 B1 B2 B3 B4"},
         0},
        {"write count 0 is refused",
         [] {
             uint8_t s[4] = {}, d[16] = {};
             return MF_HLWrite(0, 0, 4, 0, s, d);
         },
         {},
         {},
         -1},
        {"write count 16 is refused",
         [] {
             uint8_t s[4] = {};
             static uint8_t d[256];
             return MF_HLWrite(0, 0, 4, 16, s, d);
         },
         {},
         {},
         -1},
        {"init value",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44};
             return MF_HLInitVal(0, 0x01, 2, serial, 100);
         },
         {"92 | 01 00 02 11 22 33 44 64 00 00 00"},
         {"00 11 22 33 44"},
         0},
        {"decrement reports the new value",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44};
             int32_t value = 10;
             const int32_t r = MF_HLDec(0, 0x05, 3, serial, &value);
             EXPECT_EQ(value, 90);
             return r;
         },
         {"93 | 05 00 03 11 22 33 44 0A 00 00 00"},
         {"00 11 22 33 44 5A 00 00 00"},
         0},
        {"increment",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44};
             int32_t value = 0x100;
             const int32_t r = MF_HLInc(0, 0x00, 1, serial, &value);
             EXPECT_EQ(value, 0x200);
             return r;
         },
         {"94 | 00 00 01 11 22 33 44 00 01 00 00"},
         {"00 11 22 33 44 00 02 00 00"},
         0},
        {"an error status keeps the caller's serial and value",
         [] {
             uint8_t serial[4] = {0x11, 0x22, 0x33, 0x44};
             int32_t value = 10;
             const int32_t r = MF_HLInc(0, 0x00, 1, serial, &value);
             EXPECT_EQ(HexOf(serial, 4), "11 22 33 44");
             EXPECT_EQ(value, 10);
             return r;
         },
         {"94 | 00 00 01 11 22 33 44 0A 00 00 00"},
         {"01"},
         1},
    });
}
