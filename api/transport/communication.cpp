#include "transport/communication.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "frame/frame_format.h"
#include "transport/link_trace.h"
#include "transport/serial_port.h"
#include "transport/udp_svr.h"
#include "transport/usb_transport.h"

LinkSelector::LinkSelector() : usb_(std::make_unique<UsbTransport>()) {}

LinkSelector::~LinkSelector() {
    for (auto &com : ports_)
        ClosePort(*com);
    ports_.clear();
    current_ = nullptr;
}

void LinkSelector::ClosePort(SerialPort &com) const {
    if (com.IsOpen())
        Event(kLinkSerial, "close " + com.DeviceName());
    com.Close();
}

// Opens a listed port again at baud (found), or a new one (fresh); the port becomes current. A port
// that cannot open leaves the list and nothing is current.
int LinkSelector::OpenPort(std::list<std::unique_ptr<SerialPort>>::iterator found, std::unique_ptr<SerialPort> fresh,
                           int32_t baud) {
    SerialPort *com = fresh ? fresh.get() : found->get();
    current_ = com;
    if (!fresh && com->baudRate == baud && com->IsOpen())
        return 0;
    ClosePort(*com);
    com->baudRate = baud;
    if (com->Open() != 0) {
        Failure(kLinkSerial, com->Problem());
        if (!fresh)
            ports_.erase(found);
        current_ = nullptr;
        return -1;
    }
    ClearFailure();
    Event(kLinkSerial, "open " + com->DeviceName() + " at " + std::to_string(baud) + " baud");
    if (fresh)
        ports_.push_back(std::move(fresh));
    return 0;
}

int LinkSelector::OpenSerialPort(uint16_t port, int32_t baud) {
    for (auto it = ports_.begin(); it != ports_.end(); ++it)
        if ((*it)->devicePath.empty() && (*it)->portNumber == port)
            return OpenPort(it, nullptr, baud);
    auto com = std::make_unique<SerialPort>();
    com->portNumber = port;
    return OpenPort(ports_.end(), std::move(com), baud);
}

int LinkSelector::OpenSerialDevice(const std::string &path, int32_t baud) {
    if (path.empty())
        return -1;
    for (auto it = ports_.begin(); it != ports_.end(); ++it)
        if ((*it)->devicePath == path)
            return OpenPort(it, nullptr, baud);
    auto com = std::make_unique<SerialPort>();
    com->portNumber = 0;
    com->devicePath = path;
    return OpenPort(ports_.end(), std::move(com), baud);
}

int LinkSelector::CloseSerialPort() {
    if (current_ == nullptr)
        return 0;
    for (auto it = ports_.begin(); it != ports_.end(); ++it) {
        if (it->get() == current_) {
            ClosePort(**it);
            ports_.erase(it);
            break;
        }
    }
    current_ = nullptr;
    return 0;
}

std::string LinkSelector::TraceName(int32_t type) const {
    std::string name = type == kLinkSerial ? "serial" : type == kLinkUsb ? "usb" : "udp";
    if (readerId_ != 0)
        name.append("#").append(std::to_string(readerId_));
    return name;
}

void LinkSelector::Event(int32_t type, const std::string &text) const {
    qx::trace::Event(TraceName(type).c_str(), text);
}

void LinkSelector::Failure(int32_t type, const std::string &reason) {
    {
        std::lock_guard<std::mutex> g(failureLock_);
        lastFailure_ = reason;
    }
    Event(type, reason);
}

void LinkSelector::ClearFailure() {
    std::lock_guard<std::mutex> g(failureLock_);
    lastFailure_.clear();
}

std::string LinkSelector::LastFailure() const {
    std::lock_guard<std::mutex> g(failureLock_);
    return lastFailure_;
}

void LinkSelector::Trace(const char *prefix, const uint8_t *bytes, size_t len) const {
    if (trace_)
        trace_(prefix, bytes, len);
}

int LinkSelector::Transceive(int32_t /*address*/, const uint8_t *request, uint16_t requestLen, uint8_t *reply,
                             uint16_t *replyLen, uint16_t timeoutMs) {
    *replyLen = 0;
    if (SendFrame(request, requestLen) != 0)
        return -1;
    // UDP waits 100 ms before its first look, then the command's timeout.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100 + timeoutMs);
    int result = ReceiveFrame(reply, replyLen, timeoutMs, nullptr);
    if (result == 0)
        result = PassStaleReplies(request, requestLen, reply, replyLen, deadline);
    return result;
}

