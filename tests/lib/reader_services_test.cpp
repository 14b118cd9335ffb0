// Reader-service exports against a scripted reader: the request each one sends, the reply fields it
// copies out, its address check and timeout, and the raw receives and generic command.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"

using qxtest::Bytes;
using qxtest::Hex;
using qxtest::PtyReader;
using qxtest::Seq;
using qxtest::ToHex;

namespace {

// Output buffers the exports write to; filled with a marker before each call.
struct Outputs {
    uint8_t buf[256];
    uint8_t byte;
    int32_t number;
    char text[256];
    void Mark() {
        std::memset(buf, 0xEE, sizeof buf);
        byte = 0xEE;
        number = -99;
        std::memset(text, 'x', sizeof text);
    }
};

const uint8_t kSerial[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t kSettings[11] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
const uint8_t kPattern[5] = {0x05, 0x06, 0x07, 0x08, 0x02};

struct Row {
    const char *name;
    std::function<int32_t(int32_t addr, Outputs &)> call;
    bool addressChecked;
    uint8_t command;
    std::string payload;  // hex of the request payload
    std::string reply;    // hex of the reply data field (status first)
    int32_t result;
    uint16_t timeoutMs;
    std::function<void(const Outputs &)> check;  // outputs after the call, or empty
};

class ReaderServices : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
        qx::DefaultReader().SetExecuteObserver([this](uint8_t, uint16_t timeoutMs) { timeouts_.push_back(timeoutMs); });
    }
    void TearDown() override {
        qx::DefaultReader().SetExecuteObserver({});
        CloseComm();
    }

    PtyReader reader_{1};
    std::vector<uint16_t> timeouts_;
};

