// The UDP link over loopback, with a scripted reader socket on the other side.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/udp_reader.h"
#include "transport/communication.h"
#include "transport/udp_svr.h"

using namespace std::chrono;
using qxtest::Bytes;
using qxtest::Hex;
using qxtest::UdpReader;
using Datagrams = std::vector<UdpReader::Datagram>;

namespace {

LinkSelector &Link() {
    return qx::DefaultReader().Link();
}

// A socket bound to port on every local address, held for the life of the object.
class PortBlocker {
public:
    explicit PortBlocker(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~PortBlocker() { ::close(fd_); }
    bool Bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

bool PortIsFree(uint16_t port) {
    return PortBlocker(port).Bound();
}

// Senders on other loopback addresses (127.0.0.2 on) that send datagrams to port as fast as they can,
// for lastsMs or until the object goes.
class Flood {
public:
    Flood(uint16_t port, int senders, int lastsMs) : end_(steady_clock::now() + milliseconds(lastsMs)) {
        for (int i = 0; i < senders; ++i)
            threads_.emplace_back([this, port, i] { Send(port, i); });
    }
    ~Flood() {
        stop_ = true;
        for (std::thread &t : threads_)
            t.join();
    }

private:
    void Send(uint16_t port, int index) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 2 + index);
        ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        const uint8_t junk[8] = {0x02, 0x80, 0x00, 0x01, 0x00, 0x81, 0x03, 0x00};
        while (!stop_ && steady_clock::now() < end_)
            ::sendto(fd, junk, sizeof junk, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ::close(fd);
    }
    std::atomic<bool> stop_{false};
    const steady_clock::time_point end_;
    std::vector<std::thread> threads_;
};

// GetVersionNum: the status (or -1) and the version text.
int32_t Version(std::string *text = nullptr) {
    char buf[300] = {};
    const int32_t r = GetVersionNum(0, buf);
    if (text)
        *text = buf;
    return r;
}

Bytes VersionReply(const qxtest::Request &r, const char *text) {
    const std::string field = std::string(1, '\0') + text;  // status 00, then the text
    return qxtest::ReplyTo(r, Bytes(field.begin(), field.end()));
}

long ElapsedMs(steady_clock::time_point since) {
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - since).count());
}

// The library running on a free local port, aimed at a reader on 127.0.0.1.
class UdpLink : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(2);
        localPort = qxtest::FreeUdpPort();
        ASSERT_EQ(QX_UDPRun(localPort), 0);
        ASSERT_EQ(QX_SetRemoteIPPort("127.0.0.1", reader.Port()), 0);
        reader.SetScript([](const qxtest::Request &r) { return Datagrams{{VersionReply(r, "V1")}}; });
    }
    void TearDown() override { QX_UDPStop(); }

    // One exchange straight through the link (no frame check), with the version request.
    Bytes Transceive(int *result, uint16_t timeoutMs = 500) {
        const Bytes request = Hex("02 80 00 0A 01 00 8B 03");
        uint8_t reply[1024] = {};
        uint16_t n = 0;
        std::lock_guard<std::recursive_mutex> g(qx::DefaultReader().Lock());
        *result = Link().Transceive(0, request.data(), static_cast<uint16_t>(request.size()), reply, &n, timeoutMs);
        return Bytes(reply, reply + n);
    }

    UdpReader reader;
    uint16_t localPort = 0;
};

}  // namespace

TEST_F(UdpLink, CommandTravelsAsOneDatagramEachWay) {
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "V1");
    ASSERT_EQ(reader.Received().size(), 1u);
    const Bytes request = reader.Received()[0];
    ASSERT_EQ(request.size(), 8u);
    EXPECT_EQ(request[3], 0x0A);
}

