// The libusb provider against a stand-in for libusb (usb_double.h): readers of both identities with
// their descriptor layouts, a kernel driver holding each interface, scripted replies, timeouts and a
// reader unplugged in the middle of a command.
#include <gtest/gtest.h>
#include <libusb.h>

#include <chrono>
#include <string>
#include <vector>

#include "qxapi.h"
#include "support/frames.h"
#include "transport/usb_device.h"
#include "transport/usb_transport.h"
#include "usb_double.h"

using namespace std::chrono;
using usbdouble::Bytes;

namespace {

constexpr uint8_t kBulk = 2, kInterrupt = 3;
// 04d8:000c: one interrupt OUT and one interrupt IN endpoint ("PIPE00" writes, "PIPE01" reads).
const std::vector<usbdouble::Endpoint> k04d8Endpoints = {{0x01, kInterrupt}, {0x81, kInterrupt}};
// 0471:0666: an interrupt pair, then the bulk pair the reader talks on ("PIPE03" writes, "PIPE02" reads).
const std::vector<usbdouble::Endpoint> k0471Endpoints = {
    {0x81, kInterrupt}, {0x01, kInterrupt}, {0x82, kBulk}, {0x02, kBulk}};

std::string PathOf(const char *identity, const char *location) {
    return std::string("\\\\?\\usb#") + identity + "#" + location + "#" + UsbTransport::ClassIdentifier(2);
}

// Answers a version request with the reader's name, in 64-byte reports.
std::vector<Bytes> Answer(int device, const Bytes &request) {
    qxtest::Request r;
    if (!qxtest::ParseRequest(request, r))
        return {};
    const std::string text = std::string(1, '\0') + "reader " + std::to_string(device);
    const Bytes frame = qxtest::ReplyTo(r, Bytes(text.begin(), text.end()));
    std::vector<Bytes> reports;
    for (size_t at = 0; at < frame.size(); at += 64)
        reports.emplace_back(frame.begin() + long(at), frame.begin() + long(std::min(frame.size(), at + 64)));
    return reports;
}

int32_t Version(std::string *text = nullptr) {
    char buf[300] = {};
    const int32_t r = GetVersionNum(0, buf);
    if (text)
        *text = buf;
    return r;
}

std::vector<int32_t> g_found;
void OnFound(int32_t index) {
    g_found.push_back(index);
}

class LibusbProvider : public ::testing::Test {
protected:
    void SetUp() override {
        usbdouble::Reset(true);
        usbdouble::SetResponder(Answer);
        g_found.clear();
        SearchUSBReadersCallBack(OnFound);
        QX_SetCommunicationType(1);
    }
    void TearDown() override {
        CloseUSBPorts();
        SearchUSBReadersCallBack(nullptr);
    }
    // The transfers made since `from`.
    static std::vector<usbdouble::Transfer> Since(size_t from) {
        const auto all = usbdouble::Transfers();
        return {all.begin() + long(std::min(from, all.size())), all.end()};
    }
};

}  // namespace

TEST_F(LibusbProvider, ReadersAreListedAndNumberedInDeviceListOrder) {
    usbdouble::Add({0x1234, 0x5678, 1, {1}, k04d8Endpoints});  // not a reader
    const int reader04d8 = usbdouble::Add({0x04d8, 0x000c, 1, {2}, k04d8Endpoints});
    const int reader0471 = usbdouble::Add({0x0471, 0x0666, 3, {1, 3}, k0471Endpoints});
    std::vector<std::string> paths;
    ASSERT_TRUE(usb_libusb::Enumerate(UsbTransport::ClassIdentifier(2), paths));
    EXPECT_EQ(paths,
              (std::vector<std::string>{PathOf("vid_04d8&pid_000c", "1-2"), PathOf("vid_0471&pid_0666", "3-1.3")}));
    EXPECT_TRUE(usb_libusb::Enumerate(UsbTransport::ClassIdentifier(0), paths));
    EXPECT_TRUE(paths.empty()) << "attached readers are listed under the common class only";

    EXPECT_EQ(SearchAndOpenUSBPorts(), 2);
    EXPECT_EQ(g_found, (std::vector<int32_t>{0, 1}));
    // Selecting a reader closes the others' pipes: each selection follows a search of its own.
    for (const int32_t index : {1, 0}) {
        ASSERT_EQ(SearchAndOpenUSBPorts(), 2);
        UsingUSBPort(index);
        std::string text;
        EXPECT_EQ(Version(&text), 0);
        EXPECT_EQ(text, "reader " + std::to_string(index == 0 ? reader04d8 : reader0471));
    }
}