TEST_F(ReaderServices, EachCommandSendsItsPayloadAndCopiesItsReply) {
    const Bytes user = Seq(32, 0x40);
    const Bytes logo = Seq(16, 0x80);
    const std::vector<Row> rows = {
        {"SetDeviceAddress any reader",
         [](int32_t a, Outputs &o) {
             o.byte = 0;
             return SetDeviceAddress(a, &o.byte, 0, kSerial);
         },
         false, 0x06, "00 00", "00 09", 0, 500, [](const Outputs &o) { EXPECT_EQ(o.byte, 0x09); }},
        {"SetDeviceAddress by serial",
         [](int32_t a, Outputs &o) {
             o.byte = 0;
             return SetDeviceAddress(a, &o.byte, 1, kSerial);
         },
         false, 0x06, "01 00 11 22 33 44 55 66 77 88", "00 00", 0, 500, nullptr},
        {"SetFirmwareBaudrate", [](int32_t a, Outputs &) { return SetFirmwareBaudrate(a, 5); }, true, 0x07, "05",
         "00 05", 0, 2000, nullptr},
        {"SetSerialNum", [](int32_t a, Outputs &) { return SetSerialNum(a, kSerial); }, false, 0x08,
         "11 22 33 44 55 66 77 88", "00", 0, 500, nullptr},
        {"GetSerialNum", [](int32_t a, Outputs &o) { return GetSerialNum(a, &o.number, o.buf); }, false, 0x09, "",
         "00 A1 A2 A3 A4 A5 A6 01 02", 0, 500,
         [](const Outputs &o) {
             EXPECT_EQ(ToHex(Bytes(o.buf, o.buf + 9)), ToHex(Hex("A1 A2 A3 A4 A5 A6 01 02 EE")));
             EXPECT_EQ(o.number, 0x01 * 16 + 0x02);  // 18: the high part counts in sixteens
         }},
        {"GetVersionNum", [](int32_t a, Outputs &o) { return GetVersionNum(a, o.text); }, false, 0x0A, "",
         "00 56 33 2E 31", 0, 500, [](const Outputs &o) { EXPECT_STREQ(o.text, "V3.1"); }},
        {"SetUserInfo", [&user](int32_t a, Outputs &) { return SetUserInfo(a, user.data()); }, false, 0x0B, ToHex(user),
         "00", 0, 500, nullptr},
        {"GetUserInfo", [](int32_t a, Outputs &o) { return GetUserInfo(a, o.buf); }, false, 0x0C, "", "00 AA BB", 0,
         500, [](const Outputs &o) { EXPECT_EQ(ToHex(Bytes(o.buf, o.buf + 3)), ToHex(Hex("AA BB EE"))); }},
        {"LoadProgram with a status", [](int32_t a, Outputs &) { return LoadProgram(a); }, false, 0x11, "", "0C", 12,
         500, nullptr},
        {"SetWiegandStatus", [](int32_t a, Outputs &) { return SetWiegandStatus(a, 17); }, true, 0x12, "11", "00", 0,
         500, nullptr},
        {"ActiveWiegandMode", [](int32_t a, Outputs &) { return ActiveWiegandMode(a, 0x26); }, true, 0x13, "26", "00",
         0, 500, nullptr},
        {"LcdDisplay", [](int32_t a, Outputs &) { return LcdDisplay(a, 64, 3, "ABC"); }, true, 0x14, "03 40 41 42 43",
         "00", 0, 500, nullptr},
        {"LcdDisplay short text", [](int32_t a, Outputs &) { return LcdDisplay(a, 0, 4, "AB"); }, true, 0x14,
         "04 00 41 42 00 00", "00", 0, 500, nullptr},
        {"LcdDisplayLogo", [&logo](int32_t a, Outputs &) { return LcdDisplayLogo(a, logo.data()); }, true, 0x16,
         ToHex(logo), "00", 0, 500, nullptr},
        {"GetKey", [](int32_t a, Outputs &o) { return GetKey(a, o.buf); }, true, 0x17, "", "00 31 32", 0, 500,
         [](const Outputs &o) { EXPECT_EQ(ToHex(Bytes(o.buf, o.buf + 3)), ToHex(Hex("31 32 EE"))); }},
        {"WiegandMode", [](int32_t a, Outputs &) { return WiegandMode(a, kSettings); }, true, 0x18,
         "00 01 02 03 55 AA 04 05 06 07 08 09 0A", "00", 0, 500, nullptr},
        {"WeigandMode", [](int32_t a, Outputs &) { return WeigandMode(a, kSettings); }, true, 0x18,
         "00 01 02 03 55 AA 04 05 06 07 08 09 0A", "00", 0, 500, nullptr},
        {"ReaderReset ignores the reply", [](int32_t a, Outputs &) { return ReaderReset(a); }, true, 0x1B, "", "05", 0,
         2500, nullptr},
        {"Read_FormatData", [](int32_t a, Outputs &o) { return Read_FormatData(a, 1, 2, 3, 4, 5, o.buf, 77); }, true,
         0x1C, "01 02 03 04 05", "00 DE AD", 0, 500,
         [](const Outputs &o) { EXPECT_EQ(ToHex(Bytes(o.buf, o.buf + 3)), ToHex(Hex("DE AD EE"))); }},
        {"GetWiegandMode", [](int32_t a, Outputs &o) { return GetWiegandMode(a, o.buf); }, true, 0x1D, "",
         "00 00 01 02 03 04 05 06 07 08 09 0A", 0, 500,
         [](const Outputs &o) {
             EXPECT_EQ(ToHex(Bytes(o.buf, o.buf + 12)), ToHex(Hex("00 01 02 03 04 05 06 07 08 09 0A EE")));
         }},
        {"SetExtPort", [](int32_t a, Outputs &) { return SetExtPort(a, 0x05); }, false, 0x21, "05", "00", 0, 500,
         nullptr},
        {"GetPort", [](int32_t a, Outputs &o) { return GetPort(a, &o.byte); }, false, 0x22, "", "00 07", 0, 500,
         [](const Outputs &o) { EXPECT_EQ(o.byte, 0x07); }},
        {"SetLED", [](int32_t a, Outputs &) { return SetLED(a, 3); }, true, 0x24, "03", "00", 0, 500, nullptr},
        {"ActiveLED", [](int32_t a, Outputs &) { return ActiveLED(a, 2, 10, 3); }, true, 0x25, "02 0A 03", "00", 0, 500,
         nullptr},
        {"ActiveBuzzer", [](int32_t a, Outputs &) { return ActiveBuzzer(a, 1, kPattern); }, true, 0x26,
         "01 05 06 07 08 02", "00", 0, 500, nullptr},
        {"RF_Field", [](int32_t a, Outputs &) { return RF_Field(a, 1); }, true, 0x27, "01", "00", 0, 500, nullptr},
        {"AntennaSelect",
         [](int32_t a, Outputs &o) {
             o.byte = 2;
             return AntennaSelect(a, &o.byte);
         },
         true, 0x28, "02", "00 03", 0, 500, [](const Outputs &o) { EXPECT_EQ(o.byte, 0x03); }},
        {"ReaderC_EXT", [](int32_t a, Outputs &) { return ReaderC_EXT(a, 0x09); }, true, 0x29, "09", "00", 0, 500,
         nullptr},
        {"MF_RF", [](int32_t a, Outputs &) { return MF_RF(a); }, true, 0xC0, "", "00", 0, 500, nullptr},
        {"MF_Antenna with a status", [](int32_t a, Outputs &) { return MF_Antenna(a, 1); }, true, 0xC5, "01", "0A", 10,
         500, nullptr},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Outputs out;
        out.Mark();
        reader_.ClearRequests();
        timeouts_.clear();
        reader_.ReplyWith({Hex(row.reply)});
        EXPECT_EQ(row.call(0, out), row.result);
        ASSERT_EQ(reader_.RequestCount(), 1u);
        const qxtest::Request req = reader_.Requests()[0];
        EXPECT_EQ(req.command, row.command);
        EXPECT_EQ(ToHex(req.payload), ToHex(Hex(row.payload)));
        EXPECT_EQ(req.timeByte, 0);
        ASSERT_EQ(timeouts_.size(), 1u);
        EXPECT_EQ(timeouts_[0], row.timeoutMs);
        if (row.check)
            row.check(out);

        // Above 4096: refused before sending, or passed on in the frame's 12 address bits.
        reader_.ClearRequests();
        reader_.ReplyWith({Hex(row.reply)});
        out.Mark();
        const int32_t high = row.call(4097, out);
        if (row.addressChecked) {
            EXPECT_EQ(high, -1);
            EXPECT_EQ(reader_.RequestCount(), 0u);
        } else {
            EXPECT_EQ(high, row.result);
            ASSERT_EQ(reader_.RequestCount(), 1u);
            EXPECT_EQ(reader_.Requests()[0].address, 0x01);
            EXPECT_EQ(reader_.Requests()[0].header & 0x0F, 0x00);
        }
    }
}

