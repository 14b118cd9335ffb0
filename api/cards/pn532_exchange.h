// The PN532 block exchange: one PN532 command block (command code and parameters, without the
// controller's frame) travels in one reader command; the controller's response parameters come back.
// The same exchange carries SAM commands under another reader command code.
#pragma once

#include <cstdint>

#include "protocol/command_routine.h"

namespace qx::pn532 {

constexpr uint8_t kPn532Command = 0xF0;
constexpr uint8_t kSamCommand = 0xF1;
// A block, and so a response, holds at most 254 bytes.
constexpr uint16_t kBlockCapacity = kMaxPayload;

// -1 for an address above 4096, a null or empty block, or a block too long for one request (nothing
// sent). Otherwise length is set to 0; an Execute failure is returned; when the reply carries
// response bytes they are copied to buffer from its start and length tells how many; the reader
// status is returned. buffer must hold 254 bytes.
int32_t BlockExchange(Reader &reader, int32_t address, uint8_t code, uint8_t *length, uint8_t *buffer);

// A block built by a PN532 export and, after Run, the controller's response.
struct Response {
    uint8_t bytes[kBlockCapacity] = {};
    uint8_t length = 0;  // response bytes held; 0 after a failure
    // PN532 error code of the response's status byte.
    int32_t ErrorCode() const { return bytes[0] & 0x3F; }
};

// Sends block through the PN532 exchange; the response lands in response. Returns the exchange's
// result; -1 when the block could not be built (a missing input, too long), nothing sent.
int32_t Run(Reader &reader, int32_t address, const Payload &block, Response &response);

}  // namespace qx::pn532
