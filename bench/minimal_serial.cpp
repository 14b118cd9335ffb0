/*
 * Opens a terminal in raw mode and exchanges one request for one reply, reading until the frame's
 * own length byte says it is complete.
 */
#include "minimal_serial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

MinimalSerial::MinimalSerial(const std::string &path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    t.c_cc[VMIN] = 1;  // a read blocks until at least one byte is there, then takes all that are
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    ::tcsetattr(fd_, TCSANOW, &t);
}

MinimalSerial::~MinimalSerial() {
    if (fd_ >= 0)
        ::close(fd_);
}

size_t MinimalSerial::Exchange(const uint8_t *request, size_t length, uint8_t *reply, size_t capacity) {
    // A partial write counts as a failure; the rest is not sent.
    if (::write(fd_, request, length) != static_cast<ssize_t>(length))
        return 0;
    constexpr size_t kLengthAt = 3, kOverhead = 6;  // STX header address L data... BCC ETX
    size_t got = 0, want = kLengthAt + 1;
    while (got < want) {
        const ssize_t n = ::read(fd_, reply + got, capacity - got);
        if (n <= 0)
            return 0;
        got += static_cast<size_t>(n);
        // Until the length byte is in, `want` stays at 4; a length byte of 25 then makes it 31.
        if (got > kLengthAt)
            want = reply[kLengthAt] + kOverhead;
        // Checked before the next read, so the frame never outgrows `reply`.
        if (want > capacity)
            return 0;
    }
    return want;
}
