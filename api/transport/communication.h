// TCommunication: picks the link a command travels on (serial, USB or UDP) and hides the three links
// from the dispatcher. It owns the opened serial ports and the UDP transport; the USB transport is one
// library-wide object (see usb_transport.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

class TCOM;
class TUDPSvr;
class TUSB;

enum : int32_t { kLinkSerial = 0, kLinkUsb = 1, kLinkUdp = 2 };

class TCommunication {
public:
    TCommunication();
    ~TCommunication();
    TCommunication(const TCommunication &) = delete;
    TCommunication &operator=(const TCommunication &) = delete;

    void SetType(uint8_t type) { type_ = type; }
    int32_t GetType() const { return type_; }

    // Serial ports: any number open, one current.
    int OpenSerialPort(uint16_t port, int32_t baud);
    int CloseSerialPort();
    TCOM *CurrentSerialPort() const { return current_; }
    const std::list<std::unique_ptr<TCOM>> &SerialPorts() const { return ports_; }

    // UDP (communication_udp.cpp).
    int StartUdp(uint16_t localPort);
    int StopUdp();
    int SetUdpRemote(const char *address, uint16_t port);
    TUDPSvr *Udp() const { return udp_.get(); }

    // USB pass-throughs to the library-wide TUSB (communication_usb.cpp).
    void SetUsbReaderFound(void (*callback)(int32_t));
    int SearchUsb();
    int SelectUsb(int32_t index);
    int CloseUsb();

    // One exchange: send the request, then receive one reply. reply must hold 1024 bytes. On USB, a
    // whole frame with another request's header that is followed within kStaleReplyWaitMs by another
    // reply is passed over (at most kMaxStaleReplies of them); alone, it is the reply.
    static constexpr int kMaxStaleReplies = 4;
    static constexpr unsigned kStaleReplyWaitMs = 200;
    int Transceive(int32_t address, const uint8_t *request, uint16_t requestLen, uint8_t *reply, uint16_t *replyLen,
                   uint16_t timeoutMs);
    int SendFrame(const uint8_t *request, uint16_t len);
    // Receives one reply (or, after no request, whatever arrives). At most `capacity` bytes are placed
    // in reply (capacity never exceeds 1024). sender (17 bytes) receives the UDP sender's address.
    int ReceiveFrame(uint8_t *reply, uint16_t *replyLen, uint16_t timeoutMs, char *sender, uint16_t capacity = 1024);

    // Traffic trace: each frame with its direction and link ("Sent(RS232):", "Received(USB):" ...);
    // silent unless a sink is installed.
    using TraceSink = std::function<void(const char *prefix, const uint8_t *bytes, size_t len)>;
    void SetTraceSink(TraceSink sink) { trace_ = std::move(sink); }
    void Trace(const char *prefix, const uint8_t *bytes, size_t len) const;

    uint16_t UdpReceivedLength() const { return udpReceivedLength_; }
    // On UDP, takes one report that is already queued (from any sender) without waiting: 0 = taken,
    // 1 = none waiting or not on UDP, -1 = its second datagram is missing.
    int TakeQueuedUdp(uint8_t *reply, uint16_t *replyLen, char *sender, uint16_t capacity);

private:
    int SendUdp(const uint8_t *request, uint16_t len);
    int ReceiveUdp(uint8_t *reply, uint16_t *replyLen, uint16_t timeoutMs, char *sender, uint16_t capacity);
    int TakeUdpReport(bool onlyRemote, std::chrono::steady_clock::time_point deadline, uint8_t *reply,
                      uint16_t *replyLen, char *sender, uint16_t capacity);
    int SendUsb(const uint8_t *request, uint16_t len);
    int ReceiveUsb(uint8_t *reply, uint16_t *replyLen, uint16_t capacity, unsigned waitMs = 3200);
    int PassStaleUsbReplies(const uint8_t *request, uint16_t requestLen, uint8_t *reply, uint16_t *replyLen);

    int32_t type_ = kLinkSerial;
    std::list<std::unique_ptr<TCOM>> ports_;
    TCOM *current_ = nullptr;
    std::unique_ptr<TUDPSvr> udp_;
    TraceSink trace_;
    uint16_t udpReceivedLength_ = 0;
    // Set by a UDP request that went out, cleared by the receive that follows: only then is a reply
    // accepted from nothing but the remote address. A receive with no request (auto-read) takes any sender.
    bool udpAwaitingReply_ = false;
};