TEST_F(ReaderServices, BadArgumentsSendNothing) {
    Outputs out;
    out.Mark();
    uint8_t newAddress = 1;
    EXPECT_EQ(SetFirmwareBaudrate(0, 6), -1);
    EXPECT_EQ(SetFirmwareBaudrate(0, -1), -1);
    EXPECT_EQ(SetLED(0, 5), -1);
    EXPECT_EQ(SetLED(0, -1), -1);
    EXPECT_EQ(ActiveLED(0, 5, 1, 1), -1);
    EXPECT_EQ(ActiveLED(0, -2, 1, 1), -1);
    EXPECT_EQ(SetDeviceAddress(0, &newAddress, 1, nullptr), -1);
    EXPECT_EQ(SetDeviceAddress(0, nullptr, 0, kSerial), -1);
    EXPECT_EQ(SetSerialNum(0, nullptr), -1);
    EXPECT_EQ(GetSerialNum(0, nullptr, out.buf), -1);
    EXPECT_EQ(GetVersionNum(0, nullptr), -1);
    EXPECT_EQ(GetUserInfo(0, nullptr), -1);
    EXPECT_EQ(LcdDisplay(0, 0, 2, nullptr), -1);
    EXPECT_EQ(WiegandMode(0, nullptr), -1);
    EXPECT_EQ(ActiveBuzzer(0, 1, nullptr), -1);
    EXPECT_EQ(AntennaSelect(0, nullptr), -1);
    EXPECT_EQ(GetPort(0, nullptr), -1);
    EXPECT_EQ(reader_.RequestCount(), 0u);
}

