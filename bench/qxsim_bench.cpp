// The library's cost against the least a host must do, on the same virtual reader and the same link:
//
//  - GetVersionNum over a pseudo-terminal, short (25-byte data) and longest (255-byte data) replies:
//    the library, a minimal client (one write, one blocking read of the whole reply: no poll, no
//    purge, no allocation; minimal_serial.h) and a purge-matched client (purge, header and rest read
//    apart, one allocation per exchange) take turns exchange by exchange; each round gives the ratio
//    of the median exchange times, and the median ratio of the rounds is printed with its spread
//    (lowest-highest). The goal is a library/minimal ratio of at most 1.03 for both lengths;
//  - GetVersionNum over UDP beside a minimal UDP client (the library waits 100 ms for every reply);
//  - auto-read reports delivered at 100 reports/s offered, over a pseudo-terminal and over UDP;
//  - the time to dump a MIFARE 1K card (16 sectors: load key, authenticate, read 4 blocks) on a line
//    paced at 115200 baud, by the library and by a minimal client, beside the wire-time bound.
//
// "--smoke" runs every part briefly (CI).
#include <fcntl.h>
#include <qxapi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cards/registry.h"
#include "core/codes.h"
#include "core/frame.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "minimal_serial.h"
#include "raw_client.h"
#include "reader.h"

using namespace qxsim;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
    int rounds;
    int perRound;
    double seconds;
};

double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool LibVersion() {
    char text[300];
    return GetVersionNum(0, text) == 0;
}

// Median and spread of the per-round ratios a/b.
struct Ratio {
    double median, low, high;
};
Ratio Summarise(std::vector<double> r) {
    std::sort(r.begin(), r.end());
    const size_t n = r.size();
    const double median = n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
    return {median, r.front(), r.back()};
}

double Median(std::vector<double> v) {
    return Summarise(std::move(v)).median;
}

// Runs the sides in turn, one exchange each, for `rounds` rounds. A round's ratio for a side is the
// median time of its exchanges over that of side 0 (medians, so that a burst of load on the machine
// in one round does not decide it). Returns false when an exchange failed.
bool Alternate(const Settings &s, const std::vector<std::function<bool()>> &sides,
               std::vector<std::vector<double>> *ratios, double *firstUs) {
    ratios->assign(sides.size(), {});
    std::vector<double> firstMedians;
    for (int round = 0; round < s.rounds; ++round) {
        std::vector<std::vector<double>> times(sides.size());
        for (int i = 0; i < s.perRound; ++i)
            for (size_t k = 0; k < sides.size(); ++k) {
                const auto t0 = Clock::now();
                if (!sides[k]()) {
                    std::fprintf(stderr, "side %zu failed in round %d\n", k, round);
                    return false;
                }
                times[k].push_back(Since(t0));
            }
        const double first = Median(times[0]);
        for (size_t k = 0; k < sides.size(); ++k)
            (*ratios)[k].push_back(Median(times[k]) / first);
        firstMedians.push_back(first);
    }
    *firstUs = Median(firstMedians) * 1e6;
    return true;
}

bool SerialComparison(const Settings &s, Reader &reader, size_t versionLength) {
    reader.With([versionLength](ReaderState &st) { st.version = std::string(versionLength, 'V'); });
    PtyLink link;
    link.Attach(reader);
    link.Start();
    // The clients open the line before the library, which then takes it for itself.
    MinimalSerial minimal(link.SlavePath());
    RawSerial purging(link.SlavePath());
    if (!minimal.IsOpen()) {
        std::fprintf(stderr, "cannot open %s\n", link.SlavePath().c_str());
        return false;
    }
    setenv("QXAPI_COM9", link.SlavePath().c_str(), 1);
    QX_SetCommunicationType(0);
    if (OpenComm("COM9", 115200) != 0) {
        std::fprintf(stderr, "OpenComm failed\n");
        return false;
    }
    const Bytes request = BuildRequest(0, 0, cmd::GetVersionNum, {});
    uint8_t reply[600];
    std::vector<std::vector<double>> ratios;
    double minimalUs = 0;
    const bool ok =
        Alternate(s,
                  {[&] { return minimal.Exchange(request.data(), request.size(), reply, sizeof reply) > 0; },
                   LibVersion, [&] { return purging.Exchange(request).has_value(); }},
                  &ratios, &minimalUs);
    CloseComm();
    if (!ok) {
        std::fprintf(stderr, "an exchange failed\n");
        return false;
    }
    const Ratio lib = Summarise(ratios[1]), purge = Summarise(ratios[2]);
    std::printf(
        "  %3zu-byte data  minimal %6.1f us   library/minimal %.3f (%.3f-%.3f)   "
        "purge-matched/minimal %.3f (%.3f-%.3f)\n",
        versionLength + 1, minimalUs, lib.median, lib.low, lib.high, purge.median, purge.low, purge.high);
    return true;
}

