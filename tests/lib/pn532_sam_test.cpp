// PN532, reader NFC, SAM and ISO 7816 exports against a scripted reader on a pseudo-terminal: the
// PN532 block exchange, the blocks each export builds, response decoding and the bounds on copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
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

class Pn532Sam : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
        std::fill(std::begin(out), std::end(out), 0xEE);
    }
    void TearDown() override {
        qx::DefaultReader().SetExecuteObserver({});
        CloseComm();
    }
    // The one request sent, as "code: payload".
    std::string OnlyRequest() {
        const auto req = reader.Requests();
        if (req.size() != 1)
            return "requests: " + std::to_string(req.size());
        return ToHex({req[0].command}) + ": " + ToHex(req[0].payload);
    }
    // The first n bytes of out (filled with 0xEE guards), for checking how far a copy went.
    Bytes Written(size_t n) const { return Bytes(out, out + n); }

    PtyReader reader{1};
    uint8_t out[300];
    uint8_t count = 0xEE;
};

}  // namespace

TEST_F(Pn532Sam, BadArgumentsGiveMinusOneAndSendNothing) {
    uint8_t len = 0, buf[254] = {}, n = 0;
    int32_t length = 0;
    const Bytes apdu254(254, 0x00);
    const std::vector<std::pair<const char *, std::function<int32_t()>>> calls = {
        {"block of length 0",
         [&] {
             len = 0;
             return SLE_Generic_PN532(0, &len, buf);
         }},
        {"null length", [&] { return SLE_Generic_PN532(0, nullptr, buf); }},
        {"null block",
         [&] {
             len = 1;
             return SLE_Generic_SAM(0, &len, nullptr);
         }},
        {"block of 255 bytes",
         [&] {
             len = 255;
             return SLE_Generic_PN532(0, &len, out);
         }},
        {"address 4097",
         [&] {
             len = 1;
             return SLE_Generic_PN532(4097, &len, buf);
         }},
        {"PN532 export, address 4097", [] { return PN532_InSelect(4097, 1); }},
        {"item data missing", [] { return PN532_RFConfiguration(0, 10, nullptr); }},
        {"exchange data missing", [&] { return PN532_InDataExchange(0, 1, nullptr, 3, out, &n); }},
        {"target data too long", [&] { return PN532_TgSetData(0, out, 254); }},
        {"NFC state, address 4097", [] { return SetNFCState(4097, 1); }},
        {"SAM answer to reset, address 4097", [&] { return AnswerToResetSAM(4097, out, &length); }},
        {"SAM command of 254 bytes",
         [&] {
             len = 254;
             return SAM_Generic(0, 0, &len, out);
         }},
        {"peer data too long",
         [&] {
             len = 242;
             return PN_ExchangeData(0, 0, 0, 0, buf, out, &len);
         }},
    };
    for (const auto &[name, run] : calls)
        EXPECT_EQ(run(), -1) << name;
    EXPECT_EQ(ISO7816_APDU_Exchange(0, 0, apdu254.data(), 254, out, &length, 254), 8) << "APDU of 254 bytes";
    EXPECT_EQ(ISO7816_APDU_Exchange(0, 0, apdu254.data(), 512, out, &length, 254), 8);
    EXPECT_EQ(reader.RequestCount(), 0u);
}

TEST_F(Pn532Sam, GenericPn532RoundTrip) {
    reader.ReplyWith({Hex("00 32 01 06 07"), Hex("00"), Hex("01")});
    uint8_t len = 1;
    out[0] = 0x02;
    EXPECT_EQ(SLE_Generic_PN532(0, &len, out), 0);
    EXPECT_EQ(OnlyRequest(), "F0: 02");
    EXPECT_EQ(len, 4);
    EXPECT_EQ(ToHex(Written(5)), "32 01 06 07 EE");

    len = 1;
    EXPECT_EQ(SLE_Generic_PN532(0, &len, out), 0);
    EXPECT_EQ(len, 0) << "status alone: no response bytes";
    len = 1;
    EXPECT_EQ(SLE_Generic_SAM(0, &len, out), 1);
    EXPECT_EQ(reader.Requests().back().command, 0xF1);
}

