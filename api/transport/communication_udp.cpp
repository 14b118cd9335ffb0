// The UDP branch of LinkSelector: starting and stopping the transport, the reader's address, and one
// request/reply exchange of datagrams.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "frame/frame_format.h"
#include "transport/communication.h"
#include "transport/link_trace.h"
#include "transport/socket_headers.h"
#include "transport/udp_svr.h"

namespace {

using Clock = std::chrono::steady_clock;

// A datagram that is a complete frame on its own: at least 7 bytes, STX first, ETX last and a correct
// check byte. Readers sometimes send the first two bytes of a reply in a datagram of their own; only a
// short datagram failing every one of these marks is completed with the next one.
bool NeedsSecondDatagram(const uint8_t *d, uint32_t n) {
    if (n >= 8)
        return false;
    const bool longEnough = n >= 7;
    const bool stx = n >= 1 && d[0] == qx::kStx;
    const bool bcc = n >= 3 && d[n - 2] == qx::CheckByte(d + 1, n - 3);
    const bool etx = n >= 1 && d[n - 1] == qx::kEtx;
    return !longEnough && !stx && !bcc && !etx;
}

bool SameAddress(const char *a, const char *b) {
    in_addr x{}, y{};
    return ::inet_pton(AF_INET, a, &x) == 1 && ::inet_pton(AF_INET, b, &y) == 1 && x.s_addr == y.s_addr;
}

// Takes the next datagram that may be used: any sender, or only the remote reader while a request
// waits for its reply. Datagrams from other hosts are dropped, but never past the deadline: a flood of
// them cannot hold a command beyond its time. 0 = taken, 1 = nothing (more) waiting or time is up.
int TakeAccepted(UdpSocket &udp, bool onlyRemote, Clock::time_point deadline, uint8_t *buffer, uint32_t *length,
                 char *sender) {
    for (;;) {
        if (udp.Take(buffer, length, sender, nullptr) != 0)
            return 1;
        if (!onlyRemote || SameAddress(sender, udp.RemoteAddress()))
            return 0;
        if (Clock::now() > deadline)
            return 1;
    }
}

}  // namespace

bool LinkSelector::ResolveIPv4(const char *host, char (&dotted)[17]) {
    dotted[0] = '\0';
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (host == nullptr || ::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    const bool ok = ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr, dotted,
                                sizeof dotted) != nullptr;
    ::freeaddrinfo(found);
    return ok;
}

int LinkSelector::StartUdp(uint16_t localPort) {
    if (!udp_)
        udp_ = std::make_unique<UdpSocket>();
    if (udp_->Running() && udp_->LocalPort() == localPort)
        return 0;
    const int started = udp_->Run(localPort);
    const int error = errno;  // of the socket or the bind that failed
    if (started == 1) {
        ClearFailure();
        Event(kLinkUdp, "open local port " + std::to_string(localPort));
        return 0;
    }
    Failure(kLinkUdp, "cannot bind local port " + std::to_string(localPort) + ": " + std::strerror(error));
    udp_.reset();
    return -1;
}

int LinkSelector::StopUdp() {
    if (udp_) {
        Event(kLinkUdp, "close");
        udp_->Stop();
        udp_.reset();
    }
    udpAwaitingReply_ = false;
    return 0;
}

int LinkSelector::SetUdpRemote(const char *address, uint16_t port) {
    if (!udp_ || !udp_->Running() || address == nullptr)
        return -1;
    // A longer text is refused whole, not cut to a prefix that may itself be an address.
    const size_t length = ::strnlen(address, UdpSocket::kAddressMax + 1);
    if (length > UdpSocket::kAddressMax)
        return -1;
    char text[UdpSocket::kAddressMax + 1] = {};
    std::memcpy(text, address, length);
    // Refuse anything but a dotted IPv4 address rather than send the reader's requests astray.
    in_addr parsed{};
    if (::inet_pton(AF_INET, text, &parsed) != 1)
        return -1;
    udp_->SetRemote(text, port);
    return 0;
}

int LinkSelector::SendUdp(const uint8_t *request, uint16_t len) {
    udpAwaitingReply_ = false;
    if (!udp_ || !udp_->Running())
        return 0;
    udp_->DiscardWaiting();
    if (udp_->Send(request, len, nullptr, 0) != 0)
        return -1;
    udpAwaitingReply_ = true;
    Trace("Sent(UDP):", request, len);
    return 0;
}

int LinkSelector::ReceiveUdp(uint8_t *reply, uint16_t *replyLen, uint16_t timeoutMs, char *sender, uint16_t capacity) {
    *replyLen = 0;
    const bool onlyRemote = udpAwaitingReply_;
    udpAwaitingReply_ = false;

    // The reader needs a moment to answer before the first look.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return WaitUdpReport(onlyRemote, deadline, reply, replyLen, sender, capacity);
}

// Takes the next report (only from the remote reader when onlyRemote), waiting until the deadline:
// 0 with the report, or with *replyLen 0 when none came; -1 when the link stopped or a second
// datagram is missing.
int LinkSelector::WaitUdpReport(bool onlyRemote, Deadline deadline, uint8_t *reply, uint16_t *replyLen, char *sender,
                                uint16_t capacity) {
    *replyLen = 0;
    for (;;) {
        if (!udp_)
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return 0;
        if (!udp_->Running())
            return -1;
        const int taken = TakeUdpReport(onlyRemote, deadline, reply, replyLen, sender, capacity);
        if (taken == 0 && *replyLen > 0)
            Trace("Received(UDP):", reply, *replyLen);
        if (taken != 1)
            return taken;
        udp_->WaitReadable(static_cast<int>(left) + 1);
    }
}

int LinkSelector::TakeQueuedUdp(uint8_t *reply, uint16_t *replyLen, char *sender, uint16_t capacity) {
    *replyLen = 0;
    if (type_ != kLinkUdp || !udp_ || !udp_->Running())
        return 1;
    return TakeUdpReport(false, Clock::now(), reply, replyLen, sender, capacity);
}

int LinkSelector::TakeUdpReport(bool onlyRemote, std::chrono::steady_clock::time_point deadline, uint8_t *reply,
                                uint16_t *replyLen, char *sender, uint16_t capacity) {
    capacity = std::min<uint16_t>(capacity, 1024);
    uint8_t first[UdpSocket::kDatagramMax];
    uint32_t firstLen = 0;
    char from[UdpSocket::kAddressMax + 1] = {};
    if (TakeAccepted(*udp_, onlyRemote, deadline, first, &firstLen, from) != 0)
        return 1;

    udpReceivedLength_ = static_cast<uint16_t>(firstLen);
    if (sender != nullptr)
        std::memcpy(sender, from, sizeof from);
    uint16_t placed = static_cast<uint16_t>(std::min<uint32_t>(firstLen, capacity));
    std::memcpy(reply, first, placed);

    if (NeedsSecondDatagram(first, firstLen)) {
        uint8_t second[UdpSocket::kDatagramMax];
        uint32_t secondLen = 0;
        char secondFrom[UdpSocket::kAddressMax + 1] = {};
        if (TakeAccepted(*udp_, onlyRemote, deadline, second, &secondLen, secondFrom) != 0)
            return -1;
        const uint16_t more = static_cast<uint16_t>(std::min<uint32_t>(secondLen, capacity - placed));
        std::memcpy(reply + placed, second, more);
        placed = static_cast<uint16_t>(placed + more);
    }
    *replyLen = placed;
    return 0;
}
