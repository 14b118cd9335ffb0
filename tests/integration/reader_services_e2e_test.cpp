// The host library's reader services against the virtual reader: what each export lays out, what
// the reader takes from it and what comes back; the generic command path; the raw receives fed by
// the reader's own card reports; the extended auto-read callback on UDP.
#include <gtest/gtest.h>
#include <qxapi.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

// A 12-bit address, so that bits 8-11 travel in the header byte; replies carry 0x23.
constexpr int32_t kAddr = 0x123;
constexpr uint8_t kReplyAddr = 0x23;
// The same address with bit 12 set: above 4096, refused by the checked exports, while the
// unchecked ones send it and only its low 12 bits travel.
constexpr int32_t kHighAddr = kAddr + 4096;

// "Reader Enable", the card UID, reports framed like a reply (header 0, no status byte).
constexpr uint8_t kReportSettings[11] = {0x00, 0x00, 0x26, 0x13, 0x00, 0x00, 0, 0, 0, 0, 0};

// The result of FromHex is dereferenced unchecked, so the text has to be valid hex. The tables
// below group their digits with spaces, which this relies on FromHex to accept.
Bytes Hex(const char *text) {
    return *FromHex(text);
}

// Command code and payload of a logged request, skipping the length and time bytes.
std::string LoggedRequest(const LogEntry &e) {
    // Byte 3 of the frame is the command code, bytes 4 and 5 are the length and time bytes, and
    // the payload runs from byte 6 up to the two closing bytes. SetLED with state 3 thus gives
    // "2403". A frame without payload has 8 bytes, so the second range is empty and only the code
    // remains; a shorter frame would make that range invalid.
    Bytes b(e.frame.begin() + 3, e.frame.begin() + 4);
    b.insert(b.end(), e.frame.begin() + 6, e.frame.end() - 2);
    return ToHex(b);
}

// Fixture with a reader at the 12-bit address and one MIFARE card in the field, kept under the
// name "card1" so that a test can have it reported again.
class LibReaderServices : public SerialLibTest {
protected:
    void SetUp() override {
        reader.Configure({{"address", kAddr}, {"port_inputs", 0x40}});
        reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}), "card1");
        SerialLibTest::SetUp();
    }
};

}  // namespace

