// The part of SerialPort that is the same on every system: reading a reply frame against its length byte
// (the bytes before its STX passed over as stale input), and the raw receive, from what Fill() takes
// from the driver.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/frame_format.h"
#include "transport/serial_port.h"

namespace {
// Stale bytes passed over before a reply's STX at most; a line that never stops sending fails.
constexpr size_t kMaxStaleBytes = 1024;
}  // namespace

std::string SerialPort::EnvironmentPathForPort(uint16_t port) {
    char name[32];
    std::snprintf(name, sizeof name, "QXAPI_COM%u", static_cast<unsigned>(port));
    const char *env = std::getenv(name);
    return env != nullptr ? env : "";
}

bool SerialPort::ReadExactly(uint8_t *bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (rxHead_ == rxTail_ && !Fill())
            return false;
        const size_t n = std::min(count - done, rxTail_ - rxHead_);
        std::memcpy(bytes + done, rx_ + rxHead_, n);
        rxHead_ += n;
        done += n;
    }
    return true;
}

void SerialPort::Reject(const std::string &reason, const uint8_t *frame, size_t length) {
    rejectedReason_ = reason;
    rejectedLength_ = std::min(length, sizeof rejected_);
    if (frame != rejected_)
        std::memcpy(rejected_, frame, rejectedLength_);
}

// Bytes before the STX - the end of an earlier reply, a report the reader sent by itself, noise on
// the line - are stale: the request already went out, so they are passed over rather than purged
// before every write. When no STX follows within the byte wait, they are refused as a reply without
// one.
bool SerialPort::FindStx() {
    size_t stale = 0;
    uint8_t byte = 0;
    for (;;) {
        if (!ReadExactly(&byte, 1)) {
            if (stale > 0)
                Reject("no STX", rejected_, stale);
            return false;
        }
        if (byte == qx::kStx)
            return true;
        if (stale < sizeof rejected_)
            rejected_[stale] = byte;
        if (++stale >= kMaxStaleBytes) {
            Reject("no STX", rejected_, stale);
            return false;
        }
    }
}

int SerialPort::ReadReplyFrame(uint8_t *buffer, uint16_t capacity) {
    rejectedReason_.clear();
    uint8_t frame[qx::kMaxReplyFrame];
    constexpr size_t kHead = qx::kReplyLengthAt + 1;
    if (!FindStx())
        return 0;
    frame[0] = qx::kStx;
    if (!ReadExactly(frame + 1, kHead - 1))
        return 0;
    const unsigned total = qx::ReplyFrameLength(frame[qx::kReplyLengthAt]);
    if (!ReadExactly(frame + kHead, total - kHead))
        return 0;
    awaitingReply_ = 0;
    if (const uint8_t bcc = qx::CheckByte(frame + 1, total - 3); bcc != frame[total - 2]) {
        char reason[48];
        std::snprintf(reason, sizeof reason, "BCC %02X, expected %02X", frame[total - 2], bcc);
        Reject(reason, frame, total);
        return 0;
    }
    const size_t n = std::min<size_t>(total, capacity);
    std::memcpy(buffer, frame, n);
    return static_cast<int>(n);
}

int SerialPort::Read(uint8_t *buffer, uint16_t capacity) {
    if (fd_ < 0 || buffer == nullptr)
        return 0;
    if (awaitingReply_)
        return ReadReplyFrame(buffer, capacity);
    int count = 0;
    while (count < capacity && ReadExactly(buffer + count, 1))
        ++count;
    return count;
}
