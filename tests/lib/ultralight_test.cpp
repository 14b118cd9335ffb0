// The transparent card exchange and what is built on it: generic card frames, MIFARE Ultralight
// anticollision, select, read and write-with-read-back, and SHC1102 cards.
#include <cstring>

#include "card_table.h"

using cardtest::CardTable;
using cardtest::HexOf;
using cardtest::Row;
using cardtest::Zeros;

namespace {

const uint8_t kSerial[4] = {0x04, 0x11, 0x22, 0x33};
const uint8_t kPage[4] = {0xDE, 0xAD, 0xBE, 0xEF};
const char *const kTwelveZeros = "00 00 00 00 00 00 00 00 00 00 00 00";

}  // namespace

TEST_F(CardTable, TransparentExchange) {
    Run({
        {"generic frame with CRC",
         [] {
             uint8_t buffer[254] = {0x30, 0x04};
             uint8_t length = 2;
             const int32_t r = SLE_Generic(0, 1, &length, buffer);
             EXPECT_EQ(length, 4);
             EXPECT_EQ(HexOf(buffer, 4), "01 02 03 04");
             return r;
         },
         {"34 | 01 30 04"},
         {"00 01 02 03 04"},
         0},
        {"timed generic frame sends the timeout byte",
         [] {
             uint8_t buffer[254] = {0x26};
             uint8_t length = 1;
             const int32_t r = SLE_GenericEx(0, 0, 0x64, &length, buffer);
             EXPECT_EQ(length, 2);
             EXPECT_EQ(HexOf(buffer, 2), "44 00");
             return r;
         },
         {"3C | 00 64 26"},
         {"00 44 00"},
         0},
        {"reader status comes back with the answer",
         [] {
             uint8_t buffer[254] = {0x30, 0x04};
             uint8_t length = 2;
             return SLE_Generic(0, 1, &length, buffer);
         },
         {"34 | 01 30 04"},
         {"11"},
         0x11},
        {"a failed exchange keeps the length and clears the request bytes",
         [] {
             uint8_t buffer[254] = {0x30, 0x04, 0x77};
             uint8_t length = 2;
             const int32_t r = SLE_Generic(0, 1, &length, buffer);
             EXPECT_EQ(length, 2);
             EXPECT_EQ(HexOf(buffer, 3), "00 00 77");
             return r;
         },
         {"34 | 01 30 04"},
         {""},
         4},
        {"253 bytes still fit one request",
         [] {
             static uint8_t buffer[254] = {};
             uint8_t length = 253;
             return SLE_Generic(0, 1, &length, buffer);
         },
         {"34 | 01" + Zeros(253)},
         {"00"},
         0},
        {"a frame that cannot be framed is refused",
         [] {
             static uint8_t buffer[254] = {};
             uint8_t length = 253;
             return SLE_GenericEx(0, 1, 0, &length, buffer);
         },
         {},
         {},
         -1},
        {"address above 4096",
         [] {
             uint8_t b[254] = {}, n = 1;
             return SLE_Generic(4097, 0, &n, b);
         },
         {},
         {},
         -1},
        {"no length",
         [] {
             uint8_t b[254] = {};
             return SLE_Generic(0, 0, nullptr, b);
         },
         {},
         {},
         -1},
    });
}

TEST_F(CardTable, UltralightAnticollisionAndSelect) {
    Run({
        {"level 1 anticollision",
         [] {
             uint8_t serial[4] = {}, check = 0;
             const int32_t r = MF_UL_AnticollL1(0, serial, &check);
             EXPECT_EQ(HexOf(serial, 4), "88 04 11 22");
             EXPECT_EQ(check, 0xBF);
             return r;
         },
         {"34 | 00 93 20"},
         {"00 88 04 11 22 BF"},
         0},
        {"level 2 anticollision",
         [] {
             uint8_t s[4], c;
             return MF_UL_AnticollL2(0, s, &c);
         },
         {"34 | 00 95 20"},
         {"00 33 44 55 66 00"},
         0},
        {"no check byte",
         [] {
             uint8_t s[4], c;
             return MF_UL_AnticollL1(0, s, &c);
         },
         {"34 | 00 93 20"},
         {"00 88 04 11 22"},
         8},
        {"card error passes through",
         [] {
             uint8_t s[4], c;
             return MF_UL_AnticollL1(0, s, &c);
         },
         {"34 | 00 93 20"},
         {"11"},
         0x11},
        {"anticollision address above 4096 gives 1",
         [] {
             uint8_t s[4], c;
             return MF_UL_AnticollL1(5000, s, &c);
         },
         {},
         {},
         1},
        {"level 1 select",
         [] { return MF_UL_SelectL1(0, kSerial, 0x26); },
         {"34 | 01 93 70 04 11 22 33 26"},
         {"00 04"},
         0},
        {"level 1 refuses an unknown SAK",
         [] { return MF_UL_SelectL1(0, kSerial, 0x26); },
         {"34 | 01 93 70 04 11 22 33 26"},
         {"00 09"},
         8},
        {"select answer longer than the SAK",
         [] { return MF_UL_SelectL1(0, kSerial, 0x26); },
         {"34 | 01 93 70 04 11 22 33 26"},
         {"00 04 00"},
         8},
        {"level 2 select",
         [] { return MF_UL_SelectL2(0, kSerial, 0x00); },
         {"34 | 01 95 70 04 11 22 33 00"},
         {"00 20"},
         0},
        {"level 2 refuses 0x09",
         [] { return MF_UL_SelectL2(0, kSerial, 0x00); },
         {"34 | 01 95 70 04 11 22 33 00"},
         {"00 09"},
         8},
        {"level 2 refuses a level-1 SAK",
         [] { return MF_UL_SelectL2(0, kSerial, 0x00); },
         {"34 | 01 95 70 04 11 22 33 00"},
         {"00 24"},
         8},
        {"select address above 4096 gives 1", [] { return MF_UL_SelectL2(4097, kSerial, 0); }, {}, {}, 1},
    });
}