TEST_F(Pn532Sam, BlocksBuilt) {
    const Bytes d = Seq(20, 0x80);
    uint8_t mode = 4, n = 0, targets = 0;
    struct Row {
        const char *name;
        std::function<int32_t()> run;
        std::string request;
    };
    const std::vector<Row> rows = {
        {"SAM configuration: mode only", [] { return PN532_SAMConfiguration(0, 1, 0, 1); }, "F0: 14 01"},
        {"RF item 3 has no data", [&] { return PN532_RFConfiguration(0, 3, d.data()); }, "F0: 32 03"},
        {"RF item 10 has 11 bytes", [&] { return PN532_RFConfiguration(0, 10, d.data()); },
         "F0: 32 0A " + ToHex(Seq(11, 0x80))},
        {"RF item 13 has 9 bytes", [&] { return PN532_RFConfiguration(0, 13, d.data()); },
         "F0: 32 0D " + ToHex(Seq(9, 0x80))},
        {"set parameters", [] { return PN532_SetParameters(0, 0x24); }, "F0: 12 24"},
        {"list targets, no initiator data",
         [&] { return PN532_InListPassiveTarget(0, 1, 0, nullptr, 5, &targets, out, &n); }, "F0: 4A 01 00"},
        {"jump: next-byte flags the inputs present",
         [&] { return PN532_InJumpForDEP(0, 1, 2, nullptr, 0, d.data(), 2, d.data() + 4, 1, out, &n); },
         "F0: 56 01 02 06 80 81 84"},
        {"jump for PSL",
         [&] { return PN532_InJumpForPSL(0, 0, 0, d.data(), 1, nullptr, 0, nullptr, 0, nullptr, nullptr); },
         "F0: 46 00 00 01 80"},
        {"init as target",
         [&] { return PN532_TgInitAsTarget(0, &mode, d.data(), d.data(), d.data(), 1, d.data(), 0, nullptr, out, &n); },
         "F0: 8C 04 " + ToHex(Seq(6, 0x80)) + " " + ToHex(Seq(18, 0x80)) + " " + ToHex(Seq(10, 0x80)) + " 01 80 00"},
        {"reader list, Type B inserts 00",
         [&] { return PN_InListPassiveTarget(0, 0, 1, 3, 2, d.data(), &targets, &n, out); }, "3D: 00 01 03 00 80 81"},
        {"reader list, 106 kbit/s", [&] { return PN_InListPassiveTarget(0, 1, 1, 0, 1, d.data(), &targets, &n, out); },
         "3D: 01 01 00 80"},
        {"select target", [] { return PN_SelectTarget(0, 1); }, "3E: 01"},
        {"NFC state", [] { return SetNFCState(0, 2); }, "F1: 02"},
        {"SAM command: length byte first",
         [&] {
             uint8_t len = 3;
             const Bytes cmd = Hex("00 A4 04");
             std::copy(cmd.begin(), cmd.end(), out);
             return SAM_Generic(0, 9, &len, out);
         },
         "72: 03 00 A4 04"},
        {"ATR: selector and the length on entry",
         [&] {
             int32_t length = 0x1234;
             return ISO7816_ATR(0, 1, out, &length, 254);
         },
         "E5: 01 34"},
        {"APDU of 253 bytes is sent",
         [&] {
             int32_t length = 0;
             const Bytes apdu(253, 0x5A);
             return ISO7816_APDU_Exchange(0, 2, apdu.data(), 253, out, &length, 254);
         },
         "E6: 02 " + ToHex(Bytes(253, 0x5A))},
    };
    for (const Row &row : rows) {
        reader.ClearRequests();
        row.run();
        EXPECT_EQ(OnlyRequest(), row.request) << row.name;
    }
}

TEST_F(Pn532Sam, FirmwareVersionAndStatus) {
    uint8_t ic = 0, ver = 0, rev = 0, sup = 0;
    reader.ReplyWith({Hex("00 32 01 06 07"), Hex("00 32 01 06 07 08"), Hex("00 32 01 06"), Hex("05 32 01 06 07"),
                      Hex("00 01 02 03"), Hex("00")});
    EXPECT_EQ(PN532_GetFirmwareVersion(0, &ic, &ver, &rev, &sup), 0);
    EXPECT_EQ(ToHex({ic, ver, rev, sup}), "32 01 06 07");
    EXPECT_EQ(PN532_GetFirmwareVersion(0, &ic, &ver, &rev, &sup), -1) << "5 response bytes";
    EXPECT_EQ(PN532_GetFirmwareVersion(0, &ic, &ver, &rev, &sup), -1) << "3 response bytes";
    EXPECT_EQ(PN532_GetFirmwareVersion(0, &ic, &ver, &rev, &sup), -1) << "reader status 05";

    EXPECT_EQ(PN532_GetGeneralStatus(0, out, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ToHex(Written(4)), "01 02 03 EE");
    EXPECT_EQ(PN532_GetGeneralStatus(0, out, &count), -1) << "empty response";
}

// Responses of a PN532 status byte and data: the error code is returned, the data copied as far as
// the controller answered; an empty response carries no status at all.
TEST_F(Pn532Sam, StatusAndDataResponses) {
    const Bytes d = Hex("01 02 03");
    reader.ReplyWith({Hex("00 00 AA BB"), Hex("00 41"), Hex("00"), Hex("00 00 CC"), Hex("07")});
    EXPECT_EQ(PN532_InDataExchange(0, 1, d.data(), 3, out, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ToHex(Written(3)), "AA BB EE");
    EXPECT_EQ(PN532_InDataExchange(0, 1, d.data(), 3, out, &count), 1) << "PN532 status 0x41: error code 1";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PN532_InDataExchange(0, 1, d.data(), 3, out, &count), -1) << "empty response";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PN532_TgGetData(0, out, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(PN532_TgGetData(0, out, &count), 7) << "reader status";

    reader.ReplyWith({Hex("00 00"), Hex("00 00 00"), Hex("00"), Hex("00 7F")});
    EXPECT_EQ(PN532_InSelect(0, 1), 0);
    EXPECT_EQ(PN532_InDeselect(0, 1), -1) << "two response bytes";
    EXPECT_EQ(PN532_InRelease(0, 1), -1) << "no response byte";
    EXPECT_EQ(PN532_TgSetData(0, d.data(), 3), 0x3F);
}

TEST_F(Pn532Sam, TargetResponses) {
    uint8_t targets = 0xEE, n = 0xEE, mode = 0;
    const Bytes mp(6), fp(18), id(10);
    reader.ReplyWith({Hex("00 01 01 00 04 08 04 11 22 33 44"), Hex("00 15 01 02"), Hex("00 25"), Hex("00"),
                      Hex("00 02 01 00 44 AA"), Hex("00")});
    EXPECT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &targets, out, &n), 0);
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(ToHex(Written(10)), "01 00 04 08 04 11 22 33 44 EE");

    EXPECT_EQ(PN532_TgInitAsTarget(0, &mode, mp.data(), fp.data(), id.data(), 0, nullptr, 0, nullptr, out, &n), 0);
    EXPECT_EQ(mode, 0x15);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(PN532_TgInitAsTarget(0, &mode, mp.data(), fp.data(), id.data(), 0, nullptr, 0, nullptr, out, &n), 0);
    EXPECT_EQ(mode, 0x25);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(PN532_TgInitAsTarget(0, &mode, mp.data(), fp.data(), id.data(), 0, nullptr, 0, nullptr, out, &n), -1)
        << "empty response";

    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_EQ(PN_InListPassiveTarget(0, 0, 1, 0, 0, nullptr, &targets, &n, out), 0);
    EXPECT_EQ(targets, 2);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ToHex(Written(5)), "01 00 44 AA EE");
    EXPECT_EQ(PN_InListPassiveTarget(0, 0, 1, 0, 0, nullptr, &targets, &n, out), 0);
    EXPECT_EQ(targets, 0);
    EXPECT_EQ(n, 0);
}

