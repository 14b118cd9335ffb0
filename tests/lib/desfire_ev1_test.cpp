// DESFire EV1 exports against a scripted reader on a pseudo-terminal: argument checks, request
// layouts, reply-length rules, multi-part reads, the high-level write and the computed timeouts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"

using qxtest::Bytes;
using qxtest::Cat;
using qxtest::Hex;
using qxtest::PtyReader;
using qxtest::Seq;
using qxtest::ToHex;

namespace {

// One part of a multi-part read reply: status 00, the continuation marker, the part's bytes.
Bytes Part(uint8_t marker, const Bytes &bytes) {
    return Cat({0x00, marker}, bytes);
}

class Desfire : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
        qx::DefaultReader().SetExecuteObserver([this](uint8_t command, uint16_t timeoutMs) {
            std::lock_guard<std::mutex> g(mu);
            timeouts.emplace_back(command, timeoutMs);
        });
    }
    void TearDown() override {
        qx::DefaultReader().SetExecuteObserver({});
        CloseComm();
    }
    std::vector<std::pair<uint8_t, uint16_t>> Timeouts() {
        std::lock_guard<std::mutex> g(mu);
        return timeouts;
    }
    void ClearTimeouts() {
        std::lock_guard<std::mutex> g(mu);
        timeouts.clear();
    }
    // Answers every request with the header byte of another request (frame error 5, without waiting).
    void ReplyWithBadFrames() {
        reader.SetScript([](const qxtest::Request &r) {
            return PtyReader::Answer{qxtest::ReplyFrame(r.header ^ 0x10, r.address, {0x00}), 0};
        });
    }

    PtyReader reader{1};
    std::mutex mu;
    std::vector<std::pair<uint8_t, uint16_t>> timeouts;
    uint8_t key[24] = {};
    uint8_t out[8192] = {};
    int32_t count = -7;
};

struct Call {
    const char *name;
    std::function<int32_t()> run;
};

}  // namespace

TEST_F(Desfire, ArgumentErrorsGiveOneAndSendNothing) {
    uint8_t b = 0;
    uint32_t aids[64];
    const Bytes big(252, 0x11);
    const std::vector<Call> calls = {
        {"address 4097", [&] { return MF_DFEV1_SelectApplication(4097, 0, 1); }},
        {"address 4097, address-only checks", [&] { return MF_DFEV1_ChangeKeySettings(4097, 0, 0x0F); }},
        {"CID 14", [&] { return MF_DFEV1_GetKeyVersion(0, 14, 0, &b); }},
        {"file 32", [&] { return MF_DFEV1_DeleteFile(0, 0, 32); }},
        {"communication 4", [&] { return MF_DFEV1_ReadData(0, 0, 1, 4, 0, 0, out, &count); }},
        {"crypto 3", [&] { return MF_DFEV1_Authenticate(0, 0, 3, 0, key); }},
        {"null authentication key", [&] { return MF_DFEV1_Authenticate(0, 0, 2, 0, nullptr); }},
        {"null key", [&] { return MF_DFEV1_ChangeKey(0, 0, 0, 0, 0, key, nullptr); }},
        {"AID 0 created", [&] { return MF_DFEV1_CreateApplication(0, 0, 0, 0x0F, 1, 0); }},
        {"null AID count", [&] { return MF_DFEV1_GetApplicationIDs(0, 0, aids, nullptr); }},
        {"null version output", [&] { return MF_DFEV1_GetVersion(0, 0, nullptr, &count); }},
        {"null value output", [&] { return MF_DFEV1_GetValue(0, 0, 1, 0, nullptr); }},
        {"record write to file 0", [&] { return MF_DFEV1_WriteRecord(0, 0, 0, 0, 0, 4, key); }},
        {"write of 246 bytes", [&] { return MF_DFEV1_WriteData(0, 0, 1, 0, 0, 246, big.data()); }},
        {"record write of 246 bytes", [&] { return MF_DFEV1_WriteRecord(0, 0, 1, 0, 0, 246, big.data()); }},
        {"configuration of 252 bytes", [&] { return MF_DFEV1_SetConfiguration(0, 0, 0, big.data(), 252); }},
        {"configuration option 3", [&] { return MF_DFEV1_SetConfiguration(0, 0, 3, big.data(), 1); }},
        {"key index 14", [&] { return MF_DFEV1_KeySetting(0, 14, 0, key); }},
        {"high-level file type 5", [&] { return MF_DFEV1HL_Read(0, 0, 1, 0, 1, 5, 0, 0, 8, 0, out, &count); }},
        {"high-level write to AID 0", [&] { return MF_DFEV1HL_Write(0, 0, 0, 0, 1, 0, 0, 0, 4, key); }},
        {"high-level credit of 0", [&] { return MF_DFEV1HL_Credit(0, 0, 1, 0, 1, 0, 0, 0); }},
        {"high-level value, null output", [&] { return MF_DFEV1HL_GetValue(0, 0, 1, 0, 1, 0, nullptr); }},
        {"stored key, null key", [&] { return MF_DF_SaveDESFire4Key(0, 0, 0, nullptr); }},
    };
    for (const Call &c : calls)
        EXPECT_EQ(c.run(), 1) << c.name;
    EXPECT_EQ(reader.RequestCount(), 0u);
}

