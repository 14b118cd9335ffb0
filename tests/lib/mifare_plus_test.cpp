// MIFARE Plus exports against a scripted reader on a pseudo-terminal: argument checks, request
// layouts and the reply-length rules of each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qxapi.h"
#include "support/pty_reader.h"

using qxtest::Bytes;
using qxtest::Cat;
using qxtest::Hex;
using qxtest::PtyReader;
using qxtest::Seq;
using qxtest::ToHex;

namespace {

class MifarePlus : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
        for (int i = 0; i < 32; ++i)
            key[i] = static_cast<uint8_t>(0xC0 + i);
    }
    void TearDown() override { CloseComm(); }
    // The one request sent, as "code: payload".
    std::string OnlyRequest() {
        const auto req = reader.Requests();
        if (req.size() != 1)
            return "requests: " + std::to_string(req.size());
        return ToHex({req[0].command}) + ": " + ToHex(req[0].payload);
    }

    PtyReader reader{1};
    uint8_t key[32] = {};
};

}  // namespace

TEST_F(MifarePlus, ArgumentErrorsGiveOneAndSendNothing) {
    int32_t value = 1;
    uint8_t count = 0;
    const std::vector<std::pair<const char *, std::function<int32_t()>>> calls = {
        {"address 4097", [] { return MF_Plus_CommitPerso(4097, 0); }},
        {"null perso data", [] { return MF_Plus_WritePerso(0, 0, 0x9000, nullptr); }},
        {"null AES key", [] { return MF_Plus_FirstAuth(0, 0, 0x4000, nullptr); }},
        {"null SL2 output", [&] { return MF_Plus_SL2AESAuth(0, 0x4000, key, key, nullptr); }},
        {"null read output", [&] { return MF_Plus_SL3Read(0, 0, 0, 4, 1, 0, 1, 0, nullptr, &count); }},
        {"value type 8", [&] { return MF_Plus_SL3Value(0, 0, 8, 4, 0, &value); }},
        {"increment without a value", [] { return MF_Plus_SL3Value(0, 0, 2, 4, 0, nullptr); }},
        {"read value without a value", [] { return MF_Plus_SL3Value(0, 0, 1, 4, 0, nullptr); }},
        {"null setting", [] { return MF_Plus_AutoReadSetting(0, nullptr); }},
        {"null setting output", [] { return MF_Plus_GetAutoReadSetting(0, nullptr); }},
    };
    for (const auto &[name, run] : calls)
        EXPECT_EQ(run(), 1) << name;
    EXPECT_EQ(reader.RequestCount(), 0u);
}

TEST_F(MifarePlus, RequestLayouts) {
    const Bytes k16(key, key + 16), k6(key + 16, key + 22);
    int32_t amount = 0x01020304;
    uint8_t out[254], count = 0;
    struct Row {
        const char *name;
        std::function<int32_t()> run;
        std::string request;
    };
    const std::vector<Row> rows = {
        {"perso at 0x9000: block number low byte first", [&] { return MF_Plus_WritePerso(0, 3, 0x9000, key); },
         "50: " + ToHex(Cat(Hex("03 00 90"), k16))},
        {"SL1 authentication", [&] { return MF_Plus_SL1AESAuth(0, key); }, "52: " + ToHex(k16)},
        {"SL2 authentication: 24 bytes", [&] { return MF_Plus_SL2AESAuth(0, 0x4001, key, key + 16, out); },
         "53: " + ToHex(Cat(Cat(Hex("01 40"), k16), k6))},
        {"follow authentication: 20 bytes", [&] { return MF_Plus_FollowAuth(0, 1, 1, 0x4003, key); },
         "55: " + ToHex(Cat(Hex("01 01 03 40"), k16))},
        {"SL3 read: 8 bytes", [&] { return MF_Plus_SL3Read(0, 2, 1, 0x0102, 3, 1, 0, 1, out, &count); },
         "57: 02 01 02 01 03 01 00 01"},
        {"SL3 write: one block whatever the number", [&] { return MF_Plus_SL3Write(0, 2, 0, 0x0010, 1, 0, key); },
         "58: " + ToHex(Cat(Hex("02 00 10 00 01 00"), k16))},
        {"transfer without a value: 5 bytes", [] { return MF_Plus_SL3Value(0, 1, 4, 0x0005, 1, nullptr); },
         "59: 01 05 00 04 01"},
        {"decrement carries the amount: 9 bytes", [&] { return MF_Plus_SL3Value(0, 1, 3, 0x0005, 0, &amount); },
         "59: 01 05 00 03 00 04 03 02 01"},
        {"read value carries no amount", [&] { return MF_Plus_SL3Value(0, 1, 1, 0x0005, 0, &amount); },
         "59: 01 05 00 01 00"},
        {"auto-read setting: 19 bytes", [&] { return MF_Plus_AutoReadSetting(4096, key); },
         "5A: " + ToHex(Bytes(key, key + 19))},
    };
    for (const Row &row : rows) {
        reader.ClearRequests();
        reader.ReplyWith({Hex("00 64 00 00 00")});  // fits the value read, refused by the others
        row.run();
        EXPECT_EQ(OnlyRequest(), row.request) << row.name;
    }
}

