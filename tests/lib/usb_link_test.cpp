// The USB link through simulated readers published below a temporary QXAPI_USB_DIR.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/frames.h"
#include "transport/communication.h"
#include "transport/usb_device.h"
#include "transport/usb_transport.h"

using namespace std::chrono;
using qxtest::Bytes;
using qxtest::Hex;

namespace {

// Publish listens on all of these by default, so the names seen in the hellos show which pipes the
// link chose, not which ones happened to exist.
const std::string kAllPipes[] = {"PIPE00", "PIPE01", "PIPE02", "PIPE03", "MCHP_EP1"};

// Backslashes and question marks are ordinary characters in a POSIX file name, so the whole result
// serves as the name of one directory. The instance keeps two devices with the same identity
// apart.
std::string DevicePath(const char *identity, const char *instance, int classIndex) {
    return std::string("\\\\?\\usb#") + identity + "#" + instance + "#" + UsbTransport::ClassIdentifier(classIndex);
}

// Binds a SOCK_SEQPACKET listener at dir/name, reaching long paths through the directory's descriptor.
int Listen(const std::string &dir, const std::string &name) {
    // sun_path holds only 108 bytes on Linux, which the root, class and device names together can
    // exceed; the path through /proc/self/fd stays short however deep the directory is.
    const int dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", dirFd, name.c_str());
    // SOCK_SEQPACKET keeps message boundaries, so one send arrives as one recv and stands for one
    // USB report.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // bind resolves the /proc path through dirFd, so the directory descriptor has to stay open
    // until this call is done; the bound socket no longer needs it.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0;
    ::close(dirFd);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One simulated reader: a device directory with a listening socket per pipe name. A connection
// announces itself with a hello byte; requests arrive on 'W' connections, and the script's reply
// packets go out on the newest 'R' connection.
class SimUsbReader {
public:
    using Script = std::function<std::vector<Bytes>(const qxtest::Request &)>;

    SimUsbReader(const std::string &root, int classIndex, const std::string &devicePath,
                 const std::vector<std::string> &pipes) {
        // The result of creating the class directory is ignored because an earlier reader of the
        // same class may have made it already. The device directory below must be new, so a
        // repeated path fails the test.
        const std::string classDir = root + "/" + UsbTransport::ClassIdentifier(classIndex);
        ::mkdir(classDir.c_str(), 0700);
        const std::string dir = classDir + "/" + devicePath;
        EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
        for (const std::string &name : pipes) {
            const int fd = Listen(dir, name);
            EXPECT_GE(fd, 0) << name;
            listeners_.push_back({fd, name, 0});
        }
        // Until a test sets its own script, each valid request gets one reply whose data is a
        // single zero byte. This is set before the thread starts, so it needs no lock.
        script_ = [](const qxtest::Request &r) { return std::vector<Bytes>{qxtest::ReplyTo(r, {0x00})}; };
        thread_ = std::thread([this] { Loop(); });
    }
    // The thread is joined before any descriptor is closed, because Loop polls and reads them
    // until it sees stop_.
    ~SimUsbReader() {
        stop_ = true;
        thread_.join();
        for (const Conn &c : listeners_)
            ::close(c.fd);
        for (const Conn &c : conns_)
            ::close(c.fd);
    }

    // Receive copies the script under the same lock, so a new script applies from the next request
    // handled and never changes in the middle of one.
    void SetScript(Script s) {
        std::lock_guard<std::mutex> g(mu_);
        script_ = std::move(s);
    }
    // Pipe name and hello byte of every connection made, sorted by role ('W' first) and name.
    std::vector<std::pair<std::string, char>> Hellos() const {
        std::lock_guard<std::mutex> g(mu_);
        // The copy is sorted because the order in which the connections were made is not part of
        // what the tests check. 'W' has the greater character code, hence the descending
        // comparison on the role.
        auto sorted = hellos_;
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        return sorted;
    }
    // Sends one report at once on the newest read connection (a late reply, an unsolicited report).
    void Push(const Bytes &packet) {
        std::lock_guard<std::mutex> g(mu_);
        // conns_ grows at its end, so walking it backwards meets the newest read connection first.
        // The packet goes out from the test's own thread, without any request.
        for (auto it = conns_.rbegin(); it != conns_.rend(); ++it)
            if (it->role == 'R') {
                ::send(it->fd, packet.data(), packet.size(), MSG_NOSIGNAL);
                return;
            }
        ADD_FAILURE() << "no read connection";
    }
    // The count drops only once the simulator's thread has read the end of a closed connection, so
    // a test that expects a close has to wait for it with WaitUntil.
    size_t OpenConnections() const {
        std::lock_guard<std::mutex> g(mu_);
        return conns_.size();
    }
    // Waits until pred holds or two seconds pass.
    bool WaitUntil(const std::function<bool()> &pred) const {
        // That is 200 rounds of 10 ms. No lock is held here, so pred may call Hellos or
        // OpenConnections, which take mu_ themselves; the last call after the loop decides the
        // result.
        for (int i = 0; i < 200 && !pred(); ++i)
            std::this_thread::sleep_for(milliseconds(10));
        return pred();
    }

private:
    // Listeners use the same struct with role 0, while accepted connections carry the byte they
    // announced.
    struct Conn {
        int fd;
        std::string pipe;
        char role;  // the hello byte
    };

    // The poll set is rebuilt on each round, since Accept and Receive change conns_. The lock
    // covers only the copying, so the test's thread is not held up while poll waits.
    void Loop() {
        while (!stop_) {
            std::vector<pollfd> fds;
            for (const Conn &c : listeners_)
                fds.push_back({c.fd, POLLIN, 0});
            {
                std::lock_guard<std::mutex> g(mu_);
                for (const Conn &c : conns_)
                    fds.push_back({c.fd, POLLIN, 0});
            }
            // The 10 ms timeout bounds how long an idle loop takes to notice stop_, and also how
            // soon a newly accepted connection joins the set.
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            // Listeners fill the front of fds, so an index below their count identifies one. It
            // also means that new connections are accepted before any request of the same round is
            // answered.
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0)
                    continue;
                if (i < listeners_.size()) {
                    Accept(fds[i].fd, listeners_[i].pipe);
                } else {
                    Receive(fds[i].fd);
                }
            }
        }
    }

