// The three links with raw host clients (plain system calls): serial on a pseudo-terminal, UDP,
// USB pipes; faults as the host sees them; pacing; several readers on one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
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

const Bytes kVersionReq = BuildRequest(0, 0, cmd::GetVersionNum, {});

std::string TempDir(const char *tag) {
    std::string d = fs::temp_directory_path() / ("qxsim-" + std::string(tag) + "-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(SimPty, ServesThroughTheSymlinkAndSurvivesReopening) {
    std::string dir = TempDir("pty");
    Reader r;
    PtyLink link(dir + "/com1");
    link.Attach(r);
    link.Start();
    EXPECT_EQ(fs::read_symlink(dir + "/com1").string(), link.SlavePath());
    for (int round = 0; round < 2; ++round) {  // the host closing its port must not hang the line up
        RawSerial host(dir + "/com1");
        auto reply = host.Exchange(kVersionReq);
        ASSERT_TRUE(reply) << "round " << round;
        EXPECT_EQ(BuildReply(0x80, 0, *Call(r, cmd::GetVersionNum)), *reply);
    }
    link.Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/com1")));
    fs::remove_all(dir);
}

TEST(SimPty, TheLinkNameNeverReplacesWhatItDidNotMake) {
    const std::string dir = TempDir("name");
    const std::string path = dir + "/com1";
    Reader r;
    // A file, a directory, a device and a live pseudo-terminal of someone else stay as they were.
    const auto refused = [&](const std::string &what) {
        PtyLink link(path);
        link.Attach(r);
        try {
            link.Start();
            ADD_FAILURE() << what << ": taken";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("--serial-link " + path + ": "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("not replaced"), std::string::npos) << e.what();
        }
    };
    { std::ofstream(path) << "data\n"; }
    refused("a file");
    EXPECT_EQ(fs::file_size(path), 5u);
    fs::remove(path);
    fs::create_directory(path);
    refused("a directory");
    EXPECT_TRUE(fs::is_directory(path));
    fs::remove(path);
    fs::create_symlink("/dev/null", path);
    refused("a link to a device");
    EXPECT_EQ(fs::read_symlink(path), "/dev/null");
    fs::remove(path);

    // A second reader on the same name is refused and leaves the first one's link in place.
    PtyLink first(path);
    first.Attach(r);
    first.Start();
    refused("another reader's link");
    EXPECT_EQ(fs::read_symlink(path).string(), first.SlavePath());
    first.Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    // A link left by a reader that was killed names a pseudo-terminal that is gone: it is replaced.
    fs::create_symlink("/dev/pts/999999", path);
    PtyLink again(path);
    again.Attach(r);
    again.Start();
    EXPECT_EQ(fs::read_symlink(path).string(), again.SlavePath());
    // On stop only its own link goes: a name that someone pointed elsewhere meanwhile stays.
    fs::remove(path);
    fs::create_symlink("/dev/null", path);
    again.Stop();
    EXPECT_EQ(fs::read_symlink(path), "/dev/null");
    fs::remove_all(dir);
}

TEST(SimPty, FaultsAsTheHostSeesThemAndRecovery) {
    Reader r;
    PtyLink link;
    link.Attach(r);
    link.Start();
    RawSerial host(link.SlavePath());
    Bytes good = *host.Exchange(kVersionReq);
    struct Case {
        const char *fault;
        std::function<bool(const Bytes &)> seen;  // what the host receives until the line is quiet
    } cases[] = {
        {"noreply", [](const Bytes &b) { return b.empty(); }},
        {"badbcc", [&](const Bytes &b) { return b.size() == good.size() && b[b.size() - 2] != good[good.size() - 2]; }},
        {"badetx", [&](const Bytes &b) { return b.size() == good.size() && b.back() != kEtx; }},
        {"header",
         [&](const Bytes &b) {
             return b.size() == good.size() && b[1] == 0xF0 && Xor(b.data() + 1, b.size() - 3) == b[b.size() - 2];
         }},
        {"address", [&](const Bytes &b) { return b.size() == good.size() && b[2] == 1; }},
        {"truncate:5", [&](const Bytes &b) { return b == Bytes(good.begin(), good.begin() + 5); }},
        {"garbage:2",
         [&](const Bytes &b) { return b.size() == good.size() + 2 && Bytes(b.begin() + 2, b.end()) == good; }},
    };
    for (const auto &c : cases) {
        link.Faults().Once(*ParseFault(c.fault));
        ASSERT_TRUE(host.Write(kVersionReq));
        Bytes got = host.ReadQuiet(150);
        EXPECT_TRUE(c.seen(got)) << c.fault << ": " << ToHex(got, ' ');
        EXPECT_EQ(host.Exchange(kVersionReq), good) << "after " << c.fault;
    }
    // A delay past the host's 500 ms per-byte wait.
    link.Faults().Once(*ParseFault("delay:700"));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(host.Exchange(kVersionReq));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    host.ReadQuiet(400);  // the late reply
    EXPECT_EQ(host.Exchange(kVersionReq), good);
    link.Stop();
}

TEST(SimPty, VanishClosesTheLineMidFrameAndANewOneTakesItsPlace) {
    std::string dir = TempDir("vanish");
    Reader r;
    PtyLink link(dir + "/com");
    link.Attach(r);
    link.Start();
    {
        RawSerial host(dir + "/com");
        link.Faults().Once(*ParseFault("vanish"));
        ASSERT_TRUE(host.Write(kVersionReq));
        EXPECT_FALSE(host.ReadReply(300));  // half a frame, then the line is gone
    }
    for (int i = 0; i < 50 && link.Renewals() == 0; ++i)
        usleep(10000);
    EXPECT_EQ(link.Renewals(), 1u);
    RawSerial again(dir + "/com");
    EXPECT_TRUE(again.Exchange(kVersionReq));
    link.Stop();
    fs::remove_all(dir);
}

TEST(SimPty, PacingHoldsBytesToTheLineRate) {
    Reader r;
    PtyLink link("", true);
    link.Attach(r);
    link.Start();
    RawSerial host(link.SlavePath(), 9600);
    size_t reply_len = BuildReply(0x80, 0, *Call(r, cmd::GetVersionNum)).size();
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.Exchange(kVersionReq));
    double wire = double(kVersionReq.size() + reply_len) * 10 / 9600;
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), wire * 0.9);
    link.Stop();
}

