// Small steps the card families share on top of the routine pattern: a status-only command, a
// command whose result bytes go to a caller buffer, one whose result is a single byte, copying one
// fixed reply field, and one raw card frame through the reader's transparent exchange.
#pragma once

#include <cstdint>
#include <cstring>

#include "protocol/command_routine.h"

namespace qx::cards {

// The status-only and single-byte exchanges of the routine pattern.
using qx::SendForByte;
using qx::SendForStatus;

// One exchange; on success the result bytes data[from..n-1], at most maxCopy of them, go to out
// (out may be null: nothing copied) and the reader status is returned.
inline int32_t SendAndCopy(Reader &reader, int32_t address, uint8_t code, const Payload &payload, uint8_t *out,
                           uint16_t from = 1, uint16_t maxCopy = 255) {
    Reply reply;
    const int32_t r = Exchange(reader, address, code, payload, reply);
    if (r != 0)
        return r;
    if (out != nullptr && reply.len > from)
        std::memcpy(out, reply.data + from, std::min<uint16_t>(reply.len - from, maxCopy));
    return reply.Status();
}

// Copies data[from..from+width-1] of the reply to out, only the bytes the reply actually carries, so
// that an in/out argument keeps its value where a short (error) reply says nothing.
inline void CopyCarried(const Reply &reply, uint16_t from, uint16_t width, uint8_t *out) {
    if (out == nullptr || reply.len <= from)
        return;
    std::memcpy(out, reply.data + from, std::min<uint16_t>(reply.len - from, width));
}

// The reader's transparent card exchange: 0x34 forwards a raw card frame, 0x3C also carries a
// timeout byte.
constexpr uint8_t kPassThrough = 0x34, kPassThroughTimed = 0x3C;

// One raw card frame through 0x34: frame holds the request's first *length bytes on entry and the
// card's answer after, with *length following it. Returns the PassThrough result.
inline int32_t CardFrame(Reader &reader, int32_t address, uint8_t mode, uint8_t *length, uint8_t *frame) {
    return reader.PassThrough(address, kPassThrough, mode, 0, false, length, frame);
}

}  // namespace qx::cards
