/*
 * Runs a non-blocking IPv4 datagram socket with POSIX calls. Run binds it and asks the kernel to
 * stamp arrivals, and DiscardWaiting compares those stamps with the clock to tell old datagrams
 * from new ones. Send, Poll and the waiting calls reach the socket only while running_ is set.
 * Poll leaves its datagram and sender in member fields, from which Take copies them out.
 */
#include "transport/udp_svr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

// The arrival time the kernel attached to a received datagram (SO_TIMESTAMPNS).
bool ArrivalTime(msghdr &message, timespec *at) {
    // Walks the control messages; with no stamp among them the caller cannot date the datagram and
    // goes on discarding.
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            std::memcpy(at, CMSG_DATA(c), sizeof *at);
            return true;
        }
    return false;
}

// Seconds decide first: 6 s 100 ns is later than 5 s 900 ns. Equal times are not later, so such a
// datagram still counts as old.
bool Later(const timespec &a, const timespec &b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

// Resetting socket_ to -1 makes a second call harmless, which the destructor relies on after Stop.
void UdpSocket::CloseSocket() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

int UdpSocket::Run(uint16_t port) {
    if (running_ != 0) {
        if (localPort_ == port)
            return 1;
        Stop();
    }
    // This also clears the remote address and port, so a remote set before a fresh Run is lost.
    Reset();
    localPort_ = port;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return 0;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // Set only after a successful bind; on the failure paths above running_ stays 0 from Reset.
    socket_ = fd;
    running_ = 1;
    return 1;
}

int UdpSocket::Send(const uint8_t *bytes, uint32_t length, const char *text, uint16_t port) {
    // Done before the running check, so a new remote is kept even when this send fails.
    PrepareSend(bytes, length, text, port);
    if (running_ == 0)
        return 1;

    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(remotePort_);
    // Accepts dotted IPv4 text only; a host name or an unset address ends here with 1.
    if (::inet_pton(AF_INET, remoteAddress_, &remote.sin_addr) != 1)
        return 1;
    const ssize_t sent = ::sendto(socket_, sendBuffer_, sendLength_, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    return sent < 0 ? 1 : 0;
}

int UdpSocket::Poll() {
    if (running_ == 0)
        return 1;
    ClearReceived();

    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    // MSG_TRUNC reports the datagram's real size, so one longer than the buffer is recognised and
    // dropped instead of being delivered cut short.
    const ssize_t n = ::recvfrom(socket_, receiveBuffer_, sizeof receiveBuffer_, MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr *>(&from), &fromLen);
    // A 600-byte datagram gives n = 600, above the 512-byte buffer, and is reported as EMSGSIZE.
    if (n < 0 || static_cast<size_t>(n) > sizeof receiveBuffer_) {
        const int error = n < 0 ? errno : EMSGSIZE;
        std::memset(receiveBuffer_, 0, sizeof receiveBuffer_);
        lastReceiveHadData_ = 0;
        return error != 0 ? error : 1;
    }
    receivedLength_ = static_cast<uint32_t>(n);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr)
        CopyAddressText(senderAddress_, text);
    senderPort_ = ntohs(from.sin_port);
    // An empty datagram is taken off the queue but reported like no data.
    lastReceiveHadData_ = n > 0 ? 1 : 0;
    return n > 0 ? 0 : 1;
}

bool UdpSocket::WaitReadable(int timeoutMs) const {
    if (running_ == 0 || socket_ < 0)
        return false;
    pollfd p{socket_, POLLIN, 0};
    // A negative timeout would make poll wait without limit, so it becomes 0, a plain check.
    const int r = ::poll(&p, 1, std::max(timeoutMs, 0));
    return r > 0 && (p.revents & POLLIN) != 0;
}

void UdpSocket::DiscardWaiting() {
    if (running_ == 0 || socket_ < 0)
        return;
    // Only what had arrived when the discard began: each datagram carries its arrival time, and the
    // first one that came later ends the discard, so that a flood cannot hold a request back.
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME, &began);
    for (;;) {
        uint8_t scratch[1];
        iovec io{scratch, sizeof scratch};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // A one-byte buffer with MSG_TRUNC still removes the whole datagram; stop when none waits.
        const ssize_t n = ::recvmsg(socket_, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && (errno == EINTR || errno == ECONNREFUSED))
            continue;
        if (n < 0)
            break;
        timespec arrived{};
        if (ArrivalTime(message, &arrived) && Later(arrived, began))
            break;
    }
}