TEST_F(Desfire, ZeroLengthWritesGiveEightAndSendNothing) {
    EXPECT_EQ(MF_DFEV1_WriteData(0, 0, 1, 0, 0, 0, key), 8);
    EXPECT_EQ(MF_DFEV1_WriteRecord(0, 0, 1, 0, 0, 0, key), 8);
    EXPECT_EQ(MF_DFEV1HL_Write(0, 0, 1, 0, 1, 0, 0, 0, 0, key), 8);
    EXPECT_EQ(reader.RequestCount(), 0u);
}

// Boundary values that must reach the reader, with the request each one makes.
TEST_F(Desfire, RequestLayouts) {
    for (int i = 0; i < 24; ++i)
        key[i] = static_cast<uint8_t>(0xA0 + i);
    const Bytes k16 = Bytes(key, key + 16), k24 = Bytes(key, key + 24);
    const Bytes d245 = Seq(245), d251 = Seq(251);
    struct Row {
        const char *name;
        std::function<int32_t()> run;
        uint8_t code;
        Bytes payload;
    };
    const std::vector<Row> rows = {
        {"address 4096 passes", [] { return MF_DFEV1_SelectApplication(4096, 13, 0x123456); }, 0xAB,
         Hex("0D 56 34 12")},
        {"3K3DES key: 24 bytes", [&] { return MF_DFEV1_Authenticate(0, 1, 1, 3, key); }, 0xA3,
         Cat(Hex("01 01 03"), k24)},
        {"DES key: 16 bytes", [&] { return MF_DFEV1_Authenticate(0, 1, 0, 3, key); }, 0xA3, Cat(Hex("01 00 03"), k16)},
        {"change key: 52 bytes", [&] { return MF_DFEV1_ChangeKey(0, 2, 1, 2, 9, key, key); }, 0xA6,
         Cat(Cat(Hex("02 01 02 09"), k24), k24)},
        {"create application", [] { return MF_DFEV1_CreateApplication(0, 0, 0xABCDEF, 0x0F, 3, 2); }, 0xA8,
         Hex("00 EF CD AB 0F 03 02")},
        {"value file: 18 bytes", [] { return MF_DFEV1_CreateValueFile(0, 0, 5, 3, 0x1234, -1, 1000, 0x01020304, 1); },
         0xB5, Hex("00 05 03 34 12 FF FF FF FF E8 03 00 00 04 03 02 01 01")},
        {"record file", [] { return MF_DFEV1_CreateRecordFile(0, 0, 6, 3, 0, 0xEEEE, 0x10, 0x20304); }, 0xB6,
         Hex("00 06 03 00 EE EE 10 00 00 04 03 02")},
        {"write to file 0 is sent, 245 bytes fit",
         [&] { return MF_DFEV1_WriteData(0, 0, 0, 1, 0x10203, 245, d245.data()); }, 0xB9,
         Cat(Hex("00 00 01 03 02 01 F5 00 00"), d245)},
        {"configuration of 251 bytes fits", [&] { return MF_DFEV1_SetConfiguration(0, 0, 2, d251.data(), 251); }, 0xB0,
         Cat(Hex("00 02 FB"), d251)},
        {"record read: file number not tested", [&] { return MF_DFEV1_ReadRecord(0, 0, 40, 0, 1, 2, 3, out, &count); },
         0xBF, Hex("00 28 00 01 00 00 02 00 00 03 00 00")},
        {"debit", [] { return MF_DFEV1_Debit(0, 0, 1, 0, -2); }, 0xBD, Hex("00 01 00 FE FF FF FF")},
        {"stored key", [&] { return MF_DFEV1_KeySetting(0, 13, 1, key); }, 0xC3, Cat(Hex("0D 01"), k24)},
        {"stored file setting: 16 bytes",
         [] { return MF_DFEV1_FileSetting(0, 0x010203, 1, 2, 3, 1, 0x10, 0x20, 0x30); }, 0xC4,
         Hex("03 02 01 01 02 03 01 10 00 00 20 00 00 30 00 00")},
        {"high-level credit: 12 bytes", [] { return MF_DFEV1HL_Credit(0, 1, 0x0A0B0C, 2, 3, 1, 100, 1); }, 0xC9,
         Hex("01 0C 0B 0A 02 03 01 64 00 00 00 01")},
        {"older key setting: index, key, key number", [&] { return MF_DF_SaveDESFire4Key(0, 4, 5, key); }, 0x86,
         Cat(Cat(Hex("04"), k16), Hex("05"))},
        {"older read parameters: 9 bytes",
         [] { return MF_DF_SaveDESFire4ParameterForRead(0, 0x112233, 7, 0x000102, 32, 3); }, 0x87,
         Hex("33 22 11 07 02 01 00 20 03")},
    };
    for (const Row &row : rows) {
        reader.ClearRequests();
        EXPECT_EQ(row.run(), 0) << row.name;
        const auto req = reader.Requests();
        ASSERT_EQ(req.size(), 1u) << row.name;
        EXPECT_EQ(req[0].command, row.code) << row.name;
        EXPECT_EQ(ToHex(req[0].payload), ToHex(row.payload)) << row.name;
    }
}

