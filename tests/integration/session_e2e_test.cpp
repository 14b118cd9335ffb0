// The host library against the virtual reader on each link: a whole MIFARE 1K session, faults on
// the link giving the library's results (and the next command working again), auto-read reports.
#include <gtest/gtest.h>
#include <qxapi.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "cards/desfire_ev1.h"
#include "cards/mifare_classic.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class LibSession : public ::testing::TestWithParam<LinkKind> {
protected:
    void SetUp() override {
        reader.Configure({{"address", 1}});
        card = std::dynamic_pointer_cast<MifareClassicCard>(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));
        reader.AddCard(card);
        env = std::make_unique<LibLink>(GetParam(), reader);
    }
    void TearDown() override { env.reset(); }
    Reader reader;
    std::shared_ptr<MifareClassicCard> card;
    std::unique_ptr<LibLink> env;
};

std::string Version() {
    char text[300] = {};
    int r = GetVersionNum(1, text);
    return r == 0 ? std::string(text) : "error " + std::to_string(r);
}

}  // namespace

TEST_P(LibSession, WholeMifare1KSession) {
    uint8_t atqa[2] = {}, serial[5] = {}, extra = 0;
    ASSERT_EQ(MF_Request(1, 0, atqa), 0);
    EXPECT_EQ(atqa[0], 0x04);
    ASSERT_EQ(MF_Anticoll(1, serial, &extra), 0);
    EXPECT_EQ(0, std::memcmp(serial, "\xA1\xB2\xC3\xD4", 4));
    ASSERT_EQ(MF_Select(1, serial), 0);
    const uint8_t key[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(MF_LoadKey(1, key), 0);
    ASSERT_EQ(MF_Auth(1, 0x60, serial, 4), 0);  // serial is zero-terminated by serial[4]

    uint8_t data[64], back[64] = {};
    for (int i = 0; i < 48; ++i)
        data[i] = uint8_t(i * 7);
    ASSERT_EQ(MF_Write(1, 4, 3, data), 0);
    ASSERT_EQ(MF_Read(1, 4, 3, back), 0);
    EXPECT_EQ(0, std::memcmp(data, back, 48));

    ASSERT_EQ(MF_InitValue(1, 5, 100), 0);
    int32_t value = 0;
    ASSERT_EQ(MF_ReadValue(1, 5, &value), 0);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(MF_Increment(1, 5, 20), 0);
    EXPECT_EQ(MF_Transfer(1, 5), 0);
    EXPECT_EQ(MF_Decrement(1, 5, 50), 0);
    EXPECT_EQ(MF_Transfer(1, 6), 0);
    EXPECT_EQ(MF_Restore(1, 5), 0);
    ASSERT_EQ(MF_ReadValue(1, 5, &value), 0);
    EXPECT_EQ(value, 120);
    EXPECT_EQ(MF_ReadValue(1, 6, &value), 0x23);  // value 70 landed with block 5's address byte
    EXPECT_EQ(card->Raw(6), MifareClassicCard::ValueBlock(70, 5));

    EXPECT_EQ(MF_Halt(1, 0), 0);
    EXPECT_EQ(MF_Request(1, 1, atqa), 0x11);  // request idle: the halted card keeps quiet
    EXPECT_EQ(MF_Request(1, 0, atqa), 0);
}

TEST_P(LibSession, FaultsGiveTheLibraryResultAndTheNextCommandWorks) {
    LinkKind kind = GetParam();
    const std::string good = Version();
    ASSERT_EQ(good.rfind("QXSIM", 0), 0u) << good;
    struct Case {
        const char *fault;
        std::set<int> serial, udp, usb;  // empty: the fault does not apply to that link
    } cases[] = {
        {"noreply", {-1}, {-1}, {-1}},
        {"delay:700", {-1}, {-1}, {0}},  // past the serial and UDP waits, within the USB report wait
        {"badbcc", {-1}, {7}, {7}},      // the serial port checks the BCC itself
        {"badetx", {3}, {3}, {3}},
        {"header", {5}, {5}, {5}},
        {"address", {8}, {8}, {8}},
        {"truncate", {-1}, {7, 3}, {7, 3}},
        {"garbage:3", {0}, {2}, {2}},  // a serial port passes over the bytes before a reply's STX
        {"split:2", {}, {4}, {}},      // "02 80" alone is taken as the whole reply
        {"source", {}, {0}, {}},       // the library takes a reply from any source
    };
    for (const auto &c : cases) {
        const auto &want = kind == LinkKind::Serial ? c.serial : kind == LinkKind::Udp ? c.udp : c.usb;
        if (want.empty())
            continue;
        env->link().Faults().Once(*ParseFault(c.fault));
        char text[300] = {};
        int r = GetVersionNum(1, text);
        EXPECT_TRUE(want.count(r)) << c.fault << " gave " << r;
        if (std::string(c.fault).rfind("delay", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(Version(), good) << "after " << c.fault;
    }
}

// A reply that comes after its command gave up is passed over: a reply that arrives during the next
// exchange (600 ms), and one that waits in the input until the next request (3000 ms).
TEST_P(LibSession, ALateReplyIsPassedOverByTheCommandsAfterIt) {
    const std::string good = Version();
    for (int delayMs : {600, 3000}) {
        SCOPED_TRACE(delayMs);
        env->link().Faults().Once(*ParseFault("delay:" + std::to_string(delayMs)));
        const auto start = std::chrono::steady_clock::now();
        char text[300] = {};
        const int r = GetVersionNum(1, text);
        if (GetParam() == LinkKind::Serial) {
            EXPECT_EQ(r, -1) << "the reply must begin within 500 ms";
        }
        if (delayMs > 1000)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(delayMs + 200));
        int failed = 0;
        for (int i = 0; i < 100; ++i)
            failed += Version() != good;
        EXPECT_EQ(failed, 0);
    }
}

TEST(LibSerial, ReaderThatVanishesMidFrameIsBackAfterReopening) {
    Reader reader;
    reader.Configure({{"address", 1}});
    auto env = std::make_unique<LibLink>(LinkKind::Serial, reader);
    env->link().Faults().Once(*ParseFault("vanish"));
    char text[300] = {};
    EXPECT_EQ(GetVersionNum(1, text), -1);
    for (int i = 0; i < 100 && env->pty()->Renewals() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    env->Disconnect();
    ASSERT_TRUE(env->Connect());
    EXPECT_EQ(Version().rfind("QXSIM", 0), 0u);
}

namespace {
std::mutex g_reports_mu;
std::vector<std::string> g_reports;
void QXAPI_CALL CollectReport(const char *text) {
    std::lock_guard<std::mutex> l(g_reports_mu);
    g_reports.emplace_back(text);
}
}  // namespace

// Waits up to 4 s for a report holding `want`.
bool ReportSeen(const std::string &want) {
    for (int i = 0; i < 400; ++i) {
        {
            std::lock_guard<std::mutex> l(g_reports_mu);
            for (const auto &r : g_reports)
                if (r.find(want) != std::string::npos)
                    return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void StartCollecting() {
    {
        std::lock_guard<std::mutex> l(g_reports_mu);
        g_reports.clear();
    }
    SetOnAutoRead(CollectReport);
    AutoRead_Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the worker is listening
}

void StopCollecting() {
    AutoRead_Stop();
    SetOnAutoRead(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST_P(LibSession, AutoReadReportsReachOnAutoRead) {
    // "Reader Enable", block 0 (the UID), framed output; then the Wiegand status that enables it.
    const uint8_t settings[11] = {0x00, 0x00, 0x26, 0x13, 0x00, 0x00, 0, 0, 0, 0, 0};
    ASSERT_EQ(WiegandMode(1, settings), 0);
    ASSERT_EQ(SetWiegandStatus(1, 0x13), 0);
    StartCollecting();
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}));
    std::string want = ToHex(BuildReply(0x00, 1, *FromHex("0A0B0C0D")));
    bool seen = ReportSeen(want);
    StopCollecting();
    EXPECT_TRUE(seen) << "expected " << want;
}

TEST_P(LibSession, AutoReadReportsTheFileAndBlockTheReaderWasToldToRead) {
    // Framed output (bare 4-byte reports could be taken on UDP for the first half of a split
    // reply); ISO 15693 block 2; the DESFire file the stored file setting names, read with the key
    // stored for key number 0 (all zero, DES).
    const uint8_t settings[11] = {0x00, 0x00, 0x26, 0x13, 0x00, 0x00, 2, 0, 0, 0, 0};
    const uint8_t zero[24] = {};
    ASSERT_EQ(WiegandMode(1, settings), 0);
    ASSERT_EQ(MF_DFEV1_KeySetting(1, 0, 0, zero), 0);
    ASSERT_EQ(MF_DFEV1_FileSetting(1, 0x123456, 0, 5, 0, 0, 2, 4, 0), 0);
    ASSERT_EQ(SetWiegandStatus(1, 0x13), 0);
    auto desfire = MakeCard(
        {{"type", "desfire"}, {"uid", "04C1C2C3C4C5C6"}, {"applications", {{{"aid", 0x123456}, {"keys", 1}}}}});
    DesfireCard::File file;
    file.access = 0x0000;  // every right with key 0
    file.data = *FromHex("00112233445566778899");
    std::dynamic_pointer_cast<DesfireCard>(desfire)->Apps().at(0x123456).files[5] = file;

    StartCollecting();
    reader.AddCard(MakeCard({{"type", "iso15693"}, {"uid", "1122334455667788"}, {"data", "000000001111111122222222"}}));
    reader.AddCard(desfire);
    bool tag = ReportSeen(ToHex(BuildReply(0x00, 1, *FromHex("22222222"))));
    bool file4 = ReportSeen(ToHex(BuildReply(0x00, 1, *FromHex("22334455"))));
    StopCollecting();
    EXPECT_TRUE(tag);
    EXPECT_TRUE(file4);
}

INSTANTIATE_TEST_SUITE_P(Links, LibSession, ::testing::Values(LinkKind::Serial, LinkKind::Udp, LinkKind::Usb),
                         [](const auto &suite) { return std::string(LinkName(suite.param)); });
