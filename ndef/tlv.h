// The TLV blocks of a tag's data area: NULL, Lock Control, Memory Control, NDEF Message, proprietary
// and Terminator. Lengths are one byte, or FF and two bytes (big-endian) from 255 on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "result.h"

namespace ndef {

namespace tlv {
inline constexpr uint8_t kNull = 0x00, kLockControl = 0x01, kMemoryControl = 0x02, kNdef = 0x03, kProprietary = 0xFD,
                         kTerminator = 0xFE;
}

struct Tlv {
    uint8_t type = 0;
    size_t start = 0;   // of the type byte in the area
    size_t offset = 0;  // of the value
    size_t length = 0;
};

// The TLVs of an area up to the terminator (or the end of the area; with stopAtNdef, up to the first
// NDEF TLV: what follows it does not matter). Fails when a length runs past the end of the area.
Result<std::vector<Tlv>> ParseTlvs(const Bytes &area, bool stopAtNdef = false);

// The Lock and Memory Control TLVs at the head of an area (behind NULL TLVs), before anything else.
std::vector<Tlv> LeadingControlTlvs(const Bytes &area);

// The message of the first NDEF TLV (empty for an empty tag); kNoNdef when the area has none.
Result<Bytes> FindMessage(const Bytes &area);

// The bytes that a Lock Control or Memory Control TLV sets apart, as (first byte address in the tag's
// memory, number of bytes). Fails for a value that is not three bytes.
Result<std::pair<size_t, size_t>> ReservedRange(const Bytes &area, const Tlv &control);

// The area's new start: the Lock and Memory Control TLVs before its NDEF TLV kept as they are, then the
// message's NDEF TLV and a terminator when it fits. kTooBig, before anything is written, when the
// whole needs more than capacity bytes.
Result<Bytes> BuildArea(const Bytes &area, const Bytes &message, size_t capacity);

// The NDEF TLV of a message: type, length field, the message.
Bytes NdefTlv(const Bytes &message);

}  // namespace ndef
