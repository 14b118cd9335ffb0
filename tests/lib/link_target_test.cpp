// Link targets: the one parser of the text that names a link, and opening a link from it on a reader
// object (each reader with its own last error and trace name).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"
#include "support/udp_reader.h"
#include "transport/link_trace.h"

using qxtest::Bytes;
using qxtest::PtyReader;

namespace {

// One row of the table below: a text and each value the parser must fill in for it. The rows are
// positional initialisers, so the field order here decides which number means what. Link types are
// 0 serial, 1 USB and 2 UDP, and parts the text does not give are expected as 0 or an empty
// string.
struct Good {
    const char *text;
    int32_t linkType, comPort;
    const char *device, *host;
    int32_t remotePort, localPort, usbIndex, baud, address;
};

// The variable QXAPI_COM7 replaces the device of COM7. Without such a variable COMn maps to
// ttyS(n-1), so com12 gives /dev/ttyS11, and the prefix is accepted in lower case too.
TEST(LinkTarget, ParsesEachKindWithItsOptions) {
    ::setenv("QXAPI_COM7", "/dev/ttyACM3", 1);
    const Good cases[] = {
        {"COM7", 0, 7, "/dev/ttyACM3", "", 0, 0, 0, 0, 0},
        {"com12:baud=115200", 0, 12, "/dev/ttyS11", "", 0, 0, 0, 115200, 0},
        {"/dev/ttyUSB0", 0, 0, "/dev/ttyUSB0", "", 0, 0, 0, 0, 0},
        // Colons inside a device path stay part of it; only trailing options are taken off.
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:address=5:baud=9600", 0, 0,
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "", 0, 0, 0, 9600, 5},
        {"udp:10.0.0.7:4000", 2, 0, "", "10.0.0.7", 4000, 0, 0, 0, 0},
        {"udp:reader.local:4000:4001:address=4095", 2, 0, "", "reader.local", 4000, 4001, 0, 0, 4095},
        {"usb", 1, 0, "", "", 0, 0, 0, 0, 0},
        {"usb:3:address=1", 1, 0, "", "", 0, 0, 3, 0, 1},
    };
    for (const Good &c : cases) {
        SCOPED_TRACE(c.text);
        QXTarget t{};
        // Filled beforehand so that a success that leaves the buffer alone would be caught: the
        // parser must write an empty string.
        char error[128] = "untouched";
        ASSERT_EQ(QX_ParseTarget(c.text, &t, error, sizeof error), 0);
        EXPECT_STREQ(error, "");
        EXPECT_EQ(t.linkType, c.linkType);
        EXPECT_EQ(t.comPort, c.comPort);
        EXPECT_STREQ(t.device, c.device);
        EXPECT_STREQ(t.host, c.host);
        EXPECT_EQ(t.remotePort, c.remotePort);
        EXPECT_EQ(t.localPort, c.localPort);
        EXPECT_EQ(t.usbIndex, c.usbIndex);
        EXPECT_EQ(t.baud, c.baud);
        EXPECT_EQ(t.address, c.address);
    }
    ::unsetenv("QXAPI_COM7");
}

// The numeric rows sit just outside the accepted ranges: COM0 and COM100, address 4096, ports 0
// and 65536, USB index -1 and 127. The wording is compared exactly, so a change to a message needs
// a change here.
TEST(LinkTarget, RefusesMalformedTextsWithTheReason) {
    const std::pair<const char *, const char *> cases[] = {
        {"", "no target: COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]"},
        {"ttyUSB0", "unknown target 'ttyUSB0': COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]"},
        {"COM0", "'COM0': serial ports are COM1-COM99"},
        {"COM100", "'COM100': serial ports are COM1-COM99"},
        {"COM1:baud=12345", "baud=12345: not a rate the serial link supports"},
        {"COM1:baud=", "baud=: not a rate the serial link supports"},
        {"COM1:address=4096", "address=4096: the address must be 0-4095"},
        {"COM1:speed=9600", "unknown option 'speed' (baud=N or address=N)"},
        {"udp:10.0.0.7", "udp target: udp:HOST:PORT[:LOCAL]"},
        {"udp::4000", "udp target: udp:HOST:PORT[:LOCAL]"},
        {"udp:10.0.0.7:0", "udp target: the port must be 1-65535"},
        {"udp:10.0.0.7:65536", "udp target: the port must be 1-65535"},
        {"udp:10.0.0.7:4000:x", "udp target: the local port must be 0-65535"},
        {"udp:10.0.0.7:4000:baud=9600", "baud= applies to serial targets only"},
        {"usb:127", "usb target: usb or usb:N with N 0-126"},
        {"usb:-1", "usb target: usb or usb:N with N 0-126"},
    };
    for (const auto &[text, reason] : cases) {
        SCOPED_TRACE(text);
        QXTarget t{};
        // A value no row asks for, so the check for 0 below proves that a refusal clears the
        // target instead of leaving it as it was.
        t.baud = 77;
        char error[128] = {};
        EXPECT_EQ(QX_ParseTarget(text, &t, error, sizeof error), -1);
        EXPECT_STREQ(error, reason);
        EXPECT_EQ(t.baud, 0) << "nothing of a refused text is left in the target";
    }
    // The path is 5 + 300 = 305 characters, over the limit of 255. The target pointer is null
    // here, and the reason must still be reported.
    const std::string longPath = "/dev/" + std::string(300, 'x');
    char error[128] = {};
    EXPECT_EQ(QX_ParseTarget(longPath.c_str(), nullptr, error, sizeof error), -1);
    EXPECT_STREQ(error, "the device path is longer than 255 characters");
}