TEST_F(ReaderServices, ShortAndUnexpectedReplies) {
    Outputs out;

    // The baud rate is confirmed only by an echo of the code.
    reader_.ReplyWith({Hex("00 04"), Hex("00")});
    EXPECT_EQ(SetFirmwareBaudrate(0, 5), -1);
    EXPECT_EQ(SetFirmwareBaudrate(0, 0), -1);
    EXPECT_EQ(reader_.RequestCount(), 2u);

    // A status-only version reply gives an empty text.
    out.Mark();
    reader_.ReplyWith({Hex("00")});
    EXPECT_EQ(GetVersionNum(0, out.text), 0);
    EXPECT_EQ(out.text[0], '\0');
    EXPECT_EQ(out.text[1], 'x');

    // A serial-number reply too short to carry the address bytes gives address 0.
    out.Mark();
    reader_.ReplyWith({Hex("00 07")});
    EXPECT_EQ(GetSerialNum(0, &out.number, out.buf), 0);
    EXPECT_EQ(out.number, 0);
    EXPECT_EQ(out.buf[0], 0x07);
    EXPECT_EQ(out.buf[1], 0xEE);

    // A reply that fails the frame check is reported as such and leaves the outputs alone.
    out.Mark();
    reader_.SetScript([](const qxtest::Request &r) {
        return PtyReader::Answer{qxtest::ReplyFrame(r.header ^ 0x10, r.address, Hex("00 AA BB")), 0};
    });
    EXPECT_EQ(GetUserInfo(0, out.buf), 5);
    EXPECT_EQ(out.buf[0], 0xEE);
}

TEST_F(ReaderServices, SetDeviceAddressExpectsTheReplyFromTheNewAddress) {
    uint8_t newAddress = 7;
    reader_.SetScript([](const qxtest::Request &r) {
        return PtyReader::Answer{qxtest::ReplyFrame(r.header, 0x07, Hex("00 07")), 0};
    });
    EXPECT_EQ(SetDeviceAddress(1, &newAddress, 0, kSerial), 0);
    EXPECT_EQ(newAddress, 7);
    ASSERT_EQ(reader_.RequestCount(), 1u);
    EXPECT_EQ(reader_.Requests()[0].address, 0x01);
    EXPECT_EQ(ToHex(reader_.Requests()[0].payload), ToHex(Hex("00 07")));

    reader_.SetScript([](const qxtest::Request &r) {
        return PtyReader::Answer{qxtest::ReplyFrame(r.header, 0x01, Hex("00 07")), 0};
    });
    newAddress = 7;
    EXPECT_EQ(SetDeviceAddress(1, &newAddress, 0, kSerial), 8);
}

TEST_F(ReaderServices, ReaderResetReportsNothingEvenOnAClosedLink) {
    CloseComm();
    EXPECT_EQ(ReaderReset(0), 0);
    EXPECT_EQ(ReaderReset(4097), -1);
    EXPECT_EQ(reader_.RequestCount(), 0u);
}