TEST_F(UdpLink, ShortFirstDatagramIsCompletedOnlyWhenItFailsEveryFrameMark) {
    struct Case {
        const char *first;
        const char *second;  // null: the reader sends nothing more
        int result;
        const char *received;
    };
    const Case cases[] = {
        {"01 02", "03 04 05", 0, "01 02 03 04 05"},                 // no mark at all: joined
        {"01 02 03 04 05 06 07", "08", 0, "01 02 03 04 05 06 07"},  // 7 bytes are never extended
        {"02 05", "06", 0, "02 05"},                                // starts with STX
        {"01 03", "06", 0, "01 03"},                                // ends with ETX
        {"01 00 00", "06", 0, "01 00 00"},                          // its BCC holds
        {"01 02", nullptr, -1, ""},                                 // second part missing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        reader.SetScript([&c](const qxtest::Request &) {
            Datagrams d{{Hex(c.first)}};
            if (c.second)
                d.push_back({Hex(c.second)});
            return d;
        });
        int result = 99;
        const Bytes got = Transceive(&result);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(got, Hex(c.received));
        }
        EXPECT_EQ(Link().UdpReceivedLength(), Hex(c.first).size()) << "the first datagram's length is kept";
    }
}

TEST_F(UdpLink, ReplyFromAnotherHostIsIgnored) {
    UdpReader intruder("127.0.0.2");
    // The intruder's valid-looking reply arrives first; only the reader's own counts.
    reader.SetScript([&](const qxtest::Request &r) {
        intruder.SendTo(localPort, VersionReply(r, "XX"));
        return Datagrams{{VersionReply(r, "V1"), 30}};
    });
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "V1");

    reader.SetScript([&](const qxtest::Request &r) {
        intruder.SendTo(localPort, VersionReply(r, "XX"));
        return Datagrams{};
    });
    EXPECT_EQ(Version(&text), -1);
}

TEST_F(UdpLink, OversizedDatagramIsDiscarded) {
    reader.SetScript([](const qxtest::Request &r) {
        return Datagrams{{Bytes(600, 0x02)}, {VersionReply(r, "V1"), 20}};
    });
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "V1");

    reader.SetScript([](const qxtest::Request &) { return Datagrams{{Bytes(513, 0x02)}}; });
    EXPECT_EQ(Version(), -1);
}

TEST_F(UdpLink, StaleDatagramsAreDroppedBeforeTheRequest) {
    // A stale datagram that would pass as the reply to the next request, behind an oversized one.
    const uint8_t nextHeader = static_cast<uint8_t>(0x80 | ((qx::DefaultReader().SequenceCounter() % 8) << 4));
    reader.SendTo(localPort, Bytes(600, 0x00));
    reader.SendTo(localPort, qxtest::ReplyFrame(nextHeader, 0x00, Hex("00 53")));
    usleep(50 * 1000);
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "V1");
}

TEST_F(UdpLink, ReplyCountsWithinTheCommandTimeout) {
    reader.SetScript([](const qxtest::Request &r) { return Datagrams{{VersionReply(r, "V1"), 250}}; });
    EXPECT_EQ(Version(), 0);

    reader.SetScript([](const qxtest::Request &r) { return Datagrams{{VersionReply(r, "V1"), 1500}}; });
    const auto t0 = steady_clock::now();
    EXPECT_EQ(Version(), -1);
    EXPECT_GE(ElapsedMs(t0), 550) << "100 ms pause plus the 500 ms timeout";
}

// Datagrams from other hosts that keep arriving neither hold the request back nor stretch the wait
// for the reply beyond the command's time (a reply may drown in the flood; the command still ends).
TEST_F(UdpLink, AFloodFromOtherHostsDoesNotOutlastTheCommand) {
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "reader answers" : "reader silent");
        reader.SetScript([answers](const qxtest::Request &r) {
            return answers ? Datagrams{{VersionReply(r, "V1"), 30}} : Datagrams{};
        });
        Flood flood(localPort, 6, 4000);
        std::this_thread::sleep_for(50ms);
        const auto t0 = steady_clock::now();
        const int32_t result = Version();
        EXPECT_LT(ElapsedMs(t0), 1000) << "100 ms pause plus the 500 ms timeout, and no more";
        EXPECT_TRUE(result == 0 || result == -1) << result;
    }
    std::string text;
    EXPECT_EQ(Version(&text), 0) << "the link works once the flood is over";
    EXPECT_EQ(text, "V1");
}