// A host whose request itself crosses the line byte by byte (as a UART sends it) has the reply
// one wire time after its first byte: the reader times the request from that byte, it does not
// add the request's time again once the last byte is in.
TEST(SimPty, APacedExchangeIsTimedFromTheRequestsFirstByte) {
    Reader r;
    PtyLink link("", true);
    link.Attach(r);
    link.Start();
    RawSerial host(link.SlavePath(), 9600);
    // A long request (its payload refused) and a short reply: the request time is what counts.
    const Bytes request = BuildRequest(0, 0, cmd::GetVersionNum, Bytes(200, 0x55));
    const auto byte_time = std::chrono::microseconds(10'000'000 / 9600);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < request.size(); ++i) {
        std::this_thread::sleep_until(t0 + byte_time * long(i));
        ASSERT_TRUE(host.Write(Bytes{request[i]}));
    }
    auto reply = host.ReadReply(1000);
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_TRUE(reply);
    const auto on_wire = byte_time * long(request.size()), wire = on_wire + byte_time * long(reply->size());
    EXPECT_GE(took, wire - byte_time);  // the first request byte left at t0, one byte time early at most
    EXPECT_LT(took, wire + on_wire / 2) << "the request's time was counted twice";
    link.Stop();
}

TEST(SimPty, AFixedFirmwareRateIgnoresOtherLineRates) {
    Reader r;
    PtyLink link;
    link.Attach(r);
    link.Start();
    RawSerial host(link.SlavePath(), 9600);
    EXPECT_EQ(host.Exchange(BuildRequest(0, 1, cmd::SetFirmwareBaudrate, H("05"))),
              BuildReply(0x90, 0, H("00 05")));  // answered at the old rate
    EXPECT_FALSE(host.Exchange(kVersionReq, 200));
    host.SetBaud(115200);
    EXPECT_TRUE(host.Exchange(kVersionReq));
    link.Stop();
}

