// UdpSocket on Windows: a Winsock 2.2 datagram socket, non-blocking, bound to the host's local port.
// Each Run starts the socket layer and each Stop releases it, so that Winsock's own count stays even.
#include "transport/udp_svr.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "transport/win32/handle_slot.h"

namespace {

// The C library's name for a socket error, so that the link's failure text reads as on POSIX.
int ErrnoFor(int wsaError) {
    switch (wsaError) {
        case WSAEADDRINUSE:
            return EADDRINUSE;
        case WSAEACCES:
            return EACCES;
        case WSAEADDRNOTAVAIL:
            return EADDRNOTAVAIL;
        default:
            return EIO;
    }
}

// Without this, an ICMP "port unreachable" for an earlier datagram fails the next receive.
void IgnoreConnectionReset(SOCKET s) {
    constexpr DWORD kUdpConnReset = 0x9800000C;  // SIO_UDP_CONNRESET
    BOOL off = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, kUdpConnReset, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);
}

// Datagrams dropped by one discard at most, so that a flood cannot hold a request back.
constexpr int kMaxDiscarded = 256;

}  // namespace

void UdpSocket::CloseSocket() {
    if (socket_ >= 0) {
        closesocket(qx::win32::SocketFromSlot(socket_));
        socket_ = -1;
        WSACleanup();
    }
}

int UdpSocket::Run(uint16_t port) {
    if (running_ != 0) {
        if (localPort_ == port)
            return 1;
        Stop();
    }
    Reset();
    localPort_ = port;

    WSADATA wsa{};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        errno = EIO;
        return 0;
    }
    if (wsa.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        errno = EIO;
        return 0;
    }
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        errno = ErrnoFor(WSAGetLastError());
        WSACleanup();
        return 0;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    u_long nonBlocking = 1;
    if (bind(s, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0 ||
        ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        errno = ErrnoFor(WSAGetLastError());
        closesocket(s);
        WSACleanup();
        return 0;
    }
    IgnoreConnectionReset(s);
    socket_ = qx::win32::ToSlot(s);
    running_ = 1;
    return 1;
}

int UdpSocket::Send(const uint8_t *bytes, uint32_t length, const char *text, uint16_t port) {
    PrepareSend(bytes, length, text, port);
    if (running_ == 0)
        return 1;

    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(remotePort_);
    if (inet_pton(AF_INET, remoteAddress_, &remote.sin_addr) != 1)
        return 1;
    const int sent =
        sendto(qx::win32::SocketFromSlot(socket_), reinterpret_cast<const char *>(sendBuffer_),
               static_cast<int>(sendLength_), 0, reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    return sent == SOCKET_ERROR ? 1 : 0;
}

int UdpSocket::Poll() {
    if (running_ == 0)
        return 1;
    ClearReceived();

    sockaddr_in from{};
    int fromLen = sizeof from;
    // A datagram longer than the buffer fails with WSAEMSGSIZE and is dropped by the system, so it
    // is never delivered cut short.
    const int n = recvfrom(qx::win32::SocketFromSlot(socket_), reinterpret_cast<char *>(receiveBuffer_),
                           sizeof receiveBuffer_, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
    if (n == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        std::memset(receiveBuffer_, 0, sizeof receiveBuffer_);
        lastReceiveHadData_ = 0;
        return error != 0 ? error : 1;
    }
    receivedLength_ = static_cast<uint32_t>(n);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) != nullptr)
        CopyAddressText(senderAddress_, text);
    senderPort_ = ntohs(from.sin_port);
    lastReceiveHadData_ = n > 0 ? 1 : 0;
    return n > 0 ? 0 : 1;
}

bool UdpSocket::WaitReadable(int timeoutMs) const {
    if (running_ == 0 || socket_ < 0)
        return false;
    const SOCKET s = qx::win32::SocketFromSlot(socket_);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    const int ms = std::max(timeoutMs, 0);
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

void UdpSocket::DiscardWaiting() {
    if (running_ == 0 || socket_ < 0)
        return;
    const SOCKET s = qx::win32::SocketFromSlot(socket_);
    for (int i = 0; i < kMaxDiscarded; ++i) {
        char scratch[kDatagramMax];
        // An oversized datagram fails with WSAEMSGSIZE but is removed all the same.
        if (recv(s, scratch, sizeof scratch, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEMSGSIZE)
            return;
    }
}