bool UdpComparison(const Settings &s, Reader &reader) {
    reader.With([](ReaderState &st) { st.version = "QXSIM-1.0 virtual reader"; });
    UdpLink link("127.0.0.1", 0);
    link.Attach(reader);
    link.Start();
    QX_SetCommunicationType(2);
    if (QX_UDPRun(FreeUdpPort()) != 0 || QX_SetRemoteIPPort("127.0.0.1", link.Port()) != 0) {
        std::fprintf(stderr, "UDP start failed\n");
        return false;
    }
    const Bytes request = BuildRequest(0, 0, cmd::GetVersionNum, {});
    RawUdp minimal(link.Port());
    int libN = 0, rawN = 0;
    double libT = 0, rawT = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(std::max(s.seconds, 1.0));
    while (Clock::now() < end) {
        auto t0 = Clock::now();
        if (!LibVersion())
            return false;
        libT += Since(t0);
        ++libN;
        t0 = Clock::now();
        for (int i = 0; i < 100; ++i, ++rawN)
            if (!minimal.Send(request) || !minimal.Receive(500))
                return false;
        rawT += Since(t0);
    }
    QX_UDPStop();
    std::printf("  UDP            library %8.1f /s   minimal %8.0f /s (the library waits 100 ms per reply)\n",
                libN / libT, rawN / rawT);
    return true;
}

std::atomic<long> g_reportedHexDigits{0};
void QXAPI_CALL CountReport(const char *text) {
    g_reportedHexDigits += static_cast<long>(std::strlen(text));
}

// Offers `count` 8-byte reports at 100 per second through send(); returns the bytes that reached
// the auto-read callback.
long Offer(int count, const std::function<void(const uint8_t *, size_t)> &send) {
    g_reportedHexDigits = 0;
    SetOnAutoRead(CountReport);
    AutoRead_Run();
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        const uint8_t report[8] = {0x02, 0x0A, 0x05, static_cast<uint8_t>(i), 0x11, 0x22, 0x33, 0x44};
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * i));
        send(report, sizeof report);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    AutoRead_Stop();
    SetOnAutoRead(nullptr);
    return g_reportedHexDigits / 2;
}

bool AutoReadDelivery(const Settings &s) {
    const int count = s.rounds * 10;
    const long offered = count * 8L;
    // Serial: a line of the bench's own; the reports run together into one stream of bytes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return false;
    setenv("QXAPI_COM8", ::ptsname(master), 1);
    QX_SetCommunicationType(0);
    if (OpenComm("COM8", 115200) != 0)
        return false;
    const double seconds = count / 100.0;
    const long serial = Offer(count, [master](const uint8_t *b, size_t n) { (void)::write(master, b, n); });
    CloseComm();
    ::close(master);
    // UDP: one datagram per report.
    const uint16_t port = FreeUdpPort();
    QX_SetCommunicationType(2);
    if (QX_UDPRun(port) != 0)
        return false;
    RawUdp sender(port);
    const long udp = Offer(count, [&sender](const uint8_t *b, size_t n) { sender.Send(Bytes(b, b + n)); });
    QX_UDPStop();
    std::printf("  serial  %6.1f reports/s delivered of 100 offered (%ld of %ld bytes)\n", serial / 8.0 / seconds,
                serial, offered);
    std::printf("  UDP     %6.1f reports/s delivered of 100 offered (%ld of %ld bytes)\n", udp / 8.0 / seconds, udp,
                offered);
    return serial == offered && udp == offered;
}

// Bytes on the wire per sector of the dump: requests (payload + 8) and replies (data + 6) of load key,
// authenticate and a read of 4 blocks.
constexpr size_t kDumpBytesPerSector = (6 + 8) + (1 + 6) + (6 + 8) + (1 + 6) + (2 + 8) + (1 + 64 + 6);
constexpr int kDumpSectors = 16;

// The dump by a minimal client (one write, one read of the whole reply per exchange), five runs:
// their times, and each exchange's time beyond its wire time at `baud` (0: unpaced, all of it).
bool MinimalDump(const std::string &slave, unsigned baud, std::vector<double> *runs, std::vector<double> *excess) {
    RawSerial client(slave, 115200);
    uint8_t reply[128];
    uint8_t seq = 0;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        for (int s = 0; s < kDumpSectors; ++s) {
            const uint8_t block = uint8_t(s * 4);
            const Bytes requests[] = {BuildRequest(0, seq++, cmd::LoadKey, Bytes(6, 0xFF)),
                                      BuildRequest(0, seq++, cmd::Auth, {0x60, 0xA1, 0xB2, 0xC3, 0xD4, block}),
                                      BuildRequest(0, seq++, cmd::Read, {block, 4})};
            for (const Bytes &r : requests) {
                const auto e0 = Clock::now();
                const size_t n = client.ExchangeMinimal(r.data(), r.size(), reply, sizeof reply);
                if (n < 7 || reply[4] != 0) {
                    std::fprintf(stderr, "minimal dump failed at sector %d\n", s);
                    return false;
                }
                excess->push_back(Since(e0) - (baud ? double(r.size() + n) * 10 / baud : 0));
            }
        }
        runs->push_back(Since(t0));
    }
    std::sort(excess->begin(), excess->end());
    return true;
}

