// The scripted reader's pseudo-terminal: the master side is the reader's end of the line.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/pty_reader.h"

namespace qxtest {

// The thread starts last, because Loop uses the master descriptor and the script at once.
PtyReader::PtyReader(int port) : port_(port) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave_ = ::ptsname(master_);
    // Keep one slave descriptor open so that the master never sees a hang-up between opens.
    slaveKeep_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode keeps the terminal from echoing replies back or acting on frame bytes; 03, the ETX,
    // would otherwise be the interrupt character.
    termios tio{};
    ::tcgetattr(slaveKeep_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveKeep_, TCSANOW, &tio);
    ::setenv(("QXAPI_COM" + std::to_string(port_)).c_str(), slave_.c_str(), 1);
    script_ = [](const Request &r) { return Answer{ReplyTo(r, Bytes{0x00}), 0}; };
    thread_ = std::thread([this] { Loop(); });
}

PtyReader::~PtyReader() {
    // Loop notices the flag after at most one 20 ms poll, plus any answer in progress. The
    // descriptors are closed only after the join, since the thread still uses them.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::unsetenv(("QXAPI_COM" + std::to_string(port_)).c_str());
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    if (master_ >= 0)
        ::close(master_);
}

void PtyReader::Send(const Bytes &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes. EINTR and EAGAIN are retried, while other
        // errors drop the rest silently.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

long PtyReader::ReadSome(uint8_t *buffer, size_t capacity) {
    pollfd p{master_, POLLIN, 0};
    // The short timeout lets Loop look at stop_ regularly even when the line is quiet.
    if (::poll(&p, 1, 20) <= 0)
        return 0;
    const ssize_t n = ::read(master_, buffer, capacity);
    return n > 0 ? static_cast<long>(n) : 0;
}

}  // namespace qxtest