TEST_F(MifarePlus, ValueOperationReplies) {
    struct Row {
        uint8_t operation;
        Bytes reply;
        int32_t result;
        int32_t value;  // after the call, starting from 7
    };
    const std::vector<Row> rows = {
        {1, Hex("00 64 00 00 00"), 0, 100},
        {1, Hex("00"), 8, 7},
        {1, Hex("00 01 02"), 8, 7},
        {2, Hex("00"), 0, 7},
        {2, Hex("CA"), 0xCA, 7},
        {2, Hex("00 64 00 00 00"), 8, 7},
        {4, Hex("00 00"), 8, 7},
        {6, Hex("00"), 0, 7},
    };
    for (const Row &row : rows) {
        reader.ReplyWith({row.reply});
        int32_t value = 7;
        EXPECT_EQ(MF_Plus_SL3Value(0, 0, row.operation, 4, 0, &value), row.result)
            << int(row.operation) << " " << ToHex(row.reply);
        EXPECT_EQ(value, row.value) << int(row.operation) << " " << ToHex(row.reply);
    }
}

TEST_F(MifarePlus, ReplyLengths) {
    uint8_t out[256], count = 0;
    reader.ReplyWith({Hex("00"), Cat({0x00}, Seq(32, 1)), Cat({0x00}, Seq(18)), Cat({0x00}, Seq(19, 1)),
                      Hex("00 01 02 03 04 05 06"), Hex("00 01 02 03 04 05"), Hex("00 00"), Hex("AF")});

    EXPECT_EQ(MF_Plus_SL3Read(0, 0, 0, 4, 2, 0, 1, 0, out, &count), 8) << "status alone";
    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_EQ(MF_Plus_SL3Read(0, 0, 0, 4, 2, 0, 1, 0, out, &count), 0);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(out[31], 32);
    EXPECT_EQ(out[32], 0xEE);

    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_EQ(MF_Plus_GetAutoReadSetting(0, out), 8) << "18 setting bytes";
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(MF_Plus_GetAutoReadSetting(0, out), 0);
    EXPECT_EQ(ToHex(Bytes(out, out + 20)), ToHex(Cat(Seq(19, 1), {0xEE})));

    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_EQ(MF_Plus_SL2AESAuth(0, 0x4000, key, key, out), 0);
    EXPECT_EQ(ToHex(Bytes(out, out + 7)), "01 02 03 04 05 06 EE");
    EXPECT_EQ(MF_Plus_SL2AESAuth(0, 0x4000, key, key, out), 8);

    EXPECT_EQ(MF_Plus_FirstAuth(0, 0, 0x4000, key), 8) << "status-only command, 2-byte reply";
    EXPECT_EQ(MF_Plus_SL3ResetAuth(0, 0), 0xAF);
}
