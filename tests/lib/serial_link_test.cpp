// The serial link over a real pseudo-terminal, with a scripted reader on the master side.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"
#include "transport/communication.h"
#include "transport/serial_port.h"

// Stand-ins for the terminal calls of the serial port, so that a driver that refuses the settings can
// be shown: this program's definitions come before the C library's.
namespace termfault {
enum Fault { kNone, kSetFails, kSetIgnored, kExclusiveFails };
std::atomic<Fault> active{kNone};
}  // namespace termfault

extern "C" int tcsetattr(int fd, int action, const struct termios *settings) {
    using Real = int (*)(int, int, const struct termios *);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
    if (termfault::active == termfault::kSetFails) {
        errno = EINVAL;
        return -1;
    }
    if (termfault::active == termfault::kSetIgnored)
        return 0;  // reports success, applies nothing
    return real(fd, action, settings);
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    using Real = int (*)(int, unsigned long, ...);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ioctl"));
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (request == TIOCEXCL && termfault::active == termfault::kExclusiveFails) {
        errno = EBUSY;
        return -1;
    }
    return real(fd, request, argument);
}

using namespace std::chrono;
using qxtest::Bytes;
using qxtest::Hex;
using qxtest::PtyReader;

namespace {

class SerialLink : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
    }
    void TearDown() override { CloseComm(); }
    int32_t Exec(uint8_t command, const Bytes &payload, Bytes *data = nullptr, uint8_t checkFrame = 1) {
        uint8_t out[256] = {};
        uint16_t n = 0xFFFF;
        const int32_t r =
            qx::DefaultReader().Execute(0, command, static_cast<uint16_t>(payload.size()), 0,
                                        payload.empty() ? nullptr : payload.data(), out, &n, 500, checkFrame);
        if (data)
            *data = Bytes(out, out + n);
        lastLen = n;
        return r;
    }
    PtyReader reader{1};
    uint16_t lastLen = 0;
};

long ElapsedMs(steady_clock::time_point since) {
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - since).count());
}

}  // namespace

TEST_F(SerialLink, LongestReplyPasses) {
    Bytes data(255, 0x5A);
    data[0] = 0x00;
    reader.ReplyWith({data});
    Bytes got;
    EXPECT_EQ(Exec(0x41, Hex("04 01"), &got), 0);
    EXPECT_EQ(got, data);
}

TEST_F(SerialLink, BadBccIsNoReply) {
    reader.SetScript([](const qxtest::Request &r) {
        Bytes f = qxtest::ReplyTo(r, {0x00, 0x11});
        f[f.size() - 2] ^= 0xFF;
        return PtyReader::Answer{f, 0};
    });
    EXPECT_EQ(Exec(0x0A, {}), -1);
    EXPECT_EQ(lastLen, 0);
    EXPECT_EQ(reader.RequestCount(), 1u) << "one attempt only";
}

TEST_F(SerialLink, SilentReaderFailsAfterTheByteWait) {
    reader.SetScript([](const qxtest::Request &) { return PtyReader::Answer{}; });
    const auto t0 = steady_clock::now();
    EXPECT_EQ(Exec(0x0A, {}), -1);
    const long ms = ElapsedMs(t0);
    EXPECT_GE(ms, 450);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(lastLen, 0);
    EXPECT_EQ(reader.RequestCount(), 1u);
}

TEST_F(SerialLink, ReplyThatIsAlreadyThereIsReceived) {
    // The reply is written as soon as the request arrives, before the library starts reading.
    reader.ReplyWith({Hex("00 41 42")});
    for (int i = 0; i < 20; ++i) {
        Bytes got;
        ASSERT_EQ(Exec(0x0A, {}, &got), 0) << "round " << i;
        EXPECT_EQ(got, Hex(i == 0 ? "00 41 42" : "00"));
    }
}

TEST_F(SerialLink, ReplyAfterADelayWithinTheWait) {
    reader.SetScript([](const qxtest::Request &r) { return PtyReader::Answer{qxtest::ReplyTo(r, {0x00, 0x07}), 300}; });
    Bytes got;
    EXPECT_EQ(Exec(0x0A, {}, &got), 0);
    EXPECT_EQ(got, Hex("00 07"));
}

TEST_F(SerialLink, RawReceiveEndsAtSilence) {
    reader.Send(Hex("01 02 03 04 05"));
    uint8_t buf[64] = {};
    uint16_t n = 0;
    const auto t0 = steady_clock::now();
    EXPECT_EQ(qx::DefaultReader().ReceiveRaw(100, buf, sizeof buf, &n, nullptr, nullptr, true), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Bytes(buf, buf + n), Hex("01 02 03 04 05"));
    EXPECT_GE(ElapsedMs(t0), 450) << "a raw receive waits for 500 ms of silence";
}

TEST_F(SerialLink, RawReceiveStopsAtItsCapacity) {
    reader.Send(Bytes(40, 0x33));
    uint8_t buf[16];
    std::fill(std::begin(buf), std::end(buf), 0);
    uint16_t n = 0;
    EXPECT_EQ(qx::DefaultReader().ReceiveRaw(100, buf, 10, &n, nullptr, nullptr, true), 0);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(buf[10], 0);
}

TEST_F(SerialLink, RawExecuteReturnsTheBytesAsDelivered) {
    reader.ReplyWith({Hex("00 99")});
    Bytes got;
    EXPECT_EQ(Exec(0x1B, {}, &got, 0), 0);
    const Bytes req = reader.Requests().back().raw;
    EXPECT_EQ(got, qxtest::ReplyFrame(req[1], req[2], Hex("00 99")));
}