    // The hello follows the connect at once; taking it here means a request is never seen before
    // the role of a connection that was opened ahead of it.
    void Accept(int listener, const std::string &pipe) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        uint8_t hello = 0;
        // A connection that sends no hello within a second is closed and never recorded, so
        // neither Hellos nor OpenConnections shows it.
        if (::poll(&p, 1, 1000) != 1 || ::recv(fd, &hello, 1, 0) != 1) {
            ::close(fd);
            return;
        }
        std::lock_guard<std::mutex> g(mu_);
        conns_.push_back({fd, pipe, static_cast<char>(hello)});
        hellos_.push_back({pipe, static_cast<char>(hello)});
    }

    void Receive(int fd) {
        uint8_t buf[1024];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // A unique_lock is used because the lock has to be released before the script runs, ahead
        // of the end of the function.
        std::unique_lock<std::mutex> g(mu_);
        auto it = std::find_if(conns_.begin(), conns_.end(), [fd](const Conn &c) { return c.fd == fd; });
        if (it == conns_.end())
            return;
        // Zero bytes means that the link closed its end. Erasing the entry here is what makes
        // OpenConnections fall.
        if (n <= 0) {
            ::close(fd);
            conns_.erase(it);
            return;
        }
        qxtest::Request request;
        // Data on a read connection, or bytes that do not parse as a request, get no answer.
        if (it->role != 'W' || !qxtest::ParseRequest(Bytes(buf, buf + n), request))
            return;
        // The loop runs to the end without a break, so the last match wins, which is the newest
        // read connection. With none open, out stays -1 and the replies are dropped.
        int out = -1;
        for (const Conn &c : conns_)
            if (c.role == 'R')
                out = c.fd;
        // The script is copied and the lock released first, so a slow script does not block the
        // test's calls, and replacing the script meanwhile does not disturb the running one.
        const Script script = script_;
        g.unlock();
        for (const Bytes &packet : script(request))
            if (out >= 0)
                ::send(out, packet.data(), packet.size(), MSG_NOSIGNAL);
    }

    // Filled before the thread starts and unchanged until it has been joined, so it is read
    // without the lock. The lock guards conns_, hellos_ and script_.
    std::vector<Conn> listeners_;
    std::vector<Conn> conns_;
    // Entries stay after their connection is closed: this is the history of connections, while
    // conns_ holds the current ones.
    std::vector<std::pair<std::string, char>> hellos_;
    Script script_;
    mutable std::mutex mu_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The search callback is a plain function without a context argument, so the indexes it reports