TEST(SimPty, ReadersSharingALineAnswerTheirOwnAddress) {
    Reader a, b;
    a.Configure({{"address", 1}, {"version", "A"}});
    b.Configure({{"address", 2}, {"version", "B"}});
    PtyLink link;
    link.Attach(a);
    link.Attach(b);
    link.Start();
    RawSerial host(link.SlavePath());
    EXPECT_EQ(host.Exchange(BuildRequest(2, 0, cmd::GetVersionNum, {})), BuildReply(0x80, 2, H("00 42")));
    EXPECT_EQ(host.Exchange(BuildRequest(1, 1, cmd::GetVersionNum, {})), BuildReply(0x90, 1, H("00 41")));
    EXPECT_FALSE(host.Exchange(BuildRequest(3, 2, cmd::GetVersionNum, {}), 200));
    link.Stop();
}

TEST(SimPty, AutoReadReportsGoOutOnTheLine) {
    Reader r;
    r.Configure({{"output_settings", "00002610 55AA 00000000000000"}, {"wiegand_status", 0x13}});
    PtyLink link;
    link.Attach(r);
    link.Start();
    RawSerial host(link.SlavePath());
    r.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "01020304"}}));
    EXPECT_EQ(host.ReadQuiet(200), BuildReply(0x00, 0, H("01020304")));
    link.Stop();
}

TEST(SimUdp, RepliesToTheSenderAndSplitsOrMovesOnRequest) {
    Reader r;
    UdpLink link("127.0.0.1", 0);
    link.Attach(r);
    link.Start();
    RawUdp host(link.Port());
    Bytes good = *host.Exchange(kVersionReq);
    EXPECT_EQ(good, BuildReply(0x80, 0, *Call(r, cmd::GetVersionNum)));

    link.Faults().Once(*ParseFault("split:2"));
    ASSERT_TRUE(host.Send(kVersionReq));
    EXPECT_EQ(host.Receive(500), Bytes(good.begin(), good.begin() + 2));
    EXPECT_EQ(host.Receive(500), Bytes(good.begin() + 2, good.end()));

    link.Faults().Once(*ParseFault("source"));
    uint16_t from = 0;
    ASSERT_TRUE(host.Send(kVersionReq));
    EXPECT_EQ(host.Receive(500, &from), good);
    EXPECT_EQ(from, link.OtherPort());
    EXPECT_NE(from, link.Port());

    // Auto-read reports go to the last requester.
    r.Configure({{"output_settings", "00002610 55AA 00000000000000"}, {"wiegand_status", 0x10}});
    r.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}));
    EXPECT_EQ(host.Receive(500), BuildReply(0x00, 0, H("0A0B0C0D")));
    link.Stop();
}

