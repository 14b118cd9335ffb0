// Feeds arbitrary bytes to the reply check and, through a pseudo-terminal, to the serial framed read.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "protocol/frame_codec.h"
#include "transport/serial_port.h"

namespace {

// The master side plays the reader. Writes to it never block, and each run starts with the line's input
// emptied (through a second descriptor of the terminal side): the bytes of a run that did not read its
// reply would otherwise pile up until the terminal's buffer is full.
struct Pty {
    int master = -1;
    int terminal = -1;
    SerialPort port;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::grantpt(master);
        ::unlockpt(master);
        ::setenv("QXAPI_COM1", ::ptsname(master), 1);
        port.portNumber = 1;
        port.baudRate = 115200;
        if (port.Open() != 0)
            std::abort();
        terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (terminal < 0)
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    // Reply check against a request built from the first byte.
    FrameCodec codec;
    uint8_t frame[600];
    uint16_t frameLen = 0;
    codec.BuildFrame(data[0] & 0x0F, 0x0A, 0, 0, nullptr, frame, &frameLen);
    uint8_t out[256];
    uint16_t outLen = 0;
    codec.CheckReply(data + 1, static_cast<uint16_t>(size - 1 > 1024 ? 1024 : size - 1), out, &outLen);

    // Framed serial read: a request goes out, the fuzz bytes come back (at most one pty buffer).
    static Pty pty;
    const uint8_t request[8] = {0x02, 0x80, 0x00, 0x0A, 0x01, 0x00, 0x8B, 0x03};
    pty.port.Write(request, sizeof request);
    uint8_t drain[64];
    while (::read(pty.master, drain, sizeof drain) > 0) {
    }
    ::tcflush(pty.terminal, TCIFLUSH);
    const size_t n = size - 1 > 300 ? 300 : size - 1;
    if (n > 0 && ::write(pty.master, data + 1, n) < 0)
        return 0;
    uint8_t reply[1024];
    // Only a reply that ends where its length byte says: keeps every run short.
    if (n >= 4 && data[1] == 0x02 && static_cast<size_t>(data[4] + 6) <= n)
        pty.port.Read(reply, sizeof reply);
    return 0;
}