TEST_F(Desfire, StatusOnlyCommandsNeedExactlyTheStatusByte) {
    reader.ReplyWith({Hex("00 11"), Hex("AE"), Hex("00 00 00")});
    EXPECT_EQ(MF_DFEV1_SelectApplication(0, 0, 1), 8);
    EXPECT_EQ(MF_DFEV1_FormatPICC(0, 0), 0xAE);
    EXPECT_EQ(MF_DFEV1_WriteData(0, 0, 1, 0, 0, 4, key), 8);
}

TEST_F(Desfire, FrameErrorsPassUnchangedExceptForTheDirectoryQueries) {
    ReplyWithBadFrames();
    uint32_t aids[64];
    uint8_t settings[254];
    EXPECT_EQ(MF_DFEV1_SelectApplication(0, 0, 1), 5);
    EXPECT_EQ(MF_DFEV1_GetApplicationIDs(0, 0, aids, &count), 8);
    EXPECT_EQ(MF_DFEV1_GetFileIDs(0, 0, out, &count), 8);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(MF_DFEV1_GetFileSettings(0, 0, 1, settings), 8);
}

TEST_F(Desfire, ApplicationIdsReadOnlyTheEntriesCarried) {
    Bytes full = {0x00, 0xC8};  // announces 200, carries 84, the output holds 64
    for (int i = 0; i < 84; ++i)
        full = Cat(full, {static_cast<uint8_t>(i + 1), 0x00, 0x10});
    reader.ReplyWith({Hex("00 02 01 00 00 02 00 00"), Hex("00 05 01 00 00 02 00 00 03"), full, Hex("00")});
    uint32_t aids[65] = {};
    aids[64] = 0xDEADBEEF;

    EXPECT_EQ(MF_DFEV1_GetApplicationIDs(0, 0, aids, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(aids[0], 1u);
    EXPECT_EQ(aids[1], 2u);

    EXPECT_EQ(MF_DFEV1_GetApplicationIDs(0, 0, aids, &count), 0);
    EXPECT_EQ(count, 2) << "a partial third entry is not read";

    EXPECT_EQ(MF_DFEV1_GetApplicationIDs(0, 0, aids, &count), 0);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(aids[63], 0x100040u);
    EXPECT_EQ(aids[64], 0xDEADBEEFu);

    EXPECT_EQ(MF_DFEV1_GetApplicationIDs(0, 0, aids, &count), 8) << "status alone";
}

TEST_F(Desfire, FileIdsReadOnlyTheEntriesCarried) {
    reader.ReplyWith({Hex("00 03 01 02 1F"), Hex("00 09 04 05"), Cat({0x00, 0x28}, Seq(40))});
    uint8_t ids[33] = {};
    ids[32] = 0xEE;
    EXPECT_EQ(MF_DFEV1_GetFileIDs(0, 0, ids, &count), 0);
    EXPECT_EQ(ToHex(Bytes(ids, ids + count)), "01 02 1F");
    EXPECT_EQ(MF_DFEV1_GetFileIDs(0, 0, ids, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(MF_DFEV1_GetFileIDs(0, 0, ids, &count), 0);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(ids[32], 0xEE);
}

TEST_F(Desfire, FixedLengthReplies) {
    uint8_t a = 0, b = 0, c = 0;
    int32_t value = 0x5A5A;
    reader.ReplyWith({Cat({0x00}, Seq(28, 1)), Cat({0x00}, Seq(27, 1)), Hex("00 0F 0E 02"), Hex("00 0F 0E"),
                      Hex("00 00 10 02"), Hex("00 9C FF FF FF"), Hex("A0"), Hex("00 01 02"), Cat({0x00}, Seq(7, 1)),
                      Hex("00 01 02 03 04 05 06")});
    EXPECT_EQ(MF_DFEV1_GetVersion(0, 0, out, &count), 0);
    EXPECT_EQ(count, 28);
    EXPECT_EQ(out[27], 28);
    EXPECT_EQ(MF_DFEV1_GetVersion(0, 0, out, &count), 8);

    EXPECT_EQ(MF_DFEV1_GetKeySettings(0, 0, &a, &b, &c), 0);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0x0F, 0x0E, 0x02}));
    EXPECT_EQ(MF_DFEV1_GetKeySettings(0, 0, &a, &b, &c), 8);

    int32_t freeBytes = -1;
    EXPECT_EQ(MF_DFEV1_GetFreeMem(0, 0, &freeBytes), 0);
    EXPECT_EQ(freeBytes, 0x021000);

    EXPECT_EQ(MF_DFEV1_GetValue(0, 0, 1, 0, &value), 0);
    EXPECT_EQ(value, -100);
    value = 0x5A5A;
    EXPECT_EQ(MF_DFEV1_GetValue(0, 0, 1, 0, &value), 0xA0);
    EXPECT_EQ(value, 0x5A5A) << "a status-only reply leaves the value";
    EXPECT_EQ(MF_DFEV1_GetValue(0, 0, 1, 0, &value), 8);
    EXPECT_EQ(value, 0x5A5A);

    EXPECT_EQ(MF_DFEV1_GetCardUID(0, 0, out, &count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(MF_DFEV1_GetCardUID(0, 0, out, &count), 8);
    EXPECT_EQ(count, 0);
}

TEST_F(Desfire, ReadDataGathersPartsWithContinuationRequests) {
    reader.ReplyWith({Part(1, Seq(59, 0)), Part(1, Seq(59, 59)), Part(0, Seq(10, 118))});
    EXPECT_EQ(MF_DFEV1_ReadData(0, 0, 1, 0, 0, 128, out, &count), 0);
    EXPECT_EQ(count, 128);
    EXPECT_EQ(Bytes(out, out + 128), Seq(128));
    const auto req = reader.Requests();
    ASSERT_EQ(req.size(), 3u);
    EXPECT_EQ(req[0].command, 0xB8);
    EXPECT_EQ(ToHex(req[0].payload), "00 01 00 00 00 00 80 00 00");
    for (int i : {1, 2}) {
        EXPECT_EQ(req[i].command, 0xCF);
        EXPECT_TRUE(req[i].payload.empty());
    }
}

TEST_F(Desfire, MultiPartReadEndings) {
    struct Row {
        const char *name;
        bool highLevel;
        std::vector<Bytes> replies;
        int32_t result;
        int32_t count;
        size_t requests;
    };
    const std::vector<Row> rows = {
        {"card read: any non-zero marker continues", false, {Part(7, Seq(4)), Part(0, Seq(2))}, 0, 6, 2},
        {"card read: status alone ends with count 0", false, {Part(1, Seq(4)), Hex("00")}, 0, 0, 2},
        {"card read: error status keeps the bytes gathered", false, {Part(1, Seq(4)), Hex("AE 00")}, 0xAE, 4, 2},
        {"card read: error status alone", false, {Hex("9D")}, 0x9D, 0, 1},
        {"high-level: FF continues", true, {Part(0xFF, Seq(16)), Part(0, Seq(8))}, 0, 24, 2},
        {"high-level: marker 1 ends with 8 and count 0", true, {Part(0xFF, Seq(16)), Part(1, Seq(8))}, 8, 0, 2},
        {"high-level: status alone gives 8", true, {Hex("00")}, 8, 0, 1},
        {"high-level: error status", true, {Hex("AE 00")}, 0xAE, 0, 1},
    };
    for (const Row &row : rows) {
        reader.ClearRequests();
        reader.ReplyWith(row.replies);
        count = -7;
        const int32_t r = row.highLevel ? MF_DFEV1HL_Read(0, 0, 1, 0, 1, 0, 0, 0, 32, 0, out, &count)
                                        : MF_DFEV1_ReadData(0, 0, 1, 0, 0, 32, out, &count);
        EXPECT_EQ(r, row.result) << row.name;
        EXPECT_EQ(count, row.count) << row.name;
        EXPECT_EQ(reader.RequestCount(), row.requests) << row.name;
    }
}

// A reader with 40 parts of 250 bytes (10000 bytes): the read ends at the 8192 bytes the output holds.
TEST_F(Desfire, MultiPartReadStopsAtItsCapacity) {
    for (const bool highLevel : {false, true}) {
        reader.ClearRequests();
        const uint8_t marker = highLevel ? 0xFF : 0x01;
        auto sent = std::make_shared<int>(0);
        reader.SetScript([marker, sent](const qxtest::Request &r) {
            const bool last = ++*sent == 40;
            return PtyReader::Answer{qxtest::ReplyTo(r, Part(last ? 0 : marker, Bytes(250, 0x77))), 0};
        });
        std::vector<uint8_t> buffer(8192 + 16, 0xEE);
        const int32_t r = highLevel ? MF_DFEV1HL_Read(0, 0, 1, 0, 1, 0, 0, 0, 0, 0, buffer.data(), &count)
                                    : MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 0, 0, buffer.data(), &count);
        EXPECT_EQ(r, 8) << highLevel;
        EXPECT_EQ(count, 8192) << highLevel;
        EXPECT_EQ(buffer[8191], 0x77) << highLevel;
        EXPECT_EQ(buffer[8192], 0xEE) << "nothing written past the output";
        EXPECT_EQ(reader.RequestCount(), 33u) << "32 whole parts and one that no longer fits";
    }
}

TEST_F(Desfire, ComputedTimeouts) {
    struct Row {
        const char *name;
        std::function<int32_t()> run;
        uint8_t code;
        uint16_t timeoutMs;
    };
    const std::vector<Row> rows = {
        {"record read 8 x 16", [&] { return MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 8, 16, out, &count); }, 0xBF, 8000},
        {"record read, all records", [&] { return MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 0, 16, out, &count); }, 0xBF,
         40000},
        {"record read 1 x 10", [&] { return MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 1, 10, out, &count); }, 0xBF, 0},
        {"record read 70 x 16, kept to 16 bits",
         [&] { return MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 70, 16, out, &count); }, 0xBF, 70000 & 0xFFFF},
        {"data read", [&] { return MF_DFEV1_ReadData(0, 0, 1, 0, 0, 4096, out, &count); }, 0xB8, 100},
        {"high-level read of 8 bytes", [&] { return MF_DFEV1HL_Read(0, 0, 1, 0, 1, 0, 0, 0, 8, 0, out, &count); }, 0xC5,
         1000},
        {"high-level read of 64 bytes", [&] { return MF_DFEV1HL_Read(0, 0, 1, 0, 1, 1, 0, 0, 64, 0, out, &count); },
         0xC5, 4000},
        {"high-level read of 4 records x 32",
         [&] { return MF_DFEV1HL_Read(0, 0, 1, 0, 1, 3, 0, 0, 4, 32, out, &count); }, 0xC5, 8000},
        {"high-level read of the whole file",
         [&] { return MF_DFEV1HL_Read(0, 0, 1, 0, 1, 4, 0, 0, 0, 32, out, &count); }, 0xC5, 40000},
        {"format", [] { return MF_DFEV1_FormatPICC(0, 0); }, 0xAC, 2000},
        {"commit", [] { return MF_DFEV1_CommitTransaction(0, 0); }, 0xC1, 400},
        {"abort", [] { return MF_DFEV1_AbortTransaction(0, 0); }, 0xC2, 500},
    };
    for (const Row &row : rows) {
        ClearTimeouts();
        row.run();
        const auto seen = Timeouts();
        ASSERT_FALSE(seen.empty()) << row.name;
        EXPECT_EQ(seen[0].first, row.code) << row.name;
        EXPECT_EQ(seen[0].second, row.timeoutMs) << row.name;
    }

    ClearTimeouts();
    reader.ReplyWith({Part(1, Seq(4)), Part(0, Seq(4))});
    MF_DFEV1_ReadRecord(0, 0, 1, 0, 0, 8, 16, out, &count);
    const auto seen = Timeouts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(uint8_t{0xCF}, uint16_t{500})) << "continuations wait 500 ms";
}