// have to be collected in a global. SetUp clears it for each test.
std::vector<int32_t> g_found;
void OnReaderFound(int32_t index) {
    g_found.push_back(index);
}

// The buffer starts zeroed, so text becomes an empty string if the call fails without writing
// anything.
int32_t Version(std::string *text = nullptr) {
    char buf[300] = {};
    const int32_t r = GetVersionNum(0, buf);
    if (text)
        *text = buf;
    return r;
}

Bytes VersionReply(const qxtest::Request &r, const std::string &text) {
    // The leading zero byte is built by count, because a string literal would end at it. The text
    // "U1" gives the data bytes 00 55 31.
    const std::string field = std::string(1, '\0') + text;
    return qxtest::ReplyTo(r, Bytes(field.begin(), field.end()));
}

// Each test has a temporary root of its own, so the readers it publishes are the only simulated
// ones its search can find.
class UsbLink : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qxusb-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        ::setenv("QXAPI_USB_DIR", root.c_str(), 1);
        g_found.clear();
        SearchUSBReadersCallBack(OnReaderFound);
        QX_SetCommunicationType(1);
    }
    void TearDown() override {
        // The link closes its pipes while the simulated readers still run; only then are they
        // destroyed and their directories removed.
        CloseUSBPorts();
        SearchUSBReadersCallBack(nullptr);
        readers.clear();
        ::unsetenv("QXAPI_USB_DIR");
        std::filesystem::remove_all(root);
    }
    SimUsbReader &Publish(int classIndex, const std::string &devicePath,
                          const std::vector<std::string> &pipes = {std::begin(kAllPipes), std::end(kAllPipes)}) {
        // Readers are held by pointer, so the references returned earlier stay valid when the
        // vector grows.
        readers.push_back(std::make_unique<SimUsbReader>(root, classIndex, devicePath, pipes));
        return *readers.back();
    }

    std::string root;
    std::vector<std::unique_ptr<SimUsbReader>> readers;
};

using Hellos = std::vector<std::pair<std::string, char>>;

}  // namespace