namespace {
// A whole reply frame (on USB, reports are padded: STX is enough) whose header is not the request's.
bool FromOtherRequest(int32_t type, const uint8_t *request, uint16_t requestLen, const uint8_t *reply,
                      uint16_t replyLen) {
    if (requestLen < 2 || replyLen <= qx::kReplyLengthAt || reply[0] != qx::kStx || reply[1] == request[1])
        return false;
    return type == kLinkUsb ||
           (replyLen == qx::ReplyFrameLength(reply[qx::kReplyLengthAt]) && reply[replyLen - 1] == qx::kEtx);
}
}  // namespace

// A reader that answers slowly can have the reply to an earlier request still on its way when the next
// request goes out, so that it arrives first; the purges before a request (USB, UDP) cannot drop it
// either. A whole frame with another request's header is therefore passed over when another reply
// follows within the exchange's wait; when none follows, it stays the reply (and the frame check
// reports its header).
int LinkSelector::PassStaleReplies(const uint8_t *request, uint16_t requestLen, uint8_t *reply, uint16_t *replyLen,
                                   Deadline deadline) {
    uint8_t next[1024];
    for (int stale = 0; stale < kMaxStaleReplies; ++stale) {
        if (!FromOtherRequest(type_, request, requestLen, reply, *replyLen))
            break;
        uint16_t nextLen = 0;
        if (ReceiveAnother(next, &nextLen, sizeof next, deadline) != 0 || nextLen == 0)
            break;
        std::memcpy(reply, next, nextLen);
        *replyLen = nextLen;
    }
    return 0;
}

int LinkSelector::ReceiveAnother(uint8_t *reply, uint16_t *replyLen, uint16_t capacity, Deadline deadline) {
    *replyLen = 0;
    switch (type_) {
        case kLinkSerial: {
            if (current_ == nullptr)
                return -1;
            const int n = current_->ReadAnotherReply(reply, capacity);
            if (n <= 0)
                return -1;
            Trace("Received(RS232):", reply, static_cast<size_t>(n));
            *replyLen = static_cast<uint16_t>(n);
            return 0;
        }
        case kLinkUsb:
            return ReceiveUsb(reply, replyLen, capacity, kStaleReplyWaitMs);
        case kLinkUdp:
            return WaitUdpReport(true, deadline, reply, replyLen, nullptr, capacity);
        default:
            return -1;
    }
}

int LinkSelector::SendFrame(const uint8_t *request, uint16_t len) {
    switch (type_) {
        case kLinkSerial: {
            if (current_ == nullptr || !current_->IsOpen())
                return -1;
            if (current_->Write(request, len) > 0) {
                Trace("Sent(RS232):", request, len);
                return 0;
            }
            return -1;
        }
        case kLinkUsb:
            return SendUsb(request, len);
        case kLinkUdp:
            return SendUdp(request, len);
        default:
            return 0;
    }
}

int LinkSelector::ReceiveFrame(uint8_t *reply, uint16_t *replyLen, uint16_t timeoutMs, char *sender,
                               uint16_t capacity) {
    *replyLen = 0;
    if (capacity > 1024)
        capacity = 1024;
    switch (type_) {
        case kLinkSerial: {
            if (current_ == nullptr)
                return -1;
            const int n = current_->Read(reply, capacity);
            if (n <= 0) {
                if (!current_->RejectedReason().empty())
                    qx::trace::RejectedReply(*this, current_->RejectedReason(), current_->RejectedBytes(),
                                             current_->RejectedLength());
                return -1;
            }
            Trace("Received(RS232):", reply, static_cast<size_t>(n));
            *replyLen = static_cast<uint16_t>(n);
            return 0;
        }
        case kLinkUsb:
            return ReceiveUsb(reply, replyLen, capacity);
        case kLinkUdp:
            return ReceiveUdp(reply, replyLen, timeoutMs, sender, capacity);
        default:
            return 0;
    }
}
