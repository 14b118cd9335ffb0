// One virtual reader served on its three links at once: hosts on the pseudo-terminal, UDP and the
// USB pipes exchange requests at the same time while another thread changes the field (so that
// auto-read reports go out on every link) and reads the reader's state. Every reply must be the
// answer to its own request, whole; run under ThreadSanitizer as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "cards/registry.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "links/usb_link.h"
#include "raw_client.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;
namespace fs = std::filesystem;

namespace {

constexpr int kExchanges = 400;

// Auto-read reports are framed like replies with header 0x00; a request header never is 0x00.
bool IsReport(const Bytes &frame) {
    return frame.size() > 1 && frame[1] == 0x00;
}

// Runs the exchanges of one host: `exchange` sends a request and returns the next frame that is not
// an auto-read report. Returns a description of the first wrong answer, or "".
std::string RunHost(uint8_t firstSeq, const std::function<std::optional<Bytes>(const Bytes &)> &exchange) {
    for (int i = 0; i < kExchanges; ++i) {
        uint8_t seq = uint8_t(firstSeq + i);
        // Alternate a read of the reader's identity with a card request whose outcome depends on
        // what the field holds at that moment.
        bool version = i % 2 == 0;
        Bytes req =
            version ? BuildRequest(0, seq, cmd::GetVersionNum, {}) : BuildRequest(0, seq, cmd::Request, H("52"));
        auto reply = exchange(req);
        if (!reply)
            return "no reply to exchange " + std::to_string(i);
        if (reply->size() < 7 || (*reply)[1] != req[1])
            return "reply of another request at exchange " + std::to_string(i);
        const Bytes &f = *reply;
        if (size_t(f[3]) + 6 != f.size() || f.back() != kEtx || Xor(f.data() + 1, f.size() - 3) != f[f.size() - 2])
            return "broken reply frame at exchange " + std::to_string(i);
        uint8_t status = (*reply)[4];
        if (version ? status != 0 : (status != 0 && status != status::NoCard))
            return "status " + std::to_string(status) + " at exchange " + std::to_string(i);
    }
    return "";
}

// The next frame that is not an auto-read report; counts the reports passed over.
template <class Read>
std::optional<Bytes> SkipReports(Read read, std::atomic<int> &reports) {
    for (;;) {
        auto frame = read();
        if (!frame || !IsReport(*frame))
            return frame;
        ++reports;
    }
}

}  // namespace

TEST(SimConcurrency, ThreeLinksServeOneReaderWhileTheFieldChanges) {
    Reader r;
    r.Configure({{"output_settings", "00002610 55AA 00000000000000"}, {"wiegand_status", 0x13}});
    std::string usbDir = fs::temp_directory_path() / ("qxsim-conc-" + std::to_string(getpid()));
    fs::create_directories(usbDir);
    PtyLink pty;
    UdpLink udp("127.0.0.1", 0);
    UsbLink usb(UsbDevice{usbDir, 2, "04d8:000c", "sim0"});
    for (Link *l : std::initializer_list<Link *>{&pty, &udp, &usb}) {
        l->Attach(r);
        l->Start();
    }

    RawSerial serialHost(pty.SlavePath());
    RawUdp udpHost(udp.Port());
    RawUsb usbHost(usb.DeviceDir(), "PIPE00", "PIPE01");
    std::string serialResult, udpResult, usbResult;
    std::atomic<bool> hostsDone{false};
    std::atomic<unsigned> added{0};
    std::atomic<int> reports{0};

    std::thread field([&] {
        for (unsigned i = 0; !hostsDone; ++i) {
            char uid[9];
            std::snprintf(uid, sizeof uid, "%08X", 0x10000000u + i);
            r.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", uid}}));
            ++added;
            (void)r.ToJson();
            if (i % 3 == 2)
                r.RemoveCard("all");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    while (added == 0)
        std::this_thread::yield();  // reports are on their way before the hosts start
    std::thread serialThread([&] {
        serialResult = RunHost(0, [&](const Bytes &req) -> std::optional<Bytes> {
            if (!serialHost.Write(req))
                return std::nullopt;
            return SkipReports([&] { return serialHost.ReadReply(); }, reports);
        });
    });
    std::thread udpThread([&] {
        udpResult = RunHost(5, [&](const Bytes &req) -> std::optional<Bytes> {
            if (!udpHost.Send(req))
                return std::nullopt;
            return SkipReports([&] { return udpHost.Receive(1000); }, reports);
        });
    });
    std::thread usbThread([&] {
        usbResult = RunHost(10, [&](const Bytes &req) -> std::optional<Bytes> {
            if (!usbHost.Write(req))
                return std::nullopt;
            return SkipReports([&] { return usbHost.ReadReply(1000); }, reports);
        });
    });
    serialThread.join();
    udpThread.join();
    usbThread.join();
    hostsDone = true;
    field.join();

    EXPECT_EQ(serialResult, "");
    EXPECT_EQ(udpResult, "");
    EXPECT_EQ(usbResult, "");
    EXPECT_GT(reports, 0) << "no auto-read report came between the replies";
    size_t logged = r.With([](const ReaderState &s) { return s.log.size(); });
    EXPECT_EQ(logged, size_t(3 * kExchanges));
    for (Link *l : std::initializer_list<Link *>{&pty, &udp, &usb})
        l->Stop();
    fs::remove_all(usbDir);
}
