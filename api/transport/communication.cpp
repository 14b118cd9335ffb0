#include "transport/communication.h"

#include <cstdio>

#include "transport/serial_port.h"
#include "transport/udp_svr.h"

TCommunication::TCommunication() = default;

TCommunication::~TCommunication() {
    ports_.clear();  // each port closes itself
    current_ = nullptr;
}

int TCommunication::OpenSerialPort(uint16_t port, int32_t baud) {
    for (auto it = ports_.begin(); it != ports_.end(); ++it) {
        TCOM *com = it->get();
        if (com->portNumber != port)
            continue;
        current_ = com;
        if (com->baudRate == baud && com->IsOpen())
            return 0;
        com->Close();
        com->portNumber = port;
        com->baudRate = baud;
        if (com->Open() == 0)
            return 0;
        ports_.erase(it);
        current_ = nullptr;
        return -1;
    }
    auto com = std::make_unique<TCOM>();
    com->portNumber = port;
    com->baudRate = baud;
    if (com->Open() != 0) {
        current_ = nullptr;
        return -1;
    }
    current_ = com.get();
    ports_.push_back(std::move(com));
    return 0;
}

int TCommunication::CloseSerialPort() {
    if (current_ == nullptr)
        return 0;
    for (auto it = ports_.begin(); it != ports_.end(); ++it) {
        if (it->get() == current_) {
            ports_.erase(it);
            break;
        }
    }
    current_ = nullptr;
    return 0;
}

void TCommunication::Trace(const char *prefix, const uint8_t *bytes, size_t len) const {
    if (trace_)
        trace_(prefix, bytes, len);
}

int TCommunication::Transceive(int32_t /*address*/, const uint8_t *request, uint16_t requestLen, uint8_t *reply,
                               uint16_t *replyLen, uint16_t timeoutMs) {
    *replyLen = 0;
    if (SendFrame(request, requestLen) != 0)
        return -1;
    int result = ReceiveFrame(reply, replyLen, timeoutMs, nullptr);
    if (type_ == kLinkUsb && result == 0)
        result = PassStaleUsbReplies(request, requestLen, reply, replyLen);
    return result;
}

int TCommunication::SendFrame(const uint8_t *request, uint16_t len) {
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

int TCommunication::ReceiveFrame(uint8_t *reply, uint16_t *replyLen, uint16_t timeoutMs, char *sender,
                                 uint16_t capacity) {
    *replyLen = 0;
    if (capacity > 1024)
        capacity = 1024;
    switch (type_) {
        case kLinkSerial: {
            if (current_ == nullptr)
                return -1;
            const int n = current_->Read(reply, capacity);
            if (n <= 0)
                return -1;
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