TEST_F(UsbLink, PipeNamesFollowTheClassAndTheIdentity) {
    struct Case {
        int classIndex;
        const char *identity;
        Hellos expected;
    };
    // With the same class 2, one identity writes to PIPE00 and reads from PIPE01, and the other
    // writes to PIPE03 and reads from PIPE02. In class 1 both directions use the one name, as two
    // separate connections.
    const Case cases[] = {
        {2, "vid_04d8&pid_000c", {{"PIPE00", 'W'}, {"PIPE01", 'R'}}},
        {2, "vid_0471&pid_0666", {{"PIPE03", 'W'}, {"PIPE02", 'R'}}},
        {1, "vid_04d8&pid_000c", {{"MCHP_EP1", 'W'}, {"MCHP_EP1", 'R'}}},
        {0, "vid_0471&pid_0666", {{"PIPE03", 'W'}, {"PIPE02", 'R'}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.classIndex) + " " + c.identity);
        SimUsbReader &reader = Publish(c.classIndex, DevicePath(c.identity, "sim0", c.classIndex));
        reader.SetScript([](const qxtest::Request &r) { return std::vector<Bytes>{VersionReply(r, "U1")}; });
        g_found.clear();
        EXPECT_EQ(SearchAndOpenUSBPorts(), 1);
        EXPECT_EQ(qx::DefaultReader().Link().Usb().ClassInUse(), c.classIndex);
        EXPECT_EQ(g_found, std::vector<int32_t>{0});
        // The simulator's thread records a hello some time after the link has connected, so the
        // list is compared only once both are in.
        EXPECT_TRUE(reader.WaitUntil([&] { return reader.Hellos().size() >= 2; }));
        EXPECT_EQ(reader.Hellos(), c.expected);
        UsingUSBPort(0);
        std::string text;
        EXPECT_EQ(Version(&text), 0);
        EXPECT_EQ(text, "U1");
        CloseUSBPorts();
        readers.clear();
        // Destroying the reader leaves its directory behind, and the next case's search would
        // still count it. The second case, also in class 2, would then find two readers.
        std::filesystem::remove_all(root + "/" + UsbTransport::ClassIdentifier(c.classIndex));
    }
}

TEST_F(UsbLink, SearchKeepsTheFirstClassThatHasReaders) {
    SimUsbReader &inClass2 = Publish(2, DevicePath("vid_04d8&pid_000c", "a", 2));
    SimUsbReader &inClass1 = Publish(1, DevicePath("vid_04d8&pid_000c", "a", 1));
    Publish(1, DevicePath("vid_04d8&pid_000c", "b", 1));
    // Class 2 holds one reader and class 1 holds two, so the result tells the three possibilities
    // apart: 1 for class 2 alone, 2 for class 1 alone and 3 for both.
    EXPECT_EQ(SearchAndOpenUSBPorts(), 1) << "the count of class 2";
    EXPECT_EQ(qx::DefaultReader().Link().Usb().ClassInUse(), 2);
    EXPECT_TRUE(inClass2.WaitUntil([&] { return inClass2.Hellos().size() >= 2; }));
    EXPECT_EQ(inClass2.Hellos(), (Hellos{{"PIPE00", 'W'}, {"PIPE01", 'R'}}));
    EXPECT_TRUE(inClass1.Hellos().empty());
}

TEST_F(UsbLink, SelectingAReaderClosesTheOthers) {
    // Indexes follow the sorted paths: vid_0471 comes before vid_04d8, so this reader is index 0
    // and the next one is index 1.
    SimUsbReader &first = Publish(2, DevicePath("vid_0471&pid_0666", "a", 2));
    SimUsbReader &second = Publish(2, DevicePath("vid_04d8&pid_000c", "b", 2));
    first.SetScript([](const qxtest::Request &r) { return std::vector<Bytes>{VersionReply(r, "R0")}; });
    second.SetScript([](const qxtest::Request &r) { return std::vector<Bytes>{VersionReply(r, "R1")}; });
    EXPECT_EQ(SearchAndOpenUSBPorts(), 2);
    EXPECT_EQ(g_found, (std::vector<int32_t>{0, 1}));
    // The search leaves both readers open with two pipes each. Without waiting for all four
    // connections, the later check for zero could pass before the first reader's had even been
    // accepted.
    ASSERT_TRUE(first.WaitUntil([&] { return first.OpenConnections() == 2 && second.OpenConnections() == 2; }));

    EXPECT_EQ(UsingUSBPort(1), 0);
    EXPECT_TRUE(first.WaitUntil([&] { return first.OpenConnections() == 0; })) << "reader 0's pipes are closed";
    EXPECT_EQ(second.OpenConnections(), 2u);
    std::string text;
    EXPECT_EQ(Version(&text), 0);
    EXPECT_EQ(text, "R1");

    EXPECT_EQ(CloseUSBPorts(), 0);
    EXPECT_TRUE(second.WaitUntil([&] { return second.OpenConnections() == 0; }));
    EXPECT_EQ(Version(), -1);
}