TEST(SimUsb, PublishesThePipesAndMovesRepliesIn64ByteReports) {
    std::string dir = TempDir("usb");
    Reader r;
    r.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));
    UsbLink link(UsbDevice{dir, 2, "04d8:000c", "sim0"});
    link.Attach(r);
    link.Start();
    EXPECT_EQ(link.DeviceDir(), dir +
                                    "/{CD376C5B-1576-408E-A592-03F7B8552681}/"
                                    "\\\\?\\usb#vid_04d8&pid_000c#sim0#{CD376C5B-1576-408E-A592-03F7B8552681}");
    EXPECT_TRUE(fs::is_socket(link.DeviceDir() + "/PIPE00"));
    EXPECT_TRUE(fs::is_socket(link.DeviceDir() + "/PIPE01"));
    RawUsb host(link.DeviceDir(), "PIPE00", "PIPE01");
    ASSERT_TRUE(host.Write(kVersionReq));
    EXPECT_EQ(host.ReadReply(), BuildReply(0x80, 0, *Call(r, cmd::GetVersionNum)));
    // 4 blocks: L = 65, 71 bytes: one report of 64 and one of 7.
    for (const Bytes &req : {BuildRequest(0, 1, cmd::Request, H("52")), BuildRequest(0, 2, cmd::Select, H("A1B2C3D4")),
                             BuildRequest(0, 3, cmd::Auth, H("60 A1B2C3D4 04"))}) {
        ASSERT_TRUE(host.Write(req));
        ASSERT_TRUE(host.ReadReply());
    }
    ASSERT_TRUE(host.Write(BuildRequest(0, 4, cmd::Read, H("04 04"))));
    auto p1 = host.ReadPacket(500), p2 = host.ReadPacket(500);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->size(), 64u);
    EXPECT_EQ(p2->size(), 7u);
    link.Stop();
    EXPECT_FALSE(fs::exists(link.DeviceDir()));
    fs::remove_all(dir);
}

// Report sizes of a reply of L data bytes (a frame of L + 6): the frame in pieces of 64, then empty
// reports up to the L / 58 + 1 a host reads for L above 58.
TEST(SimUsb, AReplyTakesAsManyReportsAsItsLengthByteTellsTheHost) {
    struct Case {
        size_t length;
        std::vector<size_t> sizes;
    };
    for (const Case &c : std::vector<Case>{{1, {7}},
                                           {58, {64}},
                                           {59, {64, 1}},
                                           {115, {64, 57}},
                                           {116, {64, 58, 0}},
                                           {122, {64, 64, 0}},
                                           {173, {64, 64, 51}},
                                           {186, {64, 64, 64, 0}},
                                           {232, {64, 64, 64, 46, 0}},
                                           {255, {64, 64, 64, 64, 5}}}) {
        Bytes data(c.length, 0x5A);
        std::vector<size_t> sizes;
        for (const Bytes &r : UsbReports(BuildReply(0x80, 0, data)))
            sizes.push_back(r.size());
        EXPECT_EQ(sizes, c.sizes) << "L = " << c.length;
    }
    // Bytes that do not start a frame (a fault's second piece) go in pieces of 64 alone.
    EXPECT_EQ(UsbReports(Bytes(70, 0xEE)).size(), 2u);
}

TEST(SimUsb, ClassesPublishTheirOwnPipesAndIdentities) {
    std::string dir = TempDir("usbclass");
    {
        Reader r;
        UsbLink link(UsbDevice{dir, 1, "04d8:000c", "sim1"});
        link.Attach(r);
        link.Start();
        EXPECT_EQ(link.WritePipe(), "MCHP_EP1");
        RawUsb host(link.DeviceDir(), "MCHP_EP1", "MCHP_EP1");  // one pipe opened both ways
        ASSERT_TRUE(host.Write(kVersionReq));
        EXPECT_TRUE(host.ReadReply());
    }
    EXPECT_EQ(UsbLink(UsbDevice{dir, 0, "0471:0666", "x"}).WritePipe(), "PIPE03");
    EXPECT_EQ(UsbLink(UsbDevice{dir, 2, "0471:0666", "x"}).ReadPipe(), "PIPE02");
    EXPECT_THROW(UsbLink(UsbDevice{dir, 0, "04d8:000c", "x"}), std::invalid_argument);
    EXPECT_THROW(UsbLink(UsbDevice{dir, 1, "0471:0666", "x"}), std::invalid_argument);
    EXPECT_THROW(UsbLink(UsbDevice{dir, 3, "0471:0666", "x"}), std::invalid_argument);
    fs::remove_all(dir);
}
