// Exchanges per second of GetVersionNum through the library over a pseudo-terminal and over UDP,
// beside a raw client (plain write/read of the same request bytes) against the same virtual reader
// on the same kind of link; and the time to dump a MIFARE 1K card (16 sectors: load key,
// authenticate, read 4 blocks) on a paced 115200 baud line beside the wire-time bound.
#include <qxapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "cards/registry.h"
#include "core/codes.h"
#include "core/frame.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "raw_client.h"
#include "reader.h"

using namespace qxsim;
using Clock = std::chrono::steady_clock;

namespace {

// Runs f until `seconds` have passed; returns exchanges per second (0 when one failed).
double Rate(double seconds, const std::function<bool()> &f) {
    auto t0 = Clock::now();
    long n = 0;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) {
        if (!f())
            return 0;
        ++n;
    }
    return n / std::chrono::duration<double>(Clock::now() - t0).count();
}

bool LibVersion() {
    char text[300];
    return GetVersionNum(0, text) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    double secs = smoke ? 0.3 : 3.0;
    Reader reader;
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));
    const Bytes version_req = BuildRequest(0, 0, cmd::GetVersionNum, {});

    std::printf("GetVersionNum exchanges per second (%.1f s each)\n", secs);
    {
        PtyLink lib_link, raw_link;
        lib_link.Attach(reader);
        raw_link.Attach(reader);
        lib_link.Start();
        raw_link.Start();
        setenv("QXAPI_COM9", lib_link.SlavePath().c_str(), 1);
        QX_SetCommunicationType(0);
        if (OpenComm("COM9", 115200) != 0) {
            std::fprintf(stderr, "OpenComm failed\n");
            return 1;
        }
        double lib = Rate(secs, LibVersion);
        CloseComm();
        RawSerial raw(raw_link.SlavePath());
        double base = Rate(secs, [&] { return raw.Exchange(version_req).has_value(); });
        std::printf("  pseudo-terminal  library %10.0f /s   raw client %10.0f /s\n", lib, base);
        if (lib == 0 || base == 0)
            return 1;
    }
    {
        UdpLink lib_link("127.0.0.1", 0), raw_link("127.0.0.1", 0);
        lib_link.Attach(reader);
        raw_link.Attach(reader);
        lib_link.Start();
        raw_link.Start();
        QX_SetCommunicationType(2);
        if (QX_UDPRun(FreeUdpPort()) != 0 || QX_SetRemoteIPPort("127.0.0.1", lib_link.Port()) != 0) {
            std::fprintf(stderr, "UDP start failed\n");
            return 1;
        }
        double lib = Rate(secs < 1 ? 1 : secs, LibVersion);
        QX_UDPStop();
        RawUdp raw(raw_link.Port());
        double base = Rate(secs, [&] { return raw.Exchange(version_req).has_value(); });
        std::printf("  UDP              library %10.1f /s   raw client %10.0f /s\n", lib, base);
        if (lib == 0 || base == 0)
            return 1;
    }
    {
        PtyLink link("", true);
        link.Attach(reader);
        link.Start();
        setenv("QXAPI_COM9", link.SlavePath().c_str(), 1);
        QX_SetCommunicationType(0);
        if (OpenComm("COM9", 115200) != 0)
            return 1;
        uint8_t atqa[2], serial[5] = {}, extra, data[64];
        const uint8_t key[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (MF_Request(0, 0, atqa) || MF_Anticoll(0, serial, &extra) || MF_Select(0, serial))
            return 1;
        int sectors = 16;
        auto t0 = Clock::now();
        for (int s = 0; s < sectors; ++s) {
            if (MF_LoadKey(0, key) || MF_Auth(0, 0x60, serial, uint8_t(s * 4)) || MF_Read(0, uint8_t(s * 4), 4, data)) {
                std::fprintf(stderr, "dump failed at sector %d\n", s);
                return 1;
            }
        }
        double took = std::chrono::duration<double>(Clock::now() - t0).count();
        CloseComm();
        // Bytes on the wire per sector: requests (payload + 8) and replies (data + 6).
        size_t per_sector = (6 + 8) + (1 + 6) + (6 + 8) + (1 + 6) + (2 + 8) + (1 + 64 + 6);
        double bound = double(per_sector * size_t(sectors)) * 10 / 115200;
        std::printf("MIFARE 1K dump, 16 sectors, paced at 115200 baud\n");
        std::printf("  library %7.1f ms   wire-time bound %7.1f ms (%zu bytes)\n", took * 1000, bound * 1000,
                    per_sector * size_t(sectors));
    }
    return 0;
}
