#include "pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "serial_link_name.h"

namespace qxsim {

namespace {

unsigned SpeedValue(speed_t s) {
    switch (s) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        case B921600:
            return 921600;
        default:
            return 0;
    }
}

std::chrono::nanoseconds ByteTime(unsigned baud) {
    return std::chrono::nanoseconds(baud ? 10'000'000'000LL / baud : 0);
}

}  // namespace

PtyLink::PtyLink(std::string link_path, bool pace, std::string name)
    : Link(std::move(name)), link_path_(std::move(link_path)), pace_(pace) {}

PtyLink::~PtyLink() {
    Stop();
    ClosePty();
}

void PtyLink::OpenPty() {
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0)
        throw std::runtime_error(std::string("posix_openpt: ") + strerror(errno));
    char name[128];
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        close(m);
        throw std::runtime_error("cannot unlock the pseudo-terminal");
    }
    int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        close(m);
        throw std::runtime_error(std::string("open ") + name + ": " + strerror(errno));
    }
    termios t{};
    tcgetattr(s, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(s, TCSANOW, &t);
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    if (!link_path_.empty()) {
        try {
            PlaceSerialLink(link_path_, name, linked_to_);
        } catch (...) {
            close(s);
            close(m);
            throw;
        }
        linked_to_ = name;
    }
    std::lock_guard<std::mutex> l(mu_);
    master_ = m;
    slave_ = s;
    slave_path_ = name;
}

void PtyLink::ClosePty() {
    std::lock_guard<std::mutex> l(mu_);
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    master_ = slave_ = -1;
}

void PtyLink::Open() {
    if (master_ < 0)
        OpenPty();
}

void PtyLink::Close() {
    ClosePty();
    RemoveSerialLink(link_path_, linked_to_);
    linked_to_.clear();
}

std::string PtyLink::SlavePath() const {
    std::lock_guard<std::mutex> l(mu_);
    return slave_path_;
}

unsigned PtyLink::LineBaud() const {
    std::lock_guard<std::mutex> l(mu_);
    if (slave_ < 0)
        return 0;
    termios t{};
    if (tcgetattr(slave_, &t) != 0)
        return 0;
    return SpeedValue(cfgetospeed(&t));
}

std::string PtyLink::Describe() const {
    std::string d = Name() + ": serial " + SlavePath();
    if (!link_path_.empty())
        d += " (" + link_path_ + ")";
    if (pace_)
        d += ", paced";
    return d;
}

bool PtyLink::Send(const Bytes &b) {
    std::lock_guard<std::mutex> w(write_mu_);
    int fd;
    {
        std::lock_guard<std::mutex> l(mu_);
        fd = master_;
    }
    if (fd < 0)
        return false;
    auto byte_time = pace_ ? ByteTime(LineBaud()) : std::chrono::nanoseconds(0);
    auto t0 = std::chrono::steady_clock::now();
    auto stuck_since = t0;
    size_t sent = 0;
    while (sent < b.size()) {
        if (Stopping())
            return false;
        size_t due = b.size();
        if (byte_time.count()) {
            // A byte is handed over once its ten bits would have crossed the line.
            due = std::min(b.size(), size_t((std::chrono::steady_clock::now() - t0) / byte_time));
            if (due <= sent) {
                std::this_thread::sleep_until(t0 + byte_time * long(sent + 1));
                continue;
            }
        }
        ssize_t n = write(fd, b.data() + sent, due - sent);
        if (n > 0) {
            sent += size_t(n);
            stuck_since = std::chrono::steady_clock::now();
        } else if (n < 0 && errno == EAGAIN) {
            // Nobody reads the line: after a second the rest is lost, as on a real wire.
            if (std::chrono::steady_clock::now() - stuck_since > std::chrono::seconds(1))
                return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 50);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

void PtyLink::SendReport(const Bytes &report) {
    Send(report);
}

void PtyLink::Serve() {
    // Pacing sleeps byte by byte: without this the kernel's default 50 us timer slack is added to them.
    if (pace_)
        prctl(PR_SET_TIMERSLACK, 1UL);
    uint8_t buf[512];
    while (!Stopping()) {
        int fd;
        {
            std::lock_guard<std::mutex> l(mu_);
            fd = master_;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        if (poll(p, 2, 200) <= 0)
            continue;
        if (p[1].revents)
            continue;  // stop requested
        if (!(p[0].revents & POLLIN)) {
            Pause(10);  // POLLHUP without a reader of our own cannot happen; be gentle anyway
            continue;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        for (auto &cand : framer_.Feed(buf, size_t(n))) {
            unsigned line = LineBaud();
            if (pace_ && line) {
                // The request took its time on the wire before the reader could act on it.
                std::this_thread::sleep_for(ByteTime(line) * long(cand.bytes.size()));
            }
            // A reader set to a fixed rate cannot make sense of bytes sent at another one.
            auto replies = Dispatch(cand.bytes.data(), cand.bytes.size(), [line](ServedReader &r) {
                unsigned fw = r.FirmwareBaud();
                return fw == 0 || line == 0 || fw == line;
            });
            for (Bytes &reply : replies) {
                Transmission t = ApplyFault(Faults().Next(), std::move(reply));
                if (t.delay_ms && !Pause(t.delay_ms))
                    return;
                for (const Bytes &part : t.parts)
                    Send(part);
                if (t.vanish) {
                    std::lock_guard<std::mutex> w(write_mu_);
                    ClosePty();
                    framer_.Reset();
                    if (!Pause(50))
                        return;
                    try {
                        OpenPty();
                    } catch (const std::exception &e) {
                        std::fprintf(stderr, "%s: %s\n", Name().c_str(), e.what());
                        return;
                    }
                    ++renewals_;
                    std::fprintf(stderr, "%s: serial line renewed at %s\n", Name().c_str(), SlavePath().c_str());
                    break;
                }
            }
        }
    }
}

}  // namespace qxsim
