// The routine pattern that nearly every export follows: check the arguments, lay out the payload in a
// zero-filled buffer, run one Execute, and hand back either the Execute code or the reader status with
// the result fields copied out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "protocol/reader.h"
#include "protocol/result_codes.h"

namespace qx {

constexpr int32_t kMaxDeviceAddress = 4096;
constexpr uint16_t kDefaultTimeoutMs = 500;

inline bool AddressTooHigh(int32_t address) {
    return address > kMaxDeviceAddress;
}

// A request payload. Appending past what one frame can carry marks the payload as overflowed; an
// overflowed payload is never sent.
class Payload {
public:
    Payload &U8(uint32_t v) { return Put(static_cast<uint8_t>(v)); }
    Payload &U16LE(uint32_t v) { return U8(v).U8(v >> 8); }
    Payload &U16BE(uint32_t v) { return U8(v >> 8).U8(v); }
    Payload &U24LE(uint32_t v) { return U8(v).U8(v >> 8).U8(v >> 16); }
    Payload &U32LE(uint32_t v) { return U8(v).U8(v >> 8).U8(v >> 16).U8(v >> 24); }
    Payload &Bytes(const void *p, size_t n) {
        if (n == 0)
            return *this;
        if (p == nullptr || len_ + n > kMaxPayload) {
            overflow_ = true;
            return *this;
        }
        std::memcpy(buf_ + len_, p, n);
        len_ = static_cast<uint16_t>(len_ + n);
        return *this;
    }
    const uint8_t *Data() const { return buf_; }
    uint16_t Size() const { return len_; }
    bool Ok() const { return !overflow_; }

private:
    Payload &Put(uint8_t b) {
        if (len_ >= kMaxPayload)
            overflow_ = true;
        else
            buf_[len_++] = b;
        return *this;
    }
    uint8_t buf_[256] = {};
    uint16_t len_ = 0;
    bool overflow_ = false;
};

// The validated data field of a reply: data[0] is the reader status, data[1..len-1] the result.
struct Reply {
    uint8_t data[256] = {};
    uint16_t len = 0;

    uint8_t Status() const { return data[0]; }
    const uint8_t *Result() const { return data + 1; }
    uint16_t ResultLen() const { return len > 0 ? static_cast<uint16_t>(len - 1) : 0; }
    // Copies the result bytes (data[1..len-1]) to out; returns how many.
    uint16_t CopyResult(void *out, uint16_t from = 1) const {
        if (out == nullptr || len <= from)
            return 0;
        const uint16_t n = static_cast<uint16_t>(len - from);
        std::memcpy(out, data + from, n);
        return n;
    }
    // Little-endian number from the result bytes at offset, only the bytes the reply carries.
    uint32_t LE(uint16_t offset, uint16_t width) const {
        uint32_t v = 0;
        for (uint16_t i = 0; i < width; ++i)
            if (offset + i < len)
                v |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
        return v;
    }
};

// One Execute on reader with check frame 1. Returns the Execute code: 0 when reply holds a valid data
// field.
inline int32_t Exchange(Reader &reader, int32_t address, uint8_t command, const Payload &payload, Reply &reply,
                        uint16_t timeoutMs = kDefaultTimeoutMs) {
    if (!payload.Ok())
        return qx::kFailed;
    return reader.Execute(address, command, payload.Size(), 0, payload.Data(), reply.data, &reply.len, timeoutMs, 1);
}

// Exchange, then the usual result: the Execute code when it failed, else the reader status.
inline int32_t StatusOf(int32_t executeResult, const Reply &reply) {
    return executeResult != 0 ? executeResult : reply.Status();
}

// One exchange whose only result is the reader status (the Execute code when it failed).
inline int32_t SendForStatus(Reader &reader, int32_t address, uint8_t command, const Payload &payload,
                             uint16_t timeoutMs = kDefaultTimeoutMs) {
    Reply reply;
    return StatusOf(Exchange(reader, address, command, payload, reply, timeoutMs), reply);
}

// One exchange whose result is the single byte data[1]; on success it goes to out (when given, and
// also for a non-zero reader status: a status-only reply gives 0) and the reader status is returned.
template <typename T>
inline int32_t SendForByte(Reader &reader, int32_t address, uint8_t command, const Payload &payload, T *out) {
    Reply reply;
    const int32_t r = Exchange(reader, address, command, payload, reply);
    if (r != 0)
        return r;
    if (out != nullptr)
        *out = static_cast<T>(reply.data[1]);
    return reply.Status();
}

}  // namespace qx
