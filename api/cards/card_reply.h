// Reply-length rules of the card families whose commands answer with a fixed layout: a status-only
// command must get the status byte alone, a command with results a reply of its exact (or least) length.
// Anything else is reported as 8, the code for a reply of unexpected length.
#pragma once

#include <cstdint>

#include "protocol/command_routine.h"

namespace qx::replyrule {

// The Execute code when it failed; else 0 when the reply is exactly n bytes long, else 8.
inline int32_t ExpectLength(int32_t executeResult, const Reply &reply, uint16_t n) {
    if (executeResult != 0)
        return executeResult;
    return reply.len == n ? 0 : kUnexpectedReply;
}

// The Execute code when it failed; else 0 when the reply holds at least n bytes, else 8.
inline int32_t ExpectAtLeast(int32_t executeResult, const Reply &reply, uint16_t n) {
    if (executeResult != 0)
        return executeResult;
    return reply.len >= n ? 0 : kUnexpectedReply;
}

// Status-only reply: exactly 1 byte, then the reader status; any other length gives 8.
inline int32_t StatusOnly(int32_t executeResult, const Reply &reply) {
    const int32_t e = ExpectLength(executeResult, reply, 1);
    return e != 0 ? e : reply.Status();
}

// One exchange of a status-only command.
inline int32_t StatusCommand(Reader &reader, int32_t address, uint8_t code, const Payload &payload,
                             uint16_t timeoutMs = kDefaultTimeoutMs) {
    Reply reply;
    return StatusOnly(Exchange(reader, address, code, payload, reply, timeoutMs), reply);
}

}  // namespace qx::replyrule