TEST_F(Pn532Sam, PeerExchange) {
    std::vector<uint16_t> waits;
    std::mutex mu;
    qx::DefaultReader().SetExecuteObserver([&](uint8_t, uint16_t t) {
        std::lock_guard<std::mutex> g(mu);
        waits.push_back(t);
    });
    uint8_t id[10], len = 2;
    std::fill(std::begin(id), std::end(id), 0x11);
    out[0] = 0xD0;
    out[1] = 0xD1;
    reader.ReplyWith({Cat(Cat({0x00}, Seq(10, 0x20)), Hex("AB CD EF")), Hex("06")});
    EXPECT_EQ(PN_ExchangeData(0, 0, 2, 20, id, out, &len), 0);
    EXPECT_EQ(OnlyRequest(), "F2: 00 02 14 " + ToHex(Bytes(10, 0x11)) + " D0 D1");
    EXPECT_EQ(ToHex(Bytes(id, id + 10)), ToHex(Seq(10, 0x20)));
    EXPECT_EQ(len, 3);
    EXPECT_EQ(ToHex(Written(4)), "AB CD EF EE");

    len = 0;
    EXPECT_EQ(PN_ExchangeData(0, 1, 2, 0, id, out, &len), 6);
    EXPECT_EQ(ToHex(Bytes(id, id + 10)), ToHex(Bytes(10, 0))) << "the ID is cleared";
    std::lock_guard<std::mutex> g(mu);
    EXPECT_EQ(waits, (std::vector<uint16_t>{310, 110}));
}

TEST_F(Pn532Sam, SamAndContactSlotReplies) {
    int32_t length = 0;
    uint8_t len = 0;
    const Bytes apdu = Hex("00 A4 04 00");
    reader.ReplyWith({Cat({0x00}, Seq(17, 1)), Cat({0x00}, Seq(17, 1)), Hex("00 90 00"), Cat({0x00}, Seq(11)),
                      Hex("00 3B 02 14"), Hex("00 90 00")});
    EXPECT_EQ(ISO7816_ATR(0, 0, out, &length, 10), 8);
    EXPECT_EQ(length, 17);
    EXPECT_EQ(out[0], 0xEE) << "nothing copied when it does not fit";
    EXPECT_EQ(ISO7816_ATR(0, 0, out, &length, 17), 0);
    EXPECT_EQ(length, 17);
    EXPECT_EQ(ToHex(Written(18)), ToHex(Cat(Seq(17, 1), {0xEE})));

    std::fill(std::begin(out), std::end(out), 0xEE);
    EXPECT_EQ(ISO7816_APDU_Exchange(0, 0, apdu.data(), 4, out, &length, 2), 0);
    EXPECT_EQ(ToHex(Written(3)), "90 00 EE");
    EXPECT_EQ(ISO7816_APDU_Exchange(0, 0, apdu.data(), 4, out, &length, 10), 8);
    EXPECT_EQ(length, 11);

    EXPECT_EQ(AnswerToResetSAM(0, out, &length), 0);
    EXPECT_EQ(length, 3);
    len = 1;
    EXPECT_EQ(SAM_Generic(0, 0, &len, out), 0);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(ToHex(Written(2)), "90 00");
}