// Reads the error of the reader selected at the moment of the call, so its result depends on the
// last QX_UseReader.
std::string LastError() {
    char text[256] = {};
    QX_GetLastError(text, sizeof text);
    return text;
}

// The port variables must play no part when a path is given. COM60's is removed, so only the path
// can lead to the reader, and COM99's holds a marker that would show if the open borrowed that
// slot for itself.
TEST(LinkTarget, OpensADevicePathWithoutTheEnvironment) {
    PtyReader device{60};
    ::unsetenv("QXAPI_COM60");
    ::setenv("QXAPI_COM99", "/the/user/own", 1);
    // The leading 0x00 is the status; the remaining bytes are the version text, hence "OK" below.
    device.ReplyWith({Bytes{0x00, 'O', 'K'}});
    ASSERT_EQ(QX_OpenTarget((device.SlavePath() + ":baud=115200").c_str()), 0);
    EXPECT_EQ(QX_GetCommunicationType(), 0);
    char version[256] = {};
    EXPECT_EQ(GetVersionNum(0, version), 0);
    EXPECT_STREQ(version, "OK");
    EXPECT_STREQ(std::getenv("QXAPI_COM99"), "/the/user/own");
    EXPECT_EQ(std::getenv("QXAPI_COM60"), nullptr);
    CloseComm();
    ::unsetenv("QXAPI_COM99");
}

TEST(LinkTarget, OpensUdpByHostName) {
    qxtest::UdpReader device;
    device.SetScript([](const qxtest::Request &r) {
        return std::vector<qxtest::UdpReader::Datagram>{{qxtest::ReplyTo(r, Bytes{0x00, 'U'}), 0}};
    });
    // Work is done on a separate reader, which has to be selected before the open because
    // QX_OpenTarget takes no reader number.
    const int32_t id = QX_CreateReader();
    ASSERT_EQ(QX_UseReader(id), 0);
    ASSERT_EQ(QX_OpenTarget(("udp:localhost:" + std::to_string(device.Port())).c_str()), 0) << LastError();
    EXPECT_EQ(QX_GetCommunicationType(), 2);
    char version[256] = {};
    EXPECT_EQ(GetVersionNum(0, version), 0);
    EXPECT_STREQ(version, "U");
    // The default reader is selected again before the other one is destroyed. Its link has not
    // been closed by then, and destroying it must still return 0.
    QX_UseReader(0);
    EXPECT_EQ(QX_DestroyReader(id), 0);
}

TEST(LinkTarget, EachReaderKeepsItsOwnLastErrorAndTraceName) {
    std::vector<std::string> lines;
    // The sink is installed through the default reader's link, yet the line checked below comes
    // from the reader created afterwards.
    qx::trace::Install(
        qx::DefaultReader().Link(),
        [](const std::string &line, void *context) {
            static_cast<std::vector<std::string> *>(context)->push_back(line);
        },
        &lines, false);
    const int32_t id = QX_CreateReader();
    ASSERT_EQ(QX_UseReader(id), 0);
    EXPECT_EQ(QX_OpenTarget("/dev/qx-no-such-port"), -1);
    EXPECT_EQ(LastError(), "/dev/qx-no-such-port: no such device");
    // This text is refused while it is parsed, before any open, and its reason must replace the
    // one from the failed open.
    EXPECT_EQ(QX_OpenTarget("udp:10.0.0.7:4000:baud=9600"), -1);
    EXPECT_EQ(LastError(), "baud= applies to serial targets only");
    QX_UseReader(0);
    EXPECT_EQ(LastError(), "") << "the default reader's last error is its own";
    ASSERT_FALSE(lines.empty());
    // A created reader is traced with its number after the link name, as in "serial#" plus the id.
    EXPECT_NE(lines.front().find(" serial#" + std::to_string(id) + " !! /dev/qx-no-such-port: no such device"),
              std::string::npos)
        << lines.front();
    EXPECT_EQ(QX_DestroyReader(id), 0);
    // The sink holds a pointer to the local vector, so it has to be removed before the vector goes
    // out of scope.
    qx::trace::Install(qx::DefaultReader().Link(), nullptr, nullptr, false);
}

}  // namespace