TEST_F(ReaderServices, GenericCommandFramesTheBlock) {
    // Length 1: an empty payload, the length byte 1; the block receives the reply's data field.
    uint8_t block[256] = {0x0A, 0x01, 0x00};
    int32_t length = 1;
    reader_.ReplyWith({Hex("00 41 42")});
    EXPECT_EQ(GenericCMD(0, 1, block, &length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(ToHex(Bytes(block, block + 3)), ToHex(Hex("00 41 42")));
    ASSERT_EQ(reader_.RequestCount(), 1u);
    qxtest::Request req = reader_.Requests()[0];
    EXPECT_EQ(req.command, 0x0A);
    EXPECT_EQ(req.raw.size(), 8u);
    EXPECT_EQ(req.raw[4], 0x01);
    EXPECT_TRUE(req.payload.empty());

    // The caller's time byte and payload travel; the sequence goes on with the next command.
    std::memset(block, 0, sizeof block);
    block[0] = 0x24;
    block[2] = 0x07;
    block[3] = 0x02;
    block[4] = 0x03;
    length = 3;
    reader_.ReplyWith({Hex("00"), Hex("00")});
    EXPECT_EQ(GenericCMD(0x123, 1, block, &length), 0);
    EXPECT_EQ(length, 1);
    char version[256];
    EXPECT_EQ(GetVersionNum(0, version), 0);
    ASSERT_EQ(reader_.RequestCount(), 3u);
    req = reader_.Requests()[1];
    EXPECT_EQ(req.command, 0x24);
    EXPECT_EQ(req.timeByte, 0x07);
    EXPECT_EQ(ToHex(req.payload), ToHex(Hex("02 03")));
    EXPECT_EQ(req.address, 0x23);
    EXPECT_EQ(req.header & 0x0F, 0x01);
    EXPECT_EQ(reader_.Requests()[2].Sequence(), (req.Sequence() + 1) % 8);

    // Send only: the length is left as it was.
    length = 1;
    block[0] = 0x11;
    EXPECT_EQ(GenericCMD(0, 0, block, &length), 0);
    EXPECT_EQ(length, 1);
    EXPECT_TRUE(reader_.WaitForRequests(4));
}

TEST_F(ReaderServices, GenericCommandRefusesAndReportsFailures) {
    uint8_t block[256] = {0x0A};
    int32_t length = 1;
    EXPECT_EQ(GenericCMD(4097, 1, block, &length), -1);
    EXPECT_EQ(GenericCMD(0, 1, nullptr, &length), -1);
    EXPECT_EQ(GenericCMD(0, 1, block, nullptr), -1);
    for (int32_t bad : {0, 255, 256, -1}) {
        length = bad;
        EXPECT_EQ(GenericCMD(0, 1, block, &length), -1) << bad;
        EXPECT_EQ(length, bad);
    }
    EXPECT_EQ(reader_.RequestCount(), 0u);

    // The longest payload the block holds goes out whole.
    length = 254;
    reader_.ReplyWith({Hex("00")});
    EXPECT_EQ(GenericCMD(0, 1, block, &length), 0);
    ASSERT_EQ(reader_.RequestCount(), 1u);
    EXPECT_EQ(reader_.Requests()[0].payload.size(), 253u);

    // A reply to another request: the check's code, length 0.
    reader_.SetScript([](const qxtest::Request &r) {
        return PtyReader::Answer{qxtest::ReplyFrame(r.header ^ 0x10, r.address, Hex("00 41")), 0};
    });
    length = 1;
    EXPECT_EQ(GenericCMD(0, 1, block, &length), 5);
    EXPECT_EQ(length, 0);

    // No reply: -1, length 0. On a closed link the send fails and the length stays.
    reader_.SetScript([](const qxtest::Request &) { return PtyReader::Answer{}; });
    length = 1;
    EXPECT_EQ(GenericCMD(0, 1, block, &length), -1);
    EXPECT_EQ(length, 0);
    CloseComm();
    length = 1;
    EXPECT_EQ(GenericCMD(0, 1, block, &length), -1);
    EXPECT_EQ(length, 1);
}

TEST_F(ReaderServices, RawReceivesStayWithinTheCallersBuffer) {
    uint8_t record[300];

    // Nothing arrives.
    std::memset(record, 0xEE, sizeof record);
    EXPECT_EQ(ReadChar(record), -1);
    EXPECT_EQ(record[0], 0);

    reader_.Send(Hex("02 0A FF"));
    EXPECT_EQ(ReadChar(record), 0);
    EXPECT_EQ(ToHex(Bytes(record, record + 5)), ToHex(Hex("03 02 0A FF EE")));

    // 300 bytes: a record takes 255 of them after its count byte, the next read the rest.
    std::memset(record, 0xEE, sizeof record);
    reader_.Send(Seq(300));
    EXPECT_EQ(ReadChars(99, record), 0);
    EXPECT_EQ(record[0], 255);
    EXPECT_EQ(record[1], 0x00);
    EXPECT_EQ(record[255], 254);
    EXPECT_EQ(record[256], 0xEE);
    EXPECT_EQ(ReadChars(0, record), 0);
    EXPECT_EQ(record[0], 45);
    EXPECT_EQ(record[1], 255);

    // ReadOriginalData: the length argument bounds the receive; nothing is lost.
    uint8_t data[300];
    std::memset(data, 0xEE, sizeof data);
    int32_t count = -5;
    reader_.Send(Seq(10, 0x30));
    EXPECT_EQ(ReadOriginalData(100, 4, data, &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ToHex(Bytes(data, data + 5)), ToHex(Hex("30 31 32 33 EE")));
    EXPECT_EQ(ReadOriginalData(100, 0, data, &count), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(data[0], 0x34);

    reader_.Send(Seq(300));
    EXPECT_EQ(ReadOriginalData(100, 1000, data, &count), 0);
    EXPECT_EQ(count, 255);
    EXPECT_EQ(ReadOriginalData(100, 255, data, &count), 0);
    EXPECT_EQ(count, 45);

    EXPECT_EQ(ReadOriginalData(100, -1, data, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ReadChar(nullptr), -1);
    EXPECT_EQ(reader_.RequestCount(), 0u);
}

}  // namespace