// The paced line's cost beyond the wire time for a minimal client, beside what an exchange costs
// the same client on an unpaced line (the host's and the reader's turn-around, all of it).
bool MinimalPacedDump(Reader &reader, PtyLink &paced, double bound) {
    std::vector<double> runs, excess, unpacedRuns, unpaced;
    if (!MinimalDump(paced.SlavePath(), 115200, &runs, &excess))
        return false;
    auto late = paced.PacedLateness();  // the library's dump and the minimal client's
    std::sort(late.begin(), late.end());
    PtyLink plain;
    plain.Attach(reader);
    plain.Start();
    if (!MinimalDump(plain.SlavePath(), 0, &unpacedRuns, &unpaced) || late.empty())
        return false;
    const Ratio took = Summarise(runs);
    const auto us = [](std::chrono::nanoseconds d) { return double(d.count()) / 1000; };
    std::printf(
        "  minimal client %7.1f ms (median of 5, %.1f-%.1f)   ratio to the wire time %.3f\n"
        "    beyond the wire per exchange: median %.0f us (90%% %.0f us); an unpaced exchange takes %.0f us "
        "(90%% %.0f us)\n"
        "    the reader's last reply byte after its deadline: median %.1f us (90%% %.1f us)\n",
        took.median * 1000, took.low * 1000, took.high * 1000, took.median / bound, excess[excess.size() / 2] * 1e6,
        excess[excess.size() * 9 / 10] * 1e6, unpaced[unpaced.size() / 2] * 1e6, unpaced[unpaced.size() * 9 / 10] * 1e6,
        us(late[late.size() / 2]), us(late[late.size() * 9 / 10]));
    return true;
}

bool PacedDump(Reader &reader) {
    PtyLink link("", true);
    link.Attach(reader);
    link.Start();
    setenv("QXAPI_COM9", link.SlavePath().c_str(), 1);
    QX_SetCommunicationType(0);
    if (OpenComm("COM9", 115200) != 0)
        return false;
    uint8_t atqa[2], serial[5] = {}, extra, data[64];
    const uint8_t key[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (MF_Request(0, 0, atqa) || MF_Anticoll(0, serial, &extra) || MF_Select(0, serial))
        return false;
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        for (int s = 0; s < kDumpSectors; ++s)
            if (MF_LoadKey(0, key) || MF_Auth(0, 0x60, serial, uint8_t(s * 4)) || MF_Read(0, uint8_t(s * 4), 4, data)) {
                std::fprintf(stderr, "dump failed at sector %d\n", s);
                return false;
            }
        runs.push_back(Since(t0));
    }
    CloseComm();
    const double bound = double(kDumpBytesPerSector * kDumpSectors) * 10 / 115200;
    const Ratio took = Summarise(runs);
    std::printf("  library %7.1f ms (median of 5, %.1f-%.1f)   wire-time bound %7.1f ms (%zu bytes)   ratio %.3f\n",
                took.median * 1000, took.low * 1000, took.high * 1000, bound * 1000, kDumpBytesPerSector * kDumpSectors,
                took.median / bound);
    return MinimalPacedDump(reader, link, bound);
}

}  // namespace

int main(int argc, char **argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Settings s = smoke ? Settings{3, 50, 0.3} : Settings{21, 500, 3.0};
    Reader reader;
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));

    std::printf("GetVersionNum over a pseudo-terminal, %d rounds of %d exchanges per side, taking turns\n", s.rounds,
                s.perRound);
    if (!SerialComparison(s, reader, 24) || !SerialComparison(s, reader, 254))
        return 1;
    if (!UdpComparison(s, reader))
        return 1;
    std::printf("Auto-read reports at 100 reports/s offered\n");
    if (!AutoReadDelivery(s)) {
        std::fprintf(stderr, "auto-read reports were lost\n");
        return 1;
    }
    std::printf("MIFARE 1K dump, 16 sectors, paced at 115200 baud\n");
    reader.With([](ReaderState &st) { st.version = "QXSIM-1.0 virtual reader"; });
    return PacedDump(reader) ? 0 : 1;
}
