// LinkSelector: picks the link a command travels on (serial, USB or UDP) and hides the three links
// from the dispatcher. It owns the opened serial ports, the UDP transport and the USB transport of one
// reader object, the name its trace lines carry, and the reason of its last failed open.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

struct QXTarget;
class SerialPort;
class UdpSocket;
class UsbTransport;

enum : int32_t { kLinkSerial = 0, kLinkUsb = 1, kLinkUdp = 2 };

class LinkSelector {
public:
    LinkSelector();
    ~LinkSelector();
    LinkSelector(const LinkSelector &) = delete;
    LinkSelector &operator=(const LinkSelector &) = delete;

    void SetType(uint8_t type) { type_ = type; }
    int32_t GetType() const { return type_; }

    // Serial ports: any number open, one current. A port is known by its number (COMn) or, when
    // opened by its device path, by that path.
    int OpenSerialPort(uint16_t port, int32_t baud);
    int OpenSerialDevice(const std::string &path, int32_t baud);
    int CloseSerialPort();
    SerialPort *CurrentSerialPort() const { return current_; }
    const std::list<std::unique_ptr<SerialPort>> &SerialPorts() const { return ports_; }

    // Opens the link a parsed target names and makes its type the current one (communication_target.cpp).
    // 0, or -1 with the reason in LastFailure.
    int OpenTarget(const QXTarget &target);

    // UDP (communication_udp.cpp).
    int StartUdp(uint16_t localPort);
    int StopUdp();
    int SetUdpRemote(const char *address, uint16_t port);
    // The IPv4 address of host (a name or dotted text) as dotted text; false when it has none.
    static bool ResolveIPv4(const char *host, char (&dotted)[17]);
    UdpSocket *Udp() const { return udp_.get(); }

    // USB pass-throughs to this link's UsbTransport (communication_usb.cpp).
    void SetUsbReaderFound(void (*callback)(int32_t));
    int SearchUsb();
    int SelectUsb(int32_t index);
    int CloseUsb();
    UsbTransport &Usb() { return *usb_; }

    // One exchange: send the request, then receive one reply. reply must hold 1024 bytes. On every
    // link, a whole frame with another request's header (a late reply to an earlier request) that is
    // followed by another reply within the exchange's wait is passed over, at most kMaxStaleReplies
    // of them; alone, it is the reply. The wait for the next: serial, the port's byte wait; UDP, what
    // is left of the command's timeout; USB, kStaleReplyWaitMs.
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

    // The reader this link belongs to: 0 for the default reader, whose trace lines name the link alone
    // ("serial"); the lines of reader n say "serial#n".
    void SetReaderId(int32_t id) { readerId_ = id; }
    int32_t ReaderId() const { return readerId_; }
    std::string TraceName(int32_t type) const;
    // A link event in the trace (open, close, timeout ...), and a failed open, which is also kept as
    // the reason that LastFailure tells until the next successful open.
    void Event(int32_t type, const std::string &text) const;
    void Failure(int32_t type, const std::string &reason);
    void ClearFailure();
    std::string LastFailure() const;
    // What the trace remembers of this link (guarded by the trace's lock): the command of the last
    // request, by which its reply is masked, and whether that reply was refused by the link itself.
    struct TraceMemo {
        uint8_t lastCommand = 0;
        bool rejected = false;
    };
    TraceMemo &Memo() const { return traceMemo_; }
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
    using Deadline = std::chrono::steady_clock::time_point;
    int PassStaleReplies(const uint8_t *request, uint16_t requestLen, uint8_t *reply, uint16_t *replyLen,
                         Deadline deadline);
    int ReceiveAnother(uint8_t *reply, uint16_t *replyLen, uint16_t capacity, Deadline deadline);
    int WaitUdpReport(bool onlyRemote, Deadline deadline, uint8_t *reply, uint16_t *replyLen, char *sender,
                      uint16_t capacity);
    int OpenPort(std::list<std::unique_ptr<SerialPort>>::iterator found, std::unique_ptr<SerialPort> fresh,
                 int32_t baud);
    void ClosePort(SerialPort &com) const;

    int32_t type_ = kLinkSerial;
    std::list<std::unique_ptr<SerialPort>> ports_;
    SerialPort *current_ = nullptr;
    std::unique_ptr<UdpSocket> udp_;
    std::unique_ptr<UsbTransport> usb_;
    TraceSink trace_;
    mutable TraceMemo traceMemo_;
    int32_t readerId_ = 0;
    mutable std::mutex failureLock_;  // the reason is read by QX_GetLastError from any thread
    std::string lastFailure_;
    uint16_t udpReceivedLength_ = 0;
    // Set by a UDP request that went out, cleared by the receive that follows: only then is a reply
    // accepted from nothing but the remote address. A receive with no request (auto-read) takes any sender.
    bool udpAwaitingReply_ = false;
};
