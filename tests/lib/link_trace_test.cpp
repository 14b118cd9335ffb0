// The frame trace that QXAPI_TRACE installs: its line format, the masking of key material, the link
// events, and the reason of a failed open kept for QX_GetLastError.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"
#include "transport/link_trace.h"

using qxtest::PtyReader;

namespace {

void Collect(const std::string &line, void *lines) {
    static_cast<std::vector<std::string> *>(lines)->push_back(line);
}

class LinkTrace : public ::testing::Test {
protected:
    void Start(bool showKeys) {
        qx::trace::Install(qx::DefaultReader().Link(), &Collect, &lines, showKeys);
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
    }
    void TearDown() override {
        CloseComm();
        qx::trace::Install(qx::DefaultReader().Link(), nullptr, nullptr, false);
    }
    // The hex of the first line sent / received after the open.
    std::string Frame(const char *arrow, size_t nth = 0) const {
        for (const auto &line : lines) {
            const size_t at = line.find(arrow);
            if (at != std::string::npos && nth-- == 0)
                return line.substr(at + 4);
        }
        return {};
    }
    PtyReader reader;
    std::vector<std::string> lines;
};

TEST_F(LinkTrace, OneLinePerFrameWithTimeLinkDirectionAndHex) {
    Start(false);
    reader.ReplyWith({{0x00, 'V', '1'}});
    char version[256];
    ASSERT_EQ(GetVersionNum(0, version), 0);
    const std::regex sent(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} serial -> 028.000A0100[0-9A-F]{2}03)");
    const std::regex received(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} serial <- 028.0003005631[0-9A-F]{2}03)");
    std::vector<std::string> frames;
    for (const auto &l : lines)
        if (l.find(" -> ") != std::string::npos || l.find(" <- ") != std::string::npos)
            frames.push_back(l);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(std::regex_match(frames[0], sent)) << frames[0];
    EXPECT_TRUE(std::regex_match(frames[1], received)) << frames[1];
    EXPECT_NE(lines.front().find("serial !! open "), std::string::npos) << lines.front();
}

TEST_F(LinkTrace, KeyMaterialIsMaskedUnlessAskedFor) {
    const uint8_t key[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    uint8_t trailer[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xFF, 0x07,
                           0x80, 0x69, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    const uint8_t desKey[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (bool showKeys : {false, true}) {
        lines.clear();
        Start(showKeys);
        ASSERT_EQ(MF_LoadKey(0, key), 0);
        ASSERT_EQ(MF_StoreKeyToEE(0, 0x60, 5, key), 0);
        ASSERT_EQ(MF_Write(0, 7, 1, trailer), 0);  // a sector trailer: keys A and B
        ASSERT_EQ(MF_Write(0, 8, 1, trailer), 0);  // a data block: not masked
        ASSERT_EQ(MF_DFEV1_Authenticate(0, 0, 0, 1, desKey), 0);
        const std::string loadKey = Frame(" -> ", 0), store = Frame(" -> ", 1), trailerWrite = Frame(" -> ", 2),
                          dataWrite = Frame(" -> ", 3), auth = Frame(" -> ", 4);
        if (!showKeys) {
            EXPECT_EQ(loadKey.substr(12, 12), "************") << loadKey;
            EXPECT_EQ(store.substr(12, 16), "6005************") << store;
            EXPECT_EQ(trailerWrite.substr(16, 32), "************FF078069************") << trailerWrite;
            EXPECT_EQ(dataWrite.substr(16, 32), "A0A1A2A3A4A5FF078069B0B1B2B3B4B5") << dataWrite;
            EXPECT_EQ(auth.substr(12, 6) + auth.substr(18, 32), "000001" + std::string(32, '*')) << auth;
        } else {
            EXPECT_EQ(loadKey.substr(12, 12), "A0A1A2A3A4A5");
            EXPECT_EQ(trailerWrite.substr(16, 32), "A0A1A2A3A4A5FF078069B0B1B2B3B4B5");
            EXPECT_EQ(auth.substr(18, 16), "1122334455667788");
        }
        TearDown();
    }
}

TEST_F(LinkTrace, NoReplyIsAnEvent) {
    Start(false);
    reader.SetScript([](const qxtest::Request &) { return PtyReader::Answer{}; });
    char version[256];
    EXPECT_EQ(GetVersionNum(0, version), -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("serial !! no reply to command 0A within 500 ms"), std::string::npos) << lines.back();
}

TEST(LinkOpenFailure, TheReasonIsKeptAndClearedByTheNextOpen) {
    setenv("QXAPI_COM7", "/nonexistent/tty", 1);
    QX_SetCommunicationType(0);
    EXPECT_EQ(OpenComm("COM7", 115200), -1);
    char text[128] = {};
    const int32_t n = QX_GetLastError(text, sizeof text);
    EXPECT_STREQ(text, "/nonexistent/tty: no such device");
    EXPECT_EQ(n, int32_t(std::strlen(text)));
    EXPECT_EQ(QX_GetLastError(nullptr, 0), n);
    char small[5] = {};
    EXPECT_EQ(QX_GetLastError(small, sizeof small), 4);
    EXPECT_STREQ(small, "/non");

    setenv("QXAPI_COM7", "/dev/null", 1);  // a device, but not a serial port
    EXPECT_EQ(OpenComm("COM7", 115200), -1);
    QX_GetLastError(text, sizeof text);
    EXPECT_STREQ(text, "/dev/null: not a serial port");

    PtyReader reader(8);
    EXPECT_EQ(OpenComm("COM8", 115200), 0);
    EXPECT_EQ(QX_GetLastError(text, sizeof text), 0);
    CloseComm();
}

}  // namespace