TEST_F(UsbLink, InterfacesWithoutBothPipesAreCountedButNotAnnounced) {
    // Sorted order: the foreign device (index 0), a reader without its read pipe (1), a full reader (2).
    SimUsbReader &foreign = Publish(2, DevicePath("vid_0000&pid_0000", "x", 2));
    // This identity writes to PIPE03 and reads from PIPE02. Only PIPE03 listens, so the write pipe
    // opens and the read pipe cannot.
    SimUsbReader &halfOpen = Publish(2, DevicePath("vid_0471&pid_0666", "y", 2), {"PIPE03"});
    SimUsbReader &full = Publish(2, DevicePath("vid_04d8&pid_000c", "z", 2));
    EXPECT_EQ(SearchAndOpenUSBPorts(), 3);
    // The full reader keeps index 2, its place among all the interfaces counted, although it is
    // the only one announced.
    EXPECT_EQ(g_found, std::vector<int32_t>{2});
    EXPECT_TRUE(full.WaitUntil([&] { return full.Hellos().size() >= 2; }));
    // The foreign device listens on all the pipe names, so it is its identity, not a missing pipe,
    // that keeps the link from connecting.
    EXPECT_TRUE(foreign.Hellos().empty());
    EXPECT_FALSE(qx::DefaultReader().Link().Usb().HasWritePipe(1))
        << "the write pipe is closed again without its read pipe";
    EXPECT_TRUE(halfOpen.WaitUntil([&] { return halfOpen.OpenConnections() == 0; }));
}

TEST_F(UsbLink, LongRepliesTakeOneReportPerFiftyEightBytes) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const Bytes marker{0x4D};
    // Each pair is the data length and the number of reports the link must read. 58 bytes take one
    // and 59 take two, but 116, exactly twice 58, already takes three.
    const std::pair<int, size_t> cases[] = {{58, 1}, {59, 2}, {116, 3}};
    for (const auto &[L, reports] : cases) {
        SCOPED_TRACE(L);
        // The frame in 64-byte packets, short filler packets up to the expected count, then a marker
        // that must still be waiting after the exchange.
        reader.SetScript([&marker, L = L, reports = reports](const qxtest::Request &r) {
            Bytes data(static_cast<size_t>(L), 0x11);
            data[0] = 0x00;
            const Bytes frame = qxtest::ReplyTo(r, data);
            std::vector<Bytes> packets;
            for (size_t at = 0; at < frame.size(); at += 64)
                packets.emplace_back(frame.begin() + static_cast<long>(at),
                                     frame.begin() + static_cast<long>(std::min(frame.size(), at + 64)));
            while (packets.size() < reports)
                packets.push_back({0xEE, 0xEE});
            packets.push_back(marker);
            return packets;
        });
        uint8_t out[256] = {};
        uint16_t n = 0;
        EXPECT_EQ(qx::DefaultReader().Execute(0, 0x0A, 0, 0, nullptr, out, &n, 500, 1), 0);
        // The length returned counts all the data bytes, including the leading zero that the
        // script puts in front of the filler.
        EXPECT_EQ(n, L);

        uint8_t rest[64] = {};
        uint16_t got = 0;
        // This takes the next packet still waiting. Had the exchange read too few reports, a rest
        // of the frame or a filler packet would come back; had it read too many, the marker would
        // be gone.
        EXPECT_EQ(qx::DefaultReader().ReceiveRaw(100, rest, sizeof rest, &got, nullptr, nullptr, true), 0);
        EXPECT_EQ(Bytes(rest, rest + got), marker) << "exactly " << reports << " reports were read";
    }
}

