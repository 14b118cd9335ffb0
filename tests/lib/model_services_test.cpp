// Reader model services: Kite reader key blocks, external data memory, RC500 EEPROM, the fingerprint
// module, and the two command-code exports that touch nothing.
#include "card_table.h"

using cardtest::CardTable;
using cardtest::HexOf;
using cardtest::Row;
using cardtest::Zeros;

namespace {

const uint8_t kBlock[8] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};

// prefix, then the bytes 00 01 .. n-1 as spaced hex.
std::string Counting(int n, const char *prefix = "") {
    std::string s = prefix;
    for (int i = 0; i < n; ++i) {
        if (i != 0)
            s.push_back(' ');
        s.append(qxtest::ToHex({static_cast<uint8_t>(i)}));
    }
    return s;
}

}  // namespace

TEST_F(CardTable, KiteReaderKeys) {
    Run({
        {"set key", [] { return SetKiteReaderKey(0, kBlock); }, {"9A | 10 21 32 43 54 65 76 87"}, {"00"}, 0},
        {"set key 1", [] { return SetKiteReaderKey1(0, kBlock); }, {"9D | 10 21 32 43 54 65 76 87"}, {"00"}, 0},
        {"random block",
         [] {
             uint8_t random[254] = {};
             const int32_t r = GetKiteReaderRandomNUM(0, random);
             EXPECT_EQ(HexOf(random, 9), "01 02 03 04 05 06 07 08 00");
             return r;
         },
         {"9B"},
         {"00 01 02 03 04 05 06 07 08"},
         0},
        {"authentication count",
         [] {
             int32_t result = -1;
             const int32_t r = AuthenticationKiteDESKey(0, kBlock, &result);
             EXPECT_EQ(result, 8);
             return r;
         },
         {"9C | 10 21 32 43 54 65 76 87"},
         {"00 08"},
         0},
        {"reader's encryption of a host block",
         [] {
             uint8_t result[254] = {};
             const int32_t r = GetKiteDesKey(0, kBlock, result);
             EXPECT_EQ(HexOf(result, 8), "F0 E1 D2 C3 B4 A5 96 87");
             return r;
         },
         {"9E | 10 21 32 43 54 65 76 87"},
         {"00 F0 E1 D2 C3 B4 A5 96 87"},
         0},
        {"error count",
         [] {
             uint8_t count = 0;
             const int32_t r = GetKiteAuthTimeCount(0, &count);
             EXPECT_EQ(count, 3);
             return r;
         },
         {"9F"},
         {"00 03"},
         0},
        {"address above 4096", [] { return SetKiteReaderKey(4097, kBlock); }, {}, {}, -1},
    });
}

TEST_F(CardTable, ReaderMemory) {
    Run({
        {"EEPROM read gives only the first byte",
         [] {
             uint8_t value[2] = {0x00, 0xEE};
             const int32_t r = CMD_ReadRC500E2(0, 0x1000, 16, value);
             EXPECT_EQ(HexOf(value, 2), "A0 EE");
             return r;
         },
         {"C6 | 10 00 10"},
         {"00 A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF"},
         0},
        {"EEPROM write", [] { return CMD_WriteRC500E2(0, 0x1000, 1, 0xFF); }, {"C7 | 10 00 01 FF"}, {"00"}, 0},
        {"memory write keeps the value",
         [] {
             uint8_t value = 0x55;
             const int32_t r = ReadWriteXdata(0, 0, 0xBF02, &value);
             EXPECT_EQ(value, 0x55);
             return r;
         },
         {"D3 | 00 BF 02 55"},
         {"00 99"},
         0},
        {"memory read",
         [] {
             uint8_t value = 0;
             const int32_t r = ReadWriteXdata(0, 1, 0x1234, &value);
             EXPECT_EQ(value, 0xA7);
             return r;
         },
         {"D3 | 01 12 34"},
         {"00 A7"},
         0},
        {"memory address keeps its low 16 bits",
         [] {
             uint8_t v = 0;
             return ReadWriteXdata(0, 2, 0x1BF02, &v);
         },
         {"D3 | 02 BF 02"},
         {"00 01"},
         0},
        {"memory read with a reader status",
         [] {
             uint8_t value = 0;
             const int32_t r = ReadWriteXdata(0, 1, 0x0001, &value);
             EXPECT_EQ(value, 0x42);
             return r;
         },
         {"D3 | 01 00 01"},
         {"0E 42"},
         0x0E},
        {"memory access without a value", [] { return ReadWriteXdata(0, 1, 0x1234, nullptr); }, {}, {}, -1},
    });
}

TEST_F(CardTable, FingerprintModule) {
    Run({
        {"data converter sends the first length bytes",
         [] {
             uint8_t data[25], result[254] = {};
             for (int i = 0; i < 25; ++i)
                 data[i] = static_cast<uint8_t>(i);
             const int32_t r = CMD_TFM_DataConverter(0, data, 13, result);
             EXPECT_EQ(HexOf(result, 2), "55 AA");
             return r;
         },
         {Counting(13, "E0 | ")},
         {"00 55 AA"},
         0},
        {"data converter with nothing to send",
         [] {
             uint8_t res[254];
             return CMD_TFM_DataConverter(0, nullptr, 0, res);
         },
         {"E0"},
         {"00"},
         0},
        {"data converter with the longest payload",
         [] {
             static uint8_t data[254] = {};
             uint8_t res[254];
             return CMD_TFM_DataConverter(0, data, 254, res);
         },
         {"E0 | " + Zeros(254)},
         {"00"},
         0},
        {"data converter length 255",
         [] {
             static uint8_t data[255] = {};
             uint8_t res[254];
             return CMD_TFM_DataConverter(0, data, 255, res);
         },
         {},
         {},
         -1},
        {"data converter negative length",
         [] {
             uint8_t data[4] = {}, res[254];
             return CMD_TFM_DataConverter(0, data, -1, res);
         },
         {},
         {},
         -1},
        {"connection",
         [] {
             uint8_t info[254] = {};
             const int32_t r = CMD_TFM_Connection(0, info);
             EXPECT_EQ(HexOf(info, 3), "46 4D 31");
             return r;
         },
         {"E1"},
         {"00 46 4D 31"},
         0},
        {"disconnection", [] { return CMD_TFM_Disconnection(0); }, {"E2"}, {"00"}, 0},
    });
}

TEST(CommandCodes, DoNothingEvenWithNoLinkOpen) {
    CloseComm();
    uint8_t buffer[4] = {1, 2, 3, 4};
    int32_t count = 7;
    EXPECT_EQ(WriteCommandCode(0, buffer, &count), 0);
    EXPECT_EQ(ReadCommandCode(5000, buffer, &count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(HexOf(buffer, 4), "01 02 03 04");
}
