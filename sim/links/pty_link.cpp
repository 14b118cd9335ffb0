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
#include <thread>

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

using Clock = std::chrono::steady_clock;
constexpr auto kListenAfterReply = std::chrono::microseconds(300);
constexpr size_t kLatenessKept = 100000;

// Waits for `deadline`: sleeps most of the way and spins the last stretch, since a sleeping
// thread wakes some tens of microseconds late.
void WaitUntil(Clock::time_point deadline) {
    constexpr auto kSpin = std::chrono::microseconds(120);
    if (deadline - Clock::now() > kSpin)
        std::this_thread::sleep_until(deadline - kSpin);
    while (Clock::now() < deadline) {
    }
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

std::chrono::nanoseconds PtyLink::PacedByteTime() const {
    return pace_ ? ByteTime(LineBaud()) : std::chrono::nanoseconds(0);
}

bool PtyLink::Send(const Bytes &b, Clock::time_point start) {
    std::lock_guard<std::mutex> w(write_mu_);
    int fd;
    {
        std::lock_guard<std::mutex> l(mu_);
        fd = master_;
    }
    if (fd < 0)
        return false;
    // Byte k is handed over once its ten bits have crossed the line: at start + (k + 1) byte times,
    // deadlines counted from the start, so a late wake-up never adds up.
    const auto byte_time = PacedByteTime();
    auto stuck_since = Clock::now();
    size_t sent = 0;
    while (sent < b.size()) {
        if (Stopping())
            return false;
        size_t due = b.size();
        if (byte_time.count()) {
            const auto now = Clock::now();
            due = now < start ? 0 : std::min(b.size(), size_t((now - start) / byte_time));
            if (due <= sent) {
                const auto next = start + byte_time * long(sent + 1);
                if (sent + 1 == b.size())
                    WaitUntil(next);  // the byte the host waits for: on time
                else
                    std::this_thread::sleep_until(next);
                continue;
            }
        }
        if (byte_time.count() && due == b.size() && lateness_.size() < kLatenessKept)
            lateness_.push_back(Clock::now() - (start + byte_time * long(b.size())));
        ssize_t n = write(fd, b.data() + sent, due - sent);
        if (n > 0) {
            sent += size_t(n);
            stuck_since = Clock::now();
        } else if (n < 0 && errno == EAGAIN) {
            // Nobody reads the line: after a second the rest is lost, as on a real wire.
            if (Clock::now() - stuck_since > std::chrono::seconds(1))
                return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 50);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::vector<std::chrono::nanoseconds> PtyLink::PacedLateness() {
    std::lock_guard<std::mutex> w(write_mu_);
    return lateness_;
}

void PtyLink::SendReport(const Bytes &report) {
    Send(report, Clock::now());
}

bool PtyLink::Renew() {
    std::lock_guard<std::mutex> w(write_mu_);
    ClosePty();
    framer_.Reset();
    if (!Pause(50))
        return false;
    try {
        OpenPty();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", Name().c_str(), e.what());
        return false;
    }
    ++renewals_;
    std::fprintf(stderr, "%s: serial line renewed at %s\n", Name().c_str(), SlavePath().c_str());
    return true;
}

bool PtyLink::Answer(const Bytes &request, Clock::time_point request_end) {
    const unsigned line = LineBaud();
    // A reader set to a fixed rate cannot make sense of bytes sent at another one.
    auto replies = Dispatch(request.data(), request.size(), [line](ServedReader &r) {
        unsigned fw = r.FirmwareBaud();
        return fw == 0 || line == 0 || fw == line;
    });
    // The reply leaves when the request has crossed the line; its bytes follow one another.
    auto reply_at = request_end;
    const auto byte_time = PacedByteTime();
    for (Bytes &reply : replies) {
        Transmission t = ApplyFault(Faults().Next(), std::move(reply));
        if (t.delay_ms) {
            if (!Pause(t.delay_ms))
                return false;
            reply_at = Clock::now();
        }
        for (const Bytes &part : t.parts) {
            Send(part, reply_at);
            reply_at += byte_time * long(part.size());
        }
        if (t.vanish)
            return Renew();
    }
    return true;
}

void PtyLink::Serve() {
    // The last byte of a paced reply is waited for: without this the kernel's default 50 us timer
    // slack is added to the sleep before it.
    if (pace_)
        prctl(PR_SET_TIMERSLACK, 1UL);
    uint8_t buf[512];
    auto first_byte_at = Clock::now(), line_free_at = first_byte_at, listen_until = first_byte_at;
    while (!Stopping()) {
        int fd;
        {
            std::lock_guard<std::mutex> l(mu_);
            fd = master_;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        // Paced, the reader keeps listening for a moment after a reply instead of sleeping, so that
        // the host's next request is timed from when it came, not from when a thread woke up.
        const int wait_ms = Clock::now() < listen_until ? 0 : 200;
        if (poll(p, 2, wait_ms) <= 0)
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
        // A request starts on the wire with its first byte (or when the one before it has crossed)
        // and has crossed it n byte times later; the reply is timed from there.
        const auto arrived = Clock::now();
        if (framer_.Pending() == 0)
            first_byte_at = arrived;
        for (auto &cand : framer_.Feed(buf, size_t(n))) {
            const auto request_end = std::max(first_byte_at, line_free_at) + PacedByteTime() * long(cand.bytes.size());
            line_free_at = request_end;
            first_byte_at = arrived;
            if (!Answer(cand.bytes, request_end))
                return;
            if (pace_)
                listen_until = Clock::now() + kListenAfterReply;
        }
    }
}

}  // namespace qxsim
