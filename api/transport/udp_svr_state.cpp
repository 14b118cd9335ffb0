// The part of UdpSocket that is the same on every system: its buffers and addresses, the remote
// reader, and taking a datagram once Poll has received it.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "transport/udp_svr.h"

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket() {
    // Stop closes the socket only when running_ is set, and then blocks for 500 ms; CloseSocket
    // covers a descriptor left over otherwise.
    Stop();
    CloseSocket();
}

// Copies at most kAddressMax characters; the destination always ends in a terminator.
void UdpSocket::CopyAddressText(char *dst, const char *src) {
    size_t n = 0;
    while (n < kAddressMax && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    // Clears the whole tail, so no part of a longer earlier address remains: 8 characters are
    // followed by 9 zeros, 16 by one.
    std::memset(dst + n, 0, kAddressMax + 1 - n);
}

// Leaves socket_ and localPort_ alone; Run therefore stops a running socket before calling this,
// or its descriptor would be overwritten.
void UdpSocket::Reset() {
    running_ = 0;
    lastReceiveHadData_ = 1;
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    sendLength_ = 0;
    std::memset(receiveBuffer_, 0, sizeof receiveBuffer_);
    receivedLength_ = 0;
    std::memset(remoteAddress_, 0, sizeof remoteAddress_);
    remotePort_ = 0;
    std::memset(senderAddress_, 0, sizeof senderAddress_);
    senderPort_ = 0;
}

void UdpSocket::Stop() {
    if (running_ == 0)
        return;
    // Cleared before the wait, while the socket stays open and bound until the 500 ms are over.
    running_ = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CloseSocket();
}

uint16_t UdpSocket::SetRemote(const char *text, uint16_t port) {
    if (text != nullptr)
        CopyAddressText(remoteAddress_, text);
    // Port 0 is stored here, whereas in PrepareSend it means keep the present port.
    remotePort_ = port;
    return port;
}

void UdpSocket::PrepareSend(const uint8_t *bytes, uint32_t length, const char *text, uint16_t port) {
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    if (text != nullptr)
        CopyAddressText(remoteAddress_, text);
    if (port != 0)
        remotePort_ = port;
    // A length of 600 is cut to 512, the size of sendBuffer_.
    if (length != 0)
        sendLength_ = std::min(length, kDatagramMax);
    if (bytes != nullptr)
        std::memcpy(sendBuffer_, bytes, sendLength_);
}

// Leaves lastReceiveHadData_ to Poll, which sets it once the receive has been tried.
void UdpSocket::ClearReceived() {
    std::memset(receiveBuffer_, 0, sizeof receiveBuffer_);
    receivedLength_ = 0;
    std::memset(senderAddress_, 0, sizeof senderAddress_);
    senderPort_ = 0;
}

int UdpSocket::Take(uint8_t *buffer, uint32_t *length, char *sender, uint16_t *senderPort) {
    Poll();
    if (lastReceiveHadData_ == 0)
        return 1;
    if (length != nullptr)
        *length = receivedLength_;
    if (buffer != nullptr)
        std::memcpy(buffer, receiveBuffer_, std::min(receivedLength_, kDatagramMax));
    if (sender != nullptr)
        std::memcpy(sender, senderAddress_, sizeof senderAddress_);
    if (senderPort != nullptr)
        *senderPort = senderPort_;
    return 0;
}