TEST_F(CardTable, UltralightReadAndWrite) {
    static const std::string pageAndRest = "DE AD BE EF " + std::string(kTwelveZeros);
    Run({
        {"read four pages",
         [] {
             uint8_t data[16] = {};
             const int32_t r = MF_UL_Read(0, 4, data);
             EXPECT_EQ(HexOf(data, 4), "DE AD BE EF");
             return r;
         },
         {"34 | 01 30 04"},
         {"00 " + pageAndRest},
         0},
        {"read answer that is not 16 bytes",
         [] {
             uint8_t d[16];
             return MF_UL_Read(0, 4, d);
         },
         {"34 | 01 30 04"},
         {"00 DE AD BE EF"},
         -1},
        {"read address above 4096",
         [] {
             uint8_t d[16];
             return MF_UL_Read(5000, 4, d);
         },
         {},
         {},
         -1},
        {"write page 4 is read back",
         [] { return MF_UL_Write(0, 4, kPage); },
         {"34 | 01 A2 04 DE AD BE EF", "34 | 01 30 04"},
         {"00", "00 " + pageAndRest},
         0},
        {"page 4 must read back every byte",
         [] { return MF_UL_Write(0, 4, kPage); },
         {"34 | 01 A2 04 DE AD BE EF", "34 | 01 30 04"},
         {"00", "00 DE AD BE EE " + std::string(kTwelveZeros)},
         -1},
        {"the write answer is not what decides",
         [] { return MF_UL_Write(0, 15, kPage); },
         {"34 | 01 A2 0F DE AD BE EF", "34 | 01 30 0F"},
         {"01", "00 " + pageAndRest},
         0},
        {"a short read-back fails the write",
         [] { return MF_UL_Write(0, 4, kPage); },
         {"34 | 01 A2 04 DE AD BE EF", "34 | 01 30 04"},
         {"00", "00 DE AD BE EF"},
         -1},
        {"lock page: written lock bits set, serial bytes ignored",
         [] {
             const uint8_t lock[4] = {0x00, 0x00, 0x0C, 0x01};
             return MF_UL_Write(0, 2, lock);
         },
         {"34 | 01 A2 02 00 00 0C 01", "34 | 01 30 02"},
         {"00", "00 99 48 0F 81 " + std::string(kTwelveZeros)},
         0},
        {"lock page: a written lock bit not set",
         [] {
             const uint8_t lock[4] = {0x00, 0x00, 0x0C, 0x01};
             return MF_UL_Write(0, 2, lock);
         },
         {"34 | 01 A2 02 00 00 0C 01", "34 | 01 30 02"},
         {"00", "00 99 48 08 01 " + std::string(kTwelveZeros)},
         -1},
        {"page 1 is refused", [] { return MF_UL_Write(0, 1, kPage); }, {}, {}, -1},
        {"page 16 is refused", [] { return MF_UL_Write(0, 16, kPage); }, {}, {}, -1},
        {"a negative page is refused", [] { return MF_UL_Write(0, -254, kPage); }, {}, {}, -1},
    });
}

TEST_F(CardTable, Shc1102) {
    static const uint8_t key[4] = {0x01, 0x02, 0x03, 0x04};
    Run({
        {"auth acknowledged", [] { return SHC1102_Auth(0, key); }, {"34 | 01 80 08 01 02 03 04"}, {"00 0A"}, 0},
        {"auth answered otherwise", [] { return SHC1102_Auth(0, key); }, {"34 | 01 80 08 01 02 03 04"}, {"00 0B"}, 22},
        {"auth acknowledge with more bytes",
         [] { return SHC1102_Auth(0, key); },
         {"34 | 01 80 08 01 02 03 04"},
         {"00 0A 00"},
         22},
        {"reader status passes through", [] { return SHC1102_Auth(0, key); }, {"34 | 01 80 08 01 02 03 04"}, {"01"}, 1},
        {"read a page",
         [] {
             uint8_t data[4] = {};
             const int32_t r = SHC1102_Read(0, 5, data);
             EXPECT_EQ(HexOf(data, 4), "11 22 33 44");
             return r;
         },
         {"34 | 01 30 05"},
         {"00 11 22 33 44"},
         0},
        {"read answer of the wrong length",
         [] {
             uint8_t data[4] = {9, 9, 9, 9};
             const int32_t r = SHC1102_Read(0, 5, data);
             EXPECT_EQ(HexOf(data, 4), "09 09 09 09");
             return r;
         },
         {"34 | 01 30 05"},
         {"00 11 22"},
         22},
        {"write sends the command, then the data",
         [] { return SHC1102_Write(0, 5, kPage); },
         {"34 | 01 A0 05", "34 | 01 DE AD BE EF"},
         {"00 0A", "00 0A"},
         0},
        {"write whose command is not acknowledged sends no data",
         [] { return SHC1102_Write(0, 5, kPage); },
         {"34 | 01 A0 05"},
         {"00 05"},
         22},
        {"write whose data is not acknowledged",
         [] { return SHC1102_Write(0, 5, kPage); },
         {"34 | 01 A0 05", "34 | 01 DE AD BE EF"},
         {"00 0A", "00 00"},
         22},
        {"halt", [] { return SHC1102_Halt(0); }, {"34 | 01 50 00"}, {"00 0A"}, 0},
        {"address above 4096", [] { return SHC1102_Halt(5000); }, {}, {}, -1},
    });
}
