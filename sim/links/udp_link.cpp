#include "udp_link.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qxsim {

UdpLink::UdpLink(std::string bind_address, uint16_t port, std::string name)
    : Link(std::move(name)), bind_(std::move(bind_address)), port_(port) {}

UdpLink::~UdpLink() {
    Stop();
}

static int BindUdp(const std::string &address, uint16_t port, uint16_t *actual) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw std::runtime_error(std::string("socket: ") + strerror(errno));
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        int e = errno;
        close(s);
        throw std::runtime_error("bind " + address + ":" + std::to_string(port) + ": " + strerror(e));
    }
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    *actual = ntohs(a.sin_port);
    return s;
}

void UdpLink::Open() {
    sock_ = BindUdp(bind_, port_, &port_);
    try {
        other_ = BindUdp(bind_, 0, &other_port_);
    } catch (...) {
        close(sock_);
        sock_ = -1;
        throw;
    }
}

void UdpLink::Close() {
    if (sock_ >= 0)
        close(sock_);
    if (other_ >= 0)
        close(other_);
    sock_ = other_ = -1;
}

std::string UdpLink::Describe() const {
    return Name() + ": udp " + bind_ + ":" + std::to_string(port_);
}

void UdpLink::ReportTo(const std::string &address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address);
    std::lock_guard<std::mutex> l(peer_mu_);
    peer_ = a;
}

void UdpLink::SendReport(const Bytes &report) {
    std::optional<sockaddr_in> to;
    {
        std::lock_guard<std::mutex> l(peer_mu_);
        to = peer_;
    }
    if (!to || sock_ < 0)
        return;  // nobody has talked to this reader yet
    sendto(sock_, report.data(), report.size(), 0, reinterpret_cast<const sockaddr *>(&*to), sizeof *to);
}

void UdpLink::Serve() {
    uint8_t buf[2048];
    while (!Stopping()) {
        pollfd p[2] = {{sock_, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        if (poll(p, 2, 200) <= 0 || p[1].revents)
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(sock_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n <= 0)
            continue;
        {
            std::lock_guard<std::mutex> l(peer_mu_);
            peer_ = from;
        }
        for (Bytes &reply : Dispatch(buf, size_t(n))) {
            Transmission t = ApplyFault(Faults().Next(), std::move(reply));
            if (t.delay_ms && !Pause(t.delay_ms))
                return;
            int s = t.other_source ? other_ : sock_;
            for (const Bytes &part : t.parts)
                sendto(s, part.data(), part.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }
}

}  // namespace qxsim
