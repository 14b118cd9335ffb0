// UdpSocket: the UDP link to a networked reader. One IPv4 datagram socket, bound to a local port of the
// host's choice and kept non-blocking; each request goes out as one datagram to the reader's address and
// port, and replies are collected by polling the socket.
#pragma once

#include <cstdint>

class UdpSocket {
public:
    static constexpr uint32_t kDatagramMax = 512;  // larger datagrams are discarded on receipt
    static constexpr uint32_t kAddressMax = 16;    // characters of a dotted address text

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Binds the socket to port on every local address. Returns the running flag after the attempt
    // (1 = running). Running on the same port already: 1 at once; on another port: stops first.
    int Run(uint16_t port);
    // Closes the socket. Always costs 500 ms when running, so that a reader's last datagram settles.
    void Stop();

    // Stores at most 16 characters of text (when given) as the remote address, and port as the remote
    // port. Returns the port.
    uint16_t SetRemote(const char *text, uint16_t port);
    // Sends bytes (at most 512) as one datagram; text and port, when given (port not 0), replace the
    // remote address and port first. 0 = sent, 1 = failure.
    int Send(const uint8_t *bytes, uint32_t length, const char *text, uint16_t port);
    // Takes one waiting datagram into the receive buffer without blocking. 0 when a datagram with at
    // least one byte was taken; otherwise non-zero (the socket error, e.g. EAGAIN when nothing waits).
    int Poll();
    // Poll, then copies the datagram (at most 512 bytes), its length, the sender's dotted address
    // (zero-terminated, 17 bytes) and port to the outputs that are given. 0 = taken, 1 = none.
    int Take(uint8_t *buffer, uint32_t *length, char *sender, uint16_t *senderPort);

    // Waits until a datagram is waiting or timeoutMs passes; true when the socket became readable.
    bool WaitReadable(int timeoutMs) const;
    // Reads and drops every datagram that was waiting when the call began (stale replies, oversized
    // datagrams included); datagrams arriving meanwhile end it.
    void DiscardWaiting();

    bool Running() const { return running_ != 0; }
    uint16_t LocalPort() const { return localPort_; }
    const char *RemoteAddress() const { return remoteAddress_; }
    uint16_t RemotePort() const { return remotePort_; }
    const char *SenderAddress() const { return senderAddress_; }
    uint16_t SenderPort() const { return senderPort_; }
    int Socket() const { return socket_; }

private:
    void Reset();
    void CloseSocket();
    // What every system shares (udp_svr_state.cpp): Send's buffer and remote before the datagram goes
    // out, Poll's cleared receive state before it looks.
    static void CopyAddressText(char *dst, const char *src);
    void PrepareSend(const uint8_t *bytes, uint32_t length, const char *text, uint16_t port);
    void ClearReceived();

    uint8_t lastReceiveHadData_ = 1;
    uint8_t running_ = 0;
    int socket_ = -1;
    uint16_t localPort_ = 0;
    uint8_t sendBuffer_[kDatagramMax] = {};
    uint32_t sendLength_ = 0;
    uint8_t receiveBuffer_[kDatagramMax] = {};
    uint32_t receivedLength_ = 0;
    char remoteAddress_[kAddressMax + 1] = {};
    uint16_t remotePort_ = 0;
    char senderAddress_[kAddressMax + 1] = {};
    uint16_t senderPort_ = 0;
};