// Each identity's pipe names reach the endpoints of its layout with the endpoint's own transfer type:
// a request is written, waiting reports are looked for without waiting, the reply is read.
TEST_F(LibusbProvider, PipesReachTheirEndpointsWithTheirTransferTypes) {
    const int reader04d8 = usbdouble::Add({0x04d8, 0x000c, 1, {2}, k04d8Endpoints});
    const int reader0471 = usbdouble::Add({0x0471, 0x0666, 1, {3}, k0471Endpoints});
    struct Case {
        int32_t index;
        int device;
        uint8_t out, in;
        bool interrupt;
    };
    for (const Case &c : {Case{0, reader04d8, 0x01, 0x81, true}, Case{1, reader0471, 0x02, 0x82, false}}) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(SearchAndOpenUSBPorts(), 2);
        UsingUSBPort(c.index);
        const size_t from = usbdouble::Transfers().size();
        ASSERT_EQ(Version(), 0);
        const auto t = Since(from);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0].endpoint, c.in);  // the look for waiting reports
        EXPECT_EQ(t[0].timeoutMs, 1u);
        EXPECT_EQ(t[0].result, LIBUSB_ERROR_TIMEOUT);
        EXPECT_EQ(t[1].endpoint, c.out);
        EXPECT_EQ(t[1].timeoutMs, UsbTransport::kWriteWaitMs);
        EXPECT_EQ(t[2].endpoint, c.in);
        EXPECT_EQ(t[2].timeoutMs, UsbTransport::kReadWaitMs);
        for (const auto &x : t) {
            EXPECT_EQ(x.device, c.device);
            EXPECT_EQ(x.interrupt, c.interrupt);
        }
        EXPECT_EQ(t[1].result, 0);
        EXPECT_EQ(t[2].result, 0);
    }
    // "MCHP_EPn" is endpoint n, OUT for writing and IN for reading.
    const std::string path = PathOf("vid_04d8&pid_000c", "1-2");
    CloseUSBPorts();
    auto w = usb_libusb::Open(UsbTransport::ClassIdentifier(2), path, "MCHP_EP1", UsbPipeDirection::Write);
    auto r = usb_libusb::Open(UsbTransport::ClassIdentifier(2), path, "MCHP_EP1", UsbPipeDirection::Read);
    ASSERT_TRUE(w && r);
    EXPECT_FALSE(usb_libusb::Open(UsbTransport::ClassIdentifier(2), path, "MCHP_EP2", UsbPipeDirection::Read));
    EXPECT_FALSE(usb_libusb::Open(UsbTransport::ClassIdentifier(2), path, "PIPE02", UsbPipeDirection::Read));
    const Bytes request = qxtest::Hex("02 80 00 0A 01 00 8B 03");
    const size_t from = usbdouble::Transfers().size();
    EXPECT_EQ(w->Write(request.data(), request.size(), 1000), long(request.size()));
    uint8_t reply[64];
    EXPECT_GT(r->Read(reply, sizeof reply, 1000), 0);
    const auto t = Since(from);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].endpoint, 0x01);
    EXPECT_EQ(t[1].endpoint, 0x81);
}

// The kernel driver that holds the interface is detached while the library uses the reader and gets
// the interface back when the library lets it go, with libusb's auto-detach and without it.
TEST_F(LibusbProvider, TheKernelDriverIsDetachedAndGivenBack) {
    for (const bool autoDetach : {true, false}) {
        SCOPED_TRACE(autoDetach ? "auto-detach" : "detached by hand");
        usbdouble::Reset(autoDetach);
        usbdouble::SetResponder(Answer);
        const int device = usbdouble::Add({0x04d8, 0x000c, 1, {2}, k04d8Endpoints});
        EXPECT_TRUE(usbdouble::KernelDriverActive(device));
        ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
        UsingUSBPort(0);
        EXPECT_EQ(Version(), 0);
        EXPECT_TRUE(usbdouble::Claimed(device));
        EXPECT_FALSE(usbdouble::KernelDriverActive(device));
        CloseUSBPorts();
        EXPECT_FALSE(usbdouble::Claimed(device));
        EXPECT_TRUE(usbdouble::KernelDriverActive(device));
        EXPECT_EQ(usbdouble::OpenHandles(device), 0);
    }
}

TEST_F(LibusbProvider, ASilentReaderFailsAfterTheReadWait) {
    usbdouble::Add({0x04d8, 0x000c, 1, {2}, k04d8Endpoints});
    usbdouble::SetResponder([](int, const Bytes &) { return std::vector<Bytes>{}; });
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(Version(), -1);
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 3000);
    const auto t = usbdouble::Transfers();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().result, LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(t.back().timeoutMs, UsbTransport::kReadWaitMs);
}

// A reader pulled out while a command waits for its reply: the command fails at once (no wait for
// the read's time), and the next search finds the readers that are left.
TEST_F(LibusbProvider, AReaderUnpluggedInACommandFailsItAndTheNextSearchFindsTheRest) {
    const int first = usbdouble::Add({0x04d8, 0x000c, 1, {2}, k04d8Endpoints});
    const int second = usbdouble::Add({0x0471, 0x0666, 1, {3}, k0471Endpoints});
    usbdouble::SetResponder([first](int device, const Bytes &request) {
        if (device != first)
            return Answer(device, request);
        usbdouble::Unplug(device);
        return std::vector<Bytes>{};
    });
    ASSERT_EQ(SearchAndOpenUSBPorts(), 2);
    UsingUSBPort(0);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(Version(), -1);
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 1000);
    EXPECT_EQ(Version(), -1) << "and so does every later command to it";

    g_found.clear();
    EXPECT_EQ(SearchAndOpenUSBPorts(), 1);
    EXPECT_EQ(g_found, (std::vector<int32_t>{0}));
    UsingUSBPort(0);
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "reader " + std::to_string(second));
}