// Runs a table of calls against one reader and checks the return value, the request the reader
// logged and the state it left. The rows depend on their order: a refused call is checked by
// finding the value of an earlier row still in place, GetPort reads what SetExtPort wrote, and
// GetSerialNum returns what SetSerialNum stored.
TEST_F(LibReaderServices, EachExportReachesTheReaderAndReturnsItsAnswer) {
    char api[64];
    uint8_t serialOut[254], formatted[254], port = 0;
    int32_t readerAddress = -1;
    const uint8_t serial[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const uint8_t logo[16] = {' ', ' ', 'M', 'i', 'f', 'a', 'r', 'e', ' ', 'R', 'e', 'a', 'd', 'e', 'r', ' '};
    const uint8_t settingsA[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const uint8_t settingsB[11] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA};
    // A filler other than zero shows where the export stops writing. The version text has 40
    // characters and its terminator sits at index 40, so api[41] must still be 0x7E.
    std::memset(api, 0x7E, sizeof api);
    // With this filler the fifth byte after Read_FormatData tells that only the four UID bytes
    // were written: "A1B2C3D4" followed by "EE".
    std::memset(formatted, 0xEE, sizeof formatted);

    struct Row {
        const char *name;
        std::function<int32_t()> call;
        int32_t want;
        const char *request;  // command code and payload as the reader logged them; nullptr: nothing sent
        // Called after the row's call has returned, for refused calls too, so it can also prove
        // that nothing changed.
        std::function<void(const ReaderState &)> check;
    } rows[] = {
        {"GetVersionAPI", [&] { return GetVersionAPI(api); }, 0, nullptr,
         [&](const ReaderState &) {
             EXPECT_STREQ(api, "Ver3.79 for RS232, USB and UDP Interface");
             EXPECT_EQ(api[41], 0x7E);
         }},
        {"SetLED", [] { return SetLED(kAddr, 3); }, 0, "24 03",
         [](const ReaderState &s) { EXPECT_EQ(s.led_state, 3); }},
        {"SetLED state 5", [] { return SetLED(kAddr, 5); }, -1, nullptr,
         [](const ReaderState &s) { EXPECT_EQ(s.led_state, 3); }},
        {"SetLED address above 4096", [] { return SetLED(kHighAddr, 1); }, -1, nullptr,
         [](const ReaderState &s) { EXPECT_EQ(s.led_state, 3); }},
        {"ActiveLED", [] { return ActiveLED(kAddr, 2, 5, 3); }, 0, "25 02 05 03",
         [](const ReaderState &s) {
             EXPECT_EQ(s.led_active, (std::array<uint8_t, 3>{2, 5, 3}));
         }},
        {"ActiveLED LEDs 5", [] { return ActiveLED(kAddr, 5, 1, 1); }, -1, nullptr,
         [](const ReaderState &s) { EXPECT_EQ(s.led_active[0], 2); }},
        {"SetExtPort", [] { return SetExtPort(kAddr, 0x05); }, 0, "21 05",
         [](const ReaderState &s) { EXPECT_EQ(s.ext_port, 0x05); }},
        {"GetPort", [&] { return GetPort(kAddr, &port); }, 0, "22",
         [&](const ReaderState &) { EXPECT_EQ(port, 0x45); }},  // the lines just set, with the reader's own
        {"SetExtPort address unchecked", [] { return SetExtPort(kHighAddr, 0x02); }, 0, "21 02",
         [](const ReaderState &s) { EXPECT_EQ(s.ext_port, 0x02); }},
        {"GetPort after", [&] { return GetPort(kAddr, &port); }, 0, "22",
         [&](const ReaderState &) { EXPECT_EQ(port, 0x42); }},
        {"ActiveWiegandMode", [] { return ActiveWiegandMode(kAddr, 0x26); }, 0, "13 26",
         [](const ReaderState &s) { EXPECT_EQ(s.wiegand_active_mode, 0x26); }},
        {"ActiveWiegandMode address above 4096", [] { return ActiveWiegandMode(kHighAddr, 0x01); }, -1, nullptr,
         [](const ReaderState &s) { EXPECT_EQ(s.wiegand_active_mode, 0x26); }},
        {"WiegandMode", [&] { return WiegandMode(kAddr, settingsA); }, 0, "18 01020304 55AA 05060708090A0B",
         [](const ReaderState &s) {
             // The export puts 55 AA behind the first four settings bytes, so 11 settings become a
             // record of 13 bytes. Setting(n) has to step over that pair: settings byte 4, with
             // value 5, lies at offset 6 of the record.
             for (int n = 0; n < 11; ++n)
                 EXPECT_EQ(s.Setting(n), n + 1) << "settings byte " << n;
         }},
        {"WeigandMode", [&] { return WeigandMode(kAddr, settingsB); }, 0, "18 B0B1B2B3 55AA B4B5B6B7B8B9BA",
         [](const ReaderState &s) { EXPECT_EQ(ToHex(s.wiegand_record.data(), 13), "B0B1B2B355AAB4B5B6B7B8B9BA"); }},
        {"LcdDisplayLogo", [&] { return LcdDisplayLogo(kAddr, logo); }, 0, "16 20204D69666172652052656164657220",
         [&](const ReaderState &s) { EXPECT_EQ(0, std::memcmp(s.logo.data(), logo, 16)); }},
        {"LoadProgram", [] { return LoadProgram(kAddr); }, 0, "11",
         [](const ReaderState &s) { EXPECT_EQ(s.program_loads, 1u); }},
        {"ReaderC_EXT", [] { return ReaderC_EXT(kAddr, 3); }, 0, "29 03",
         [](const ReaderState &s) { EXPECT_EQ(s.c_ext, 3); }},
        {"MF_Antenna", [] { return MF_Antenna(kAddr, 2); }, 0, "C5 02",
         [](const ReaderState &s) { EXPECT_EQ(s.mf_antenna, 2); }},
        {"SetSerialNum", [&] { return SetSerialNum(kAddr, serial); }, 0, "08 4142434445464748",
         [&](const ReaderState &s) { EXPECT_EQ(0, std::memcmp(s.serial.data(), serial, 8)); }},
        {"GetSerialNum", [&] { return GetSerialNum(kAddr, &readerAddress, serialOut); }, 0, "09",
         [&](const ReaderState &) {
             EXPECT_EQ(0, std::memcmp(serialOut, serial, 8));
             EXPECT_EQ(readerAddress, kAddr);  // 0x12 * 16 + 0x03
         }},
        {"Read_FormatData", [&] { return Read_FormatData(kAddr, 1, 0, 32, 0, 8, formatted, 0); }, 0,
         "1C 01 00 20 00 08", [&](const ReaderState &) { EXPECT_EQ(ToHex(formatted, 5), "A1B2C3D4EE"); }},
        {"Read_FormatData empty field",
         [&] {
             // Removing the card inside the lambda delays it until this row runs; done while the
             // table is built, it would empty the field for the preceding row as well. The buffer
             // is refilled because that row left a UID in it.
             reader.RemoveCard("all");
             std::memset(formatted, 0xEE, sizeof formatted);
             return Read_FormatData(kAddr, 1, 2, 3, 4, 5, formatted, 0);
         },
         0x11, "1C 01 02 03 04 05", [&](const ReaderState &) { EXPECT_EQ(formatted[0], 0xEE); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Taken just before the call, so that the comparison below counts only the requests of
        // this row.
        const size_t before = Logged();
        EXPECT_EQ(row.call(), row.want);
        reader.With([&](const ReaderState &s) {
            // No request is expected where the library answers by itself, as for its version text,
            // or refuses an argument with -1.
            if (row.request == nullptr) {
                EXPECT_EQ(s.log.size(), before) << "sent a request";
            } else if (s.log.size() != before + 1) {
                // The last log entry belongs to this row only if exactly one was added, so with
                // another count the frame is not compared at all.
                ADD_FAILURE() << s.log.size() - before << " requests logged";
            } else {
                // Converting the expected text to bytes and back drops its spaces and gives both
                // sides the same hex format.
                EXPECT_EQ(LoggedRequest(s.log.back()), ToHex(Hex(row.request)));
                EXPECT_EQ(s.log.back().frame[5], 0) << "time byte";
            }
            row.check(s);
        });
    }
}

// Halts a card, shows that it stays silent, then cycles the field and shows that it answers again
// while the earlier selection is gone.
TEST_F(LibReaderServices, MfRfCyclesTheFieldSoAHaltedCardAnswersAgain) {
    uint8_t atqa[2] = {}, serial[5] = {}, extra = 0;
    ASSERT_EQ(MF_Request(kAddr, 1, atqa), 0);
    ASSERT_EQ(MF_Anticoll(kAddr, serial, &extra), 0);
    ASSERT_EQ(MF_Select(kAddr, serial), 0);
    ASSERT_EQ(MF_Halt(kAddr, 0), 0);
    ASSERT_EQ(MF_Request(kAddr, 1, atqa), 0x11);  // an idle request does not wake a halted card

    EXPECT_EQ(MF_RF(kAddr), 0);
    // Refused before anything is sent, so the last log entry checked next is still the C0 request
    // of the call above.
    EXPECT_EQ(MF_RF(kHighAddr), -1);
    reader.With([](const ReaderState &s) {
        EXPECT_EQ(LoggedRequest(s.log.back()), "C0");
        EXPECT_EQ(s.rf_field, 1);  // back on
        EXPECT_EQ(s.selected, nullptr);
    });
    uint8_t block[16];
    // Reading needs a selected card. This comes before the new request, to show that the field
    // cycle alone ended the selection.
    EXPECT_EQ(MF_Read(kAddr, 4, 1, block), 0x11);  // nothing is selected any more
    EXPECT_EQ(MF_Request(kAddr, 1, atqa), 0);      // the card powered up idle
    EXPECT_EQ(atqa[0], 0x04);
}

// Sends blocks of code, length, time byte and payload through GenericCMD, first waiting for the
// reply and then without. The length argument goes both ways: in, it is the frame's length byte;
// out, it is the number of reply bytes now at the start of the block.
TEST_F(LibReaderServices, GenericCommandSendsAnyCodeAndReturnsTheReplyData) {
    const std::string version = "QXSIM-1.0 virtual reader";
    struct Case {
        const char *name;
        const char *block;  // code, (ignored) length, time byte, payload
        // Counts the time byte plus the payload: one payload byte gives 2, none gives 1. The
        // length inside the block is not used, as the first case shows with 09 there and 2 in the
        // frame.
        int32_t length;     // the length byte the frame is to carry
        // A return of 0 means only that a reply came; the reader's own status is the first byte of
        // the block, such as 06 for the unknown code. The returned length includes that status:
        // the version text has 24 characters, so 25.
        int32_t want, wantLength;
        std::string reply;  // the block's first bytes afterwards, hex
        std::function<void(const ReaderState &)> check;
    } cases[] = {
        {"payload and time byte", "24 09 07 04", 2, 0, 1, "00",
         [](const ReaderState &s) {
             EXPECT_EQ(s.led_state, 4);
             // The whole frame is compared here. Bits 4 to 6 of its header vary between requests,
             // so they are taken from the logged frame and passed to BuildRequest.
             EXPECT_EQ(ToHex(s.log.back().frame),
                       ToHex(BuildRequest(kAddr, s.log.back().frame[1] >> 4 & 7, 0x24, {4}, 7)));
         }},
        {"no payload", "0A 00 00", 1, 0, int32_t(version.size() + 1),
         "00" + ToHex(Bytes(version.begin(), version.end())), nullptr},
        {"unknown code", "7F 00 00", 1, 0, 1, "06", nullptr},
        {"payload the reader refuses", "24 00 00 01 02", 3, 0, 1, "01",
         [](const ReaderState &s) { EXPECT_EQ(s.led_state, 4); }},
        {"length byte 0", "24 00 00", 0, -1, 0, "24", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Logged();
        uint8_t block[256] = {};
        const Bytes in = Hex(c.block);
        std::copy(in.begin(), in.end(), block);
        int32_t length = c.length;
        EXPECT_EQ(GenericCMD(kAddr, 1, block, &length), c.want);
        EXPECT_EQ(length, c.wantLength);
        EXPECT_EQ(ToHex(block, c.reply.size() / 2), c.reply);
        reader.With([&](const ReaderState &s) {
            // A call that returns -1 must leave the log as it was; the others add one request
            // each, even when the reader refuses the payload.
            EXPECT_EQ(s.log.size(), before + (c.want == -1 ? 0 : 1));
            if (c.check)
                c.check(s);
        });
    }

    // Sent without waiting: the block and length stay, and the reply is left on the line for a raw
    // receive.
    uint8_t block[256] = {0x16, 0x11, 0x00};
    std::memset(block + 3, 'L', 16);
    // Sixteen logo bytes and the time byte make 17.
    int32_t length = 17;
    ASSERT_EQ(GenericCMD(kAddr, 0, block, &length), 0);
    EXPECT_EQ(length, 17);
    uint8_t record[256] = {};
    ASSERT_EQ(ReadChars(kAddr, record), 0);
    // Read only after the reply has arrived, when the reader must have logged the request. The
    // reply repeats the request's header, so the expected frame is built from it.
    const uint8_t header = reader.With([](const ReaderState &s) { return s.log.back().frame[1]; });
    EXPECT_EQ(ToHex(record + 1, record[0]), ToHex(BuildReply(header, kReplyAddr, {0x00})));
    std::array<uint8_t, 16> logo;
    logo.fill('L');
    reader.With([&](const ReaderState &s) { EXPECT_EQ(s.logo, logo); });
}

// Feeds frames the reader sends unasked to the three raw receive functions. The cases run in
// order, since one takes only part of a report and the next must find the rest.
TEST_F(LibReaderServices, RawReceivesTakeWhatTheReaderSendsByItself) {
    ASSERT_EQ(WiegandMode(kAddr, kReportSettings), 0);
    ASSERT_EQ(SetWiegandStatus(kAddr, 0x13), 0);
    const std::string report = ToHex(BuildReply(0x00, kReplyAddr, Hex("A1B2C3D4")));
    // Counted after the two setup requests, so that the final comparison covers only the receives.
    const size_t before = Logged();

    struct Case {
        const char *name;
        bool report;  // the reader reports the card first
        std::function<int32_t(Bytes &)> receive;
        int32_t want;
        std::string bytes;  // hex
    } cases[] = {
        {"ReadChar", true,
         [](Bytes &got) {
             uint8_t record[256];
             int32_t r = ReadChar(record);
             got.assign(record + 1, record + 1 + record[0]);
             return r;
         },
         0, report},
        {"ReadChars", true,
         [](Bytes &got) {
             uint8_t record[256];
             int32_t r = ReadChars(0, record);
             got.assign(record + 1, record + 1 + record[0]);
             return r;
         },
         0, report},
        {"ReadOriginalData", true,
         [](Bytes &got) {
             uint8_t data[64];
             int32_t count = -1;
             int32_t r = ReadOriginalData(1000, sizeof data, data, &count);
             got.assign(data, data + count);
             return r;
         },
         0, report},
        {"ReadOriginalData into 4 bytes", true,
         [](Bytes &got) {
             // The buffer is larger than the capacity of 4 passed to the call, so the filler in
             // its upper half reveals a write beyond that capacity.
             uint8_t data[8];
             std::memset(data, 0xEE, sizeof data);
             int32_t count = -1;
             int32_t r = ReadOriginalData(1000, 4, data, &count);
             EXPECT_EQ(ToHex(data + 4, 4), "EEEEEEEE") << "written past the capacity";
             got.assign(data, data + count);
             return r;
         },
         0, report.substr(0, 8)},
        {"the rest of that report", false,
         [](Bytes &got) {
             // The preceding case took four bytes, which are 8 hex digits, so this one expects the
             // report from digit 8 onward without a new report being made.
             uint8_t record[256];
             int32_t r = ReadChars(0, record);
             got.assign(record + 1, record + 1 + record[0]);
             return r;
         },
         0, report.substr(8)},
        {"ReadChar with nothing", false,
         [](Bytes &got) {
             uint8_t record[256];
             // The count byte starts out nonzero, so an empty result proves that the call itself
             // set it to 0.
             record[0] = 0xEE;
             int32_t r = ReadChar(record);
             got.assign(record + 1, record + 1 + record[0]);
             return r;
         },
         -1, ""},
        {"ReadOriginalData with nothing", false,
         [](Bytes &got) {
             uint8_t data[64];
             // The call has to set the count even when nothing arrives, because data + count is a
             // valid empty range only at 0.
             int32_t count = -1;
             int32_t r = ReadOriginalData(300, sizeof data, data, &count);
             got.assign(data, data + count);
             return r;
         },
         -1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.report) {
            ASSERT_TRUE(reader.ReportCard("card1"));
        }
        Bytes got;
        EXPECT_EQ(c.receive(got), c.want);
        EXPECT_EQ(ToHex(got), c.bytes);
    }
    EXPECT_EQ(Logged(), before) << "a raw receive sent something";
    EXPECT_EQ(IsAutoRead(), 0);
}

namespace {
// A link of -1 marks a report not yet seen; the waiting loop below ends once it changes.
struct ExReport {
    std::string text, source;
    int32_t link = -1;
};
// Guards g_ex, which the auto-read worker fills through the callback while the test thread
// searches it.
std::mutex g_ex_mu;
std::vector<ExReport> g_ex;
void QXAPI_CALL CollectEx(const char *text, int32_t linkType, const char *source) {
    std::lock_guard<std::mutex> l(g_ex_mu);
    // Both texts are copied into strings, so the entry does not depend on the caller's pointers.
    // The initialisers follow the member order of ExReport, which differs from the parameter
    // order.
    g_ex.push_back({text, source, linkType});
}
}  // namespace

// Starts auto-read on a UDP link with only the extended callback set, brings a card into the field
// and waits for its report with link type and sender address.
TEST(LibReaderServicesUdp, OnAutoReadExGetsTheLinkTypeAndTheSender) {
    Reader reader;
    reader.Configure({{"address", kAddr}});
    LibLink env(LinkKind::Udp, reader);
    ASSERT_EQ(WiegandMode(kAddr, kReportSettings), 0);
    ASSERT_EQ(SetWiegandStatus(kAddr, 0x13), 0);  // also the request whose sender gets the reports
    {
        std::lock_guard<std::mutex> l(g_ex_mu);
        g_ex.clear();
    }
    SetOnAutoRead(nullptr);
    ASSERT_EQ(SetOnAutoReadEx(CollectEx), 0);
    AutoRead_Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the worker is listening
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}));
    const std::string want = ToHex(BuildReply(0x00, kReplyAddr, Hex("0A0B0C0D")));
    ExReport seen;
    // Waits up to 400 times 10 ms, about 4 seconds, and stops at the first pass that finds the
    // report. Sleeping before taking the lock leaves the callback free to add entries meanwhile.
    for (int i = 0; i < 400 && seen.link == -1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> l(g_ex_mu);
        for (const auto &r : g_ex)
            if (r.text == want)
                seen = r;
    }
    // Auto-read is stopped and the callback removed before the assertions, since a failing ASSERT
    // returns at once and would leave the worker running.
    AutoRead_Stop();
    SetOnAutoReadEx(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(seen.text, want) << "no report reached the callback";
    EXPECT_EQ(seen.link, 2);
    EXPECT_EQ(seen.source, "127.0.0.1");
}