TEST_F(UdpLink, ReceiveWithoutRequestReportsAnySenderWithinItsCapacity) {
    UdpReader other("127.0.0.2");
    other.SendTo(localPort, Bytes(100, 0x41));
    uint8_t buf[64];
    std::memset(buf, 0xCC, sizeof buf);
    uint16_t n = 0;
    int32_t type = -1;
    char sender[17] = {};
    EXPECT_EQ(qx::DefaultReader().ReceiveRaw(300, buf, 10, &n, &type, sender, true), 0);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(buf[9], 0x41);
    EXPECT_EQ(buf[10], 0xCC) << "nothing written past the capacity";
    EXPECT_STREQ(sender, "127.0.0.2");
}

TEST_F(UdpLink, RemoteAddressMustBeDottedIpv4) {
    for (const char *bad :
         {"localhost", "1.2.3", "256.1.1.1", "", "127.0.0.1 ", "127.0.0.1.5", "::1", "127.000.000.0001x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(QX_SetRemoteIPPort(bad, reader.Port()), -1);
        EXPECT_STREQ(Link().Udp()->RemoteAddress(), "127.0.0.1") << "the previous address stays";
    }
    EXPECT_EQ(QX_SetRemoteIPPort(nullptr, reader.Port()), -1);
    EXPECT_EQ(Version(), 0) << "commands still reach the reader";
}

TEST_F(UdpLink, FifteenCharacterAddressIsStoredWhole) {
    UdpReader far("127.100.200.250");
    far.SetScript([](const qxtest::Request &r) { return Datagrams{{VersionReply(r, "FAR")}}; });
    ASSERT_EQ(QX_SetRemoteIPPort("127.100.200.250", far.Port()), 0);
    EXPECT_STREQ(Link().Udp()->RemoteAddress(), "127.100.200.250");
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "FAR");
    EXPECT_EQ(reader.RequestCount(), 0u);
}

// Starting and stopping the transport.
class UdpStart : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(2);
        QX_UDPStop();
    }
    void TearDown() override { QX_UDPStop(); }
};

TEST_F(UdpStart, WithoutTransportNothingIsSent) {
    UdpReader reader;
    EXPECT_EQ(QX_SetRemoteIPPort("127.0.0.1", reader.Port()), -1) << "no address before the link runs";
    EXPECT_EQ(Version(), -1);
    QX_SetCommunicationType(5);
    EXPECT_EQ(Version(), -1);
    QX_SetCommunicationType(2);
    usleep(100 * 1000);
    EXPECT_TRUE(reader.Received().empty());
}

TEST_F(UdpStart, PortInUseFailsAndLeavesNoTransport) {
    ASSERT_EQ(QX_UDPRun(qxtest::FreeUdpPort()), 0);
    const uint16_t busy = qxtest::FreeUdpPort();
    PortBlocker blocker(busy);
    ASSERT_TRUE(blocker.Bound());
    EXPECT_EQ(QX_UDPRun(busy), -1);
    EXPECT_EQ(Link().Udp(), nullptr);
    EXPECT_EQ(QX_SetRemoteIPPort("127.0.0.1", 2000), -1);
}

TEST_F(UdpStart, SamePortKeepsTheSocketAndAnotherPortRebinds) {
    const uint16_t first = qxtest::FreeUdpPort();
    ASSERT_EQ(QX_UDPRun(first), 0);
    const UdpSocket *udp = Link().Udp();
    const int socket = udp->Socket();
    EXPECT_EQ(QX_UDPRun(first), 0);
    EXPECT_EQ(Link().Udp(), udp);
    EXPECT_EQ(Link().Udp()->Socket(), socket);

    uint16_t second = qxtest::FreeUdpPort();
    while (second == first)
        second = qxtest::FreeUdpPort();
    EXPECT_EQ(QX_UDPRun(second), 0);
    EXPECT_EQ(Link().Udp()->LocalPort(), second);
    EXPECT_TRUE(PortIsFree(first)) << "the first socket is closed";
    EXPECT_FALSE(PortIsFree(second));

    const auto t0 = steady_clock::now();
    EXPECT_EQ(QX_UDPStop(), 0);
    EXPECT_GE(ElapsedMs(t0), 450) << "stopping lets the last datagrams settle";
    EXPECT_EQ(Link().Udp(), nullptr);
    EXPECT_TRUE(PortIsFree(second));
}