TEST_F(UsbLink, ReceiveStopsAtItsCapacity) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    reader.SetScript([](const qxtest::Request &) { return std::vector<Bytes>{Bytes(64, 0x5A)}; });
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const Bytes request = Hex("02 80 00 0A 01 00 8B 03");
    uint8_t reply[64];
    // The 0xCC fill makes untouched bytes recognisable: after a capacity of 10, reply[9] holds
    // report data and reply[10] must still be 0xCC.
    std::memset(reply, 0xCC, sizeof reply);
    uint16_t n = 0;
    // The test calls the link directly, below Execute, so it holds the reader's lock itself from
    // the send to the end of the receive.
    std::lock_guard<std::recursive_mutex> g(qx::DefaultReader().Lock());
    ASSERT_EQ(qx::DefaultReader().Link().SendFrame(request.data(), static_cast<uint16_t>(request.size())), 0);
    // The 64-byte report is cut to 10 bytes and the call still returns 0, so a full buffer is not
    // reported as an error.
    EXPECT_EQ(qx::DefaultReader().Link().ReceiveFrame(reply, &n, 500, nullptr, 10), 0);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(reply[9], 0x5A);
    EXPECT_EQ(reply[10], 0xCC);
}

TEST_F(UsbLink, AShortReportThatMoreFollowLeavesZerosUpToTheNext) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    // L = 100 announces two reports; the first carries only 10 bytes.
    Bytes first = Hex("02 80 00 64 00 11 11 11 11 11");
    reader.SetScript([&first](const qxtest::Request &) { return std::vector<Bytes>{first, Bytes(64, 0x5A)}; });
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const Bytes request = Hex("02 80 00 0A 01 00 8B 03");
    uint8_t reply[256];
    std::memset(reply, 0xCC, sizeof reply);
    uint16_t n = 0;
    std::lock_guard<std::recursive_mutex> g(qx::DefaultReader().Lock());
    ASSERT_EQ(qx::DefaultReader().Link().SendFrame(request.data(), static_cast<uint16_t>(request.size())), 0);
    EXPECT_EQ(qx::DefaultReader().Link().ReceiveFrame(reply, &n, 500, nullptr, sizeof reply), 0);
    // n counts the bytes received, 10 + 64 = 74, not the extent of the buffer used. The second
    // report starts at offset 64, so the data reaches up to offset 128.
    EXPECT_EQ(n, 74);
    EXPECT_EQ(Bytes(reply, reply + 10), first);
    // The gap is 64 - 10 = 54 bytes. It held 0xCC before the call, so the zeros were written by
    // the receive.
    EXPECT_EQ(Bytes(reply + 10, reply + 64), Bytes(54, 0x00));
    EXPECT_EQ(Bytes(reply + 64, reply + 128), Bytes(64, 0x5A));
    EXPECT_EQ(reply[128], 0xCC);
}

TEST_F(UsbLink, SilentReaderFailsAfterTheReadWait) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    reader.SetScript([](const qxtest::Request &) { return std::vector<Bytes>{}; });
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const auto t0 = steady_clock::now();
    EXPECT_EQ(Version(), -1);
    // The lower bound shows that -1 came from waiting for a reply and not from a send that failed
    // at once.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 3000);
}