TEST_F(Desfire, HighLevelWriteGoesInPartsOfSixteen) {
    const Bytes data = Seq(40, 0x40);
    EXPECT_EQ(MF_DFEV1HL_Write(0, 1, 0x0A0B0C, 2, 3, 0, 1, 10, 40, data.data()), 0);
    auto req = reader.Requests();
    ASSERT_EQ(req.size(), 3u);
    const uint32_t offsets[] = {10, 26, 42}, parts[] = {16, 16, 8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(req[i].command, 0xC6);
        const Bytes head = {0x01, 0x0C, 0x0B,
                            0x0A, 0x02, 0x03,
                            0x00, 0x01, static_cast<uint8_t>(offsets[i]),
                            0,    0,    static_cast<uint8_t>(parts[i]),
                            0,    0};
        const Bytes slice(data.begin() + (offsets[i] - 10), data.begin() + (offsets[i] - 10 + parts[i]));
        EXPECT_EQ(ToHex(req[i].payload), ToHex(Cat(head, slice))) << "part " << i;
    }

    reader.ClearRequests();
    reader.ReplyWith({Hex("00"), Hex("9E")});
    EXPECT_EQ(MF_DFEV1HL_Write(0, 1, 0x0A0B0C, 2, 3, 0, 1, 10, 40, data.data()), 0x9E);
    EXPECT_EQ(reader.RequestCount(), 2u);

    reader.ClearRequests();
    reader.ReplyWith({Hex("00 00")});
    EXPECT_EQ(MF_DFEV1HL_Write(0, 1, 0x0A0B0C, 2, 3, 0, 1, 10, 40, data.data()), 8);
    EXPECT_EQ(reader.RequestCount(), 1u) << "a reply of the wrong length stops the write";
}

TEST_F(Desfire, HighLevelValueIsWrittenOnlyOnSuccess) {
    int32_t value = 7;
    reader.ReplyWith({Hex("00 10 27 00 00"), Hex("AE 01 02 03 04"), Hex("00")});
    EXPECT_EQ(MF_DFEV1HL_GetValue(0, 0, 1, 0, 1, 0, &value), 0);
    EXPECT_EQ(value, 10000);
    EXPECT_EQ(MF_DFEV1HL_GetValue(0, 0, 1, 0, 1, 0, &value), 0xAE);
    EXPECT_EQ(value, 10000);
    EXPECT_EQ(MF_DFEV1HL_GetValue(0, 0, 1, 0, 1, 0, &value), 8);
}
