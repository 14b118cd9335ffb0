// Helpers for the reader-service exports (address, version, serial number, LEDs, LCD, Wiegand ...):
// each export is one of three shapes built on the common routine.
#pragma once

#include <cstdint>

#include "protocol/command_routine.h"

namespace qx::service {

enum class AddressCheck : bool { No = false, Yes = true };

// A command whose only result is the reader status.
inline int32_t Status(Reader &reader, int32_t address, AddressCheck check, uint8_t command, const Payload &payload,
                      uint16_t timeoutMs = kDefaultTimeoutMs) {
    if (check == AddressCheck::Yes && AddressTooHigh(address))
        return qx::kFailed;
    return SendForStatus(reader, address, command, payload, timeoutMs);
}

// A command whose result bytes (data[1..L-1], at most 254) are copied to out; out must not be null.
inline int32_t CopyOut(Reader &reader, int32_t address, AddressCheck check, uint8_t command, const Payload &payload,
                       void *out) {
    if ((check == AddressCheck::Yes && AddressTooHigh(address)) || out == nullptr)
        return qx::kFailed;
    Reply reply;
    const int32_t e = Exchange(reader, address, command, payload, reply);
    if (e != 0)
        return e;
    reply.CopyResult(out);
    return reply.Status();
}

// A command whose one result byte (data[1]) is stored in *out; out must not be null. A status-only
// reply stores 0 (the reply buffer is zero-filled).
inline int32_t ByteOut(Reader &reader, int32_t address, AddressCheck check, uint8_t command, const Payload &payload,
                       uint8_t *out) {
    if ((check == AddressCheck::Yes && AddressTooHigh(address)) || out == nullptr)
        return qx::kFailed;
    return SendForByte(reader, address, command, payload, out);
}

}  // namespace qx::service
