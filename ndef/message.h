// NDEF records and messages: the record header (MB, ME, CF, SR, IL and the TNF), the encoder, and the
// decoder, which joins chunked records and never reads past the buffer it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result.h"

namespace ndef {

// Type name format: how a record's type field is to be read.
enum class Tnf : uint8_t {
    kEmpty = 0,
    kWellKnown = 1,
    kMedia = 2,
    kAbsoluteUri = 3,
    kExternal = 4,
    kUnknown = 5,
    kUnchanged = 6,  // only in the middle and last chunks of a chunked record
    kReserved = 7,
};

namespace flag {
inline constexpr uint8_t kMb = 0x80, kMe = 0x40, kCf = 0x20, kSr = 0x10, kIl = 0x08, kTnfMask = 0x07;
}

struct Record {
    Tnf tnf = Tnf::kEmpty;
    Bytes type, id, payload;

    std::string TypeText() const { return std::string(type.begin(), type.end()); }
    bool Is(Tnf t, const char *name) const { return tnf == t && TypeText() == name; }
    bool operator==(const Record &) const = default;
};

using Message = std::vector<Record>;

// The bytes of the message: one record after the other, MB on the first, ME on the last, short
// records where the payload has fewer than 256 bytes, never chunked. Fails for an empty message and
// for records whose fields do not fit their TNF or length fields.
Result<Bytes> Encode(const Message &message);

// The records of the bytes, chunked records joined into one. Fails with the offset and the reason for
// anything malformed: a missing MB or ME, bytes after ME, a length past the end, a field that the TNF
// forbids, a broken chunk sequence.
Result<Message> Decode(const uint8_t *data, size_t size);
inline Result<Message> Decode(const Bytes &bytes) {
    return Decode(bytes.data(), bytes.size());
}

// "well-known", "media", ... for messages and JSON.
const char *TnfName(Tnf tnf);

}  // namespace ndef