// Whatever is left waiting on the read pipe (a reply that came after its command gave up, the second
// half of a reply that was sent in two reports, a report nobody asked for) is dropped before the next
// request: the link never falls one reply behind.
TEST_F(UsbLink, WhatIsLeftWaitingNeverBecomesTheNextReply) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const auto answer = [](const qxtest::Request &r) { return std::vector<Bytes>{VersionReply(r, "QX-1")}; };
    // Keeps the request that got no answer, so that the late reply can be built to match that
    // request and not the one that follows.
    qxtest::Request lastRequest;
    const std::pair<const char *, std::function<void()>> faults[] = {
        {"late reply",
         [&] {
             reader.SetScript([&](const qxtest::Request &r) {
                 lastRequest = r;
                 return std::vector<Bytes>{};
             });
             EXPECT_EQ(Version(), -1);
             reader.Push(VersionReply(lastRequest, "late"));
         }},
        {"split reply",
         [&] {
             reader.SetScript([](const qxtest::Request &r) {
                 // The first report ends after four bytes, so the call fails on it and the
                 // remaining bytes stay on the read pipe for the next exchange to meet.
                 const Bytes f = VersionReply(r, "split");
                 return std::vector<Bytes>{Bytes(f.begin(), f.begin() + 4), Bytes(f.begin() + 4, f.end())};
             });
             EXPECT_NE(Version(), 0);
         }},
        {"stray report", [&] { reader.Push(Hex("02 0A 11 22")); }},
    };
    for (const auto &[name, fault] : faults) {
        SCOPED_TRACE(name);
        fault();
        reader.SetScript(answer);
        std::this_thread::sleep_for(milliseconds(20));  // what the fault left behind has arrived
        int good = 0;
        std::string text;
        // All 100 calls must succeed with the right text, so the very first call after the fault
        // has to be correct too; recovering after one failed call is not enough.
        for (int i = 0; i < 100; ++i)
            good += Version(&text) == 0 && text == "QX-1";
        EXPECT_EQ(good, 100);
    }
}

// A slow reader's answer to the previous request that comes in after the discard, just ahead of the
// real reply, is passed over; alone, such a frame is the reply and its header is reported.
TEST_F(UsbLink, AReplyWithAnEarlierRequestsHeaderIsPassedOverWhenTheRealOneFollows) {
    SimUsbReader &reader = Publish(2, DevicePath("vid_04d8&pid_000c", "sim0", 2));
    ASSERT_EQ(SearchAndOpenUSBPorts(), 1);
    UsingUSBPort(0);
    const auto earlier = [](const qxtest::Request &r) {
        // Bits 4 to 6 go back by one modulo 8 and 0x8F keeps the others. Header 0xB3 becomes 0xA3,
        // and 0x80 wraps to 0xF0 without a borrow from bit 7.
        const uint8_t header = static_cast<uint8_t>((r.header & 0x8F) | ((((r.header >> 4) - 1) & 7) << 4));
        return qxtest::ReplyFrame(header, r.address, {0x00, 'o', 'l', 'd'});
    };
    reader.SetScript([&](const qxtest::Request &r) { return std::vector<Bytes>{earlier(r), VersionReply(r, "QX-1")}; });
    int good = 0;
    std::string text;
    for (int i = 0; i < 100; ++i)
        good += Version(&text) == 0 && text == "QX-1";
    EXPECT_EQ(good, 100);

    reader.SetScript([&](const qxtest::Request &r) { return std::vector<Bytes>{earlier(r)}; });
    // A silent reader gives -1, so 5 shows that the old frame was taken as the reply and its
    // header found not to match.
    EXPECT_EQ(Version(), 5);
}

TEST(UsbDevices, AttachedReadersAreListedUnderTheCommonClass) {
    // Zero readers (or no USB bus at all) is a valid outcome; whatever is listed is a reader.
    std::vector<std::string> paths;
    // This looks at the USB devices of the machine running the test, not at simulated ones, so
    // only the form of the paths can be checked and not their number.
    const bool listed = usb_libusb::Enumerate(UsbTransport::ClassIdentifier(2), paths);
    if (!listed) {
        EXPECT_TRUE(paths.empty());
    }
    for (const std::string &p : paths) {
        EXPECT_TRUE(p.find("vid_0471&pid_0666") != std::string::npos ||
                    p.find("vid_04d8&pid_000c") != std::string::npos)
            << p;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(p.rfind("\\\\?\\usb#", 0), 0u) << p;
    }
    // The vector still holds the class 2 results, so it can be empty afterwards only if Enumerate
    // clears what the caller passes in.
    usb_libusb::Enumerate(UsbTransport::ClassIdentifier(0), paths);
    EXPECT_TRUE(paths.empty()) << "attached readers appear under one class only";
}
