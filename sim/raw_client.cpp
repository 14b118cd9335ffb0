#include "raw_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "links/usb_link.h"

namespace qxsim {

namespace {

speed_t SpeedOf(unsigned baud) {
    switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
    }
    throw std::invalid_argument("unsupported baud rate");
}

bool WaitIn(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

}  // namespace

RawSerial::RawSerial(const std::string &path, unsigned baud) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("open " + path + ": " + strerror(errno));
    SetBaud(baud);
}

RawSerial::~RawSerial() {
    if (fd_ >= 0)
        close(fd_);
}

void RawSerial::SetBaud(unsigned baud) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, SpeedOf(baud));
    cfsetospeed(&t, SpeedOf(baud));
    tcsetattr(fd_, TCSANOW, &t);
}

bool RawSerial::Write(const Bytes &b) {
    tcflush(fd_, TCIFLUSH);
    return write(fd_, b.data(), b.size()) == ssize_t(b.size());
}

std::optional<Bytes> RawSerial::ReadReply(int byte_ms) {
    Bytes r;
    size_t want = 4;
    uint8_t buf[300];
    while (r.size() < want) {
        if (!WaitIn(fd_, byte_ms))
            return std::nullopt;
        ssize_t n = read(fd_, buf, want - r.size());  // never past the frame
        if (n <= 0)
            return std::nullopt;
        r.insert(r.end(), buf, buf + n);
        if (want == 4 && r.size() >= 4)
            want = size_t(r[3]) + 6;
    }
    return r;
}

Bytes RawSerial::ReadQuiet(int quiet_ms) {
    Bytes r;
    uint8_t buf[512];
    while (WaitIn(fd_, quiet_ms)) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0)
            break;
        r.insert(r.end(), buf, buf + n);
    }
    return r;
}

std::optional<Bytes> RawSerial::Exchange(const Bytes &request, int byte_ms) {
    if (!Write(request))
        return std::nullopt;
    return ReadReply(byte_ms);
}

size_t RawSerial::ExchangeMinimal(const uint8_t *request, size_t n, uint8_t *reply, size_t capacity, int wait_ms) {
    if (write(fd_, request, n) != ssize_t(n))
        return 0;
    size_t got = 0, want = 4;
    while (got < want) {
        if (!WaitIn(fd_, wait_ms))
            return 0;
        const ssize_t r = read(fd_, reply + got, capacity - got);
        if (r <= 0)
            return 0;
        got += size_t(r);
        if (got >= 4)
            want = size_t(reply[3]) + 6;
        if (want > capacity)
            return 0;
    }
    return want;
}

RawUdp::RawUdp(uint16_t port, const std::string &address) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket failed");
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &to_.sin_addr);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        const int e = errno;
        close(fd_);
        throw std::runtime_error(std::string("bind: ") + strerror(e));
    }
}

RawUdp::~RawUdp() {
    if (fd_ >= 0)
        close(fd_);
}

uint16_t RawUdp::LocalPort() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

bool RawUdp::Send(const Bytes &b) {
    return sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to_), sizeof to_) == ssize_t(b.size());
}

std::optional<Bytes> RawUdp::Receive(int timeout_ms, uint16_t *from_port) {
    if (!WaitIn(fd_, timeout_ms))
        return std::nullopt;
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < 0)
        return std::nullopt;
    if (from_port)
        *from_port = ntohs(from.sin_port);
    return Bytes(buf, buf + n);
}

std::optional<Bytes> RawUdp::Exchange(const Bytes &request, int timeout_ms) {
    while (Receive(0)) {
    }
    if (!Send(request))
        return std::nullopt;
    return Receive(timeout_ms);
}

uint16_t FreeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    socklen_t len = sizeof a;
    const bool bound = s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0;
    if (s >= 0)
        close(s);
    if (!bound)
        throw std::runtime_error("no free UDP port");
    return ntohs(a.sin_port);
}

static int ConnectPipe(int dirfd, const std::string &dir, const std::string &name, char hello) {
    int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string path = UsbLink::SocketPath(dirfd, dir, name);
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (s < 0 || connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        int e = errno;
        if (s >= 0)
            close(s);
        throw std::runtime_error("connect " + dir + "/" + name + ": " + strerror(e));
    }
    send(s, &hello, 1, MSG_NOSIGNAL);
    return s;
}

RawUsb::RawUsb(const std::string &dir, const std::string &write_pipe, const std::string &read_pipe) {
    dirfd_ = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd_ < 0)
        throw std::runtime_error("open " + dir + ": " + strerror(errno));
    w_ = ConnectPipe(dirfd_, dir, write_pipe, 'W');
    r_ = ConnectPipe(dirfd_, dir, read_pipe, 'R');
}

RawUsb::~RawUsb() {
    for (int fd : {w_, r_, dirfd_})
        if (fd >= 0)
            close(fd);
}

bool RawUsb::Write(const Bytes &request) {
    while (ReadPacket(0)) {
    }
    return send(w_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
}

std::optional<Bytes> RawUsb::ReadPacket(int timeout_ms) {
    if (!WaitIn(r_, timeout_ms))
        return std::nullopt;
    uint8_t buf[512];
    ssize_t n = recv(r_, buf, sizeof buf, 0);
    if (n <= 0)
        return std::nullopt;
    return Bytes(buf, buf + n);
}

std::optional<Bytes> RawUsb::ReadReply(int timeout_ms) {
    Bytes r;
    while (r.size() < 4 || r.size() < size_t(r[3]) + 6) {
        auto p = ReadPacket(timeout_ms);
        if (!p)
            return r.empty() ? std::nullopt : std::optional<Bytes>(r);
        r.insert(r.end(), p->begin(), p->end());
    }
    return r;
}

}  // namespace qxsim