TEST_F(SerialLink, FrameErrorsAfterTheSerialChecks) {
    // Wrong header (a stale sequence) and wrong ETX pass the serial read and fail the frame check.
    reader.SetScript([](const qxtest::Request &r) {
        Bytes f = qxtest::ReplyTo(r, {0x00});
        f[1] ^= 0x10;
        f[f.size() - 2] ^= 0x10;
        return PtyReader::Answer{f, 0};
    });
    EXPECT_EQ(Exec(0x0A, {}), 5);
    EXPECT_EQ(lastLen, 0);
    reader.SetScript([](const qxtest::Request &r) {
        Bytes f = qxtest::ReplyTo(r, {0x00});
        f.back() = 0x04;
        return PtyReader::Answer{f, 0};
    });
    EXPECT_EQ(Exec(0x0A, {}), 3);
}

TEST_F(SerialLink, NullPayloadIsRefusedBeforeSending) {
    uint8_t out[256];
    uint16_t n = 0x1234;
    EXPECT_EQ(qx::DefaultReader().Execute(0, 0x10, 3, 0, nullptr, out, &n, 500, 1), -1);
    EXPECT_EQ(n, 0x1234);
    EXPECT_FALSE(reader.WaitForRequests(1, 200));
}

TEST(SerialPortNames, PortNumberToDevice) {
    ::setenv("QXAPI_COM7", "/dev/pts/77", 1);
    EXPECT_EQ(SerialPort::DevicePathForPort(7), "/dev/pts/77");
    ::unsetenv("QXAPI_COM7");
    EXPECT_EQ(SerialPort::DevicePathForPort(7), "/dev/ttyS6");
    EXPECT_EQ(SerialPort::DevicePathForPort(10), "/dev/ttyS9");
}

// The list of opened ports: reuse, reopen at a new rate, close the current one only.
TEST(SerialPortList, OpenReopenAndClose) {
    PtyReader r3{3};
    PtyReader r4{4};
    LinkSelector link;
    ASSERT_EQ(link.OpenSerialPort(3, 9600), 0);
    SerialPort *port3 = link.CurrentSerialPort();
    ASSERT_NE(port3, nullptr);
    EXPECT_EQ(link.OpenSerialPort(3, 9600), 0);
    EXPECT_EQ(link.SerialPorts().size(), 1u);
    EXPECT_EQ(link.CurrentSerialPort(), port3);

    EXPECT_EQ(link.OpenSerialPort(3, 115200), 0);
    EXPECT_EQ(link.SerialPorts().size(), 1u);
    EXPECT_EQ(link.CurrentSerialPort(), port3);
    EXPECT_EQ(port3->baudRate, 115200);

    ASSERT_EQ(link.OpenSerialPort(4, 9600), 0);
    EXPECT_EQ(link.SerialPorts().size(), 2u);
    EXPECT_EQ(link.CloseSerialPort(), 0);
    EXPECT_EQ(link.CurrentSerialPort(), nullptr);
    ASSERT_EQ(link.SerialPorts().size(), 1u);
    EXPECT_TRUE(link.SerialPorts().front()->IsOpen());
    EXPECT_EQ(link.OpenSerialPort(3, 115200), 0);
    EXPECT_EQ(link.CurrentSerialPort(), port3);
    EXPECT_EQ(link.CloseSerialPort(), 0);
    EXPECT_EQ(link.CloseSerialPort(), 0) << "closing with no current port is fine";
}

TEST(SerialPortList, FailedReopenKeepsLaterPorts) {
    auto r3 = std::make_unique<PtyReader>(3);
    PtyReader r4{4};
    LinkSelector link;
    ASSERT_EQ(link.OpenSerialPort(3, 9600), 0);
    ASSERT_EQ(link.OpenSerialPort(4, 9600), 0);
    r3.reset();  // port 3's device is gone
    EXPECT_EQ(link.OpenSerialPort(3, 19200), -1);
    EXPECT_EQ(link.CurrentSerialPort(), nullptr);
    ASSERT_EQ(link.SerialPorts().size(), 1u);
    EXPECT_EQ(link.SerialPorts().front()->portNumber, 4);
    EXPECT_EQ(link.OpenSerialPort(4, 9600), 0);
    EXPECT_TRUE(link.CurrentSerialPort()->IsOpen());
}

TEST(SerialPortList, PortIsNotShared) {
    PtyReader r5{5};
    LinkSelector a;
    LinkSelector b;
    ASSERT_EQ(a.OpenSerialPort(5, 9600), 0);
    EXPECT_EQ(b.OpenSerialPort(5, 9600), -1);
    EXPECT_EQ(b.SerialPorts().size(), 0u);
}

// A port whose settings the driver refuses, or that cannot be had alone, is not reported open; once the
// driver behaves, the same port opens.
TEST(SerialPortOpen, SettingsThatDoNotApplyFailTheOpen) {
    PtyReader r6{6};
    // Each case asks for a rate other than the one the port was left at, so that ignored settings show.
    const struct {
        termfault::Fault fault;
        int32_t baud;
    } cases[] = {{termfault::kSetFails, 115200}, {termfault::kSetIgnored, 57600}, {termfault::kExclusiveFails, 9600}};
    for (const auto &[fault, baud] : cases) {
        SCOPED_TRACE(static_cast<int>(fault));
        SerialPort port;
        port.portNumber = 6;
        port.baudRate = baud;
        termfault::active = fault;
        EXPECT_EQ(port.Open(), SerialPort::kOpenFailed);
        termfault::active = termfault::kNone;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.Write(Hex("02 80 00 01").data(), 4), -1);
        EXPECT_EQ(port.Open(), 0);
        EXPECT_TRUE(port.IsOpen());
    }
}
