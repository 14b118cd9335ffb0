// Shared pieces of the DESFire EV1 exports: argument ranges (refused with 1, nothing sent), the
// command codes, and the multi-part read with its continuation request.
#pragma once

#include <cstdint>

#include "cards/card_reply.h"
#include "protocol/command_routine.h"

namespace qx::desfire {

using replyrule::ExpectAtLeast;
using replyrule::ExpectLength;
using replyrule::StatusCommand;

constexpr uint8_t kMaxCid = 13;
constexpr uint8_t kMaxFileNo = 31;
constexpr uint8_t kMaxComm = 3;
constexpr uint8_t kMaxCrypto = 2;
constexpr uint8_t kMaxFileType = 4;
constexpr uint8_t kMaxKeyIndex = 13;

// Key length for a crypto method: 24 bytes for three-key 3DES, 16 for DES/2K3DES and AES.
inline uint16_t KeyLength(uint8_t crypto) {
    return crypto == 1 ? 24 : 16;
}

// Address above 4096 or CID above 13.
inline bool BadCard(int32_t address, uint8_t cid) {
    return AddressTooHigh(address) || cid > kMaxCid;
}
// As BadCard, plus a file number above 31.
inline bool BadFile(int32_t address, uint8_t cid, uint8_t fileNo) {
    return BadCard(address, cid) || fileNo > kMaxFileNo;
}
// As BadFile, plus a communication setting above 3.
inline bool BadFileAccess(int32_t address, uint8_t cid, uint8_t fileNo, uint8_t comm) {
    return BadFile(address, cid, fileNo) || comm > kMaxComm;
}

// Largest data part of one write request: a payload holds 254 bytes, 9 of them the write header.
constexpr uint32_t kMaxWriteLength = 245;

// Multi-part reads gather at most this many bytes (the data output must hold them).
constexpr int32_t kReadCapacity = 8192;
// Asks the reader for the next part of a long read reply.
constexpr uint8_t kContinuation = 0xCF;

// How a reply part tells that more parts follow.
enum class PartMarker {
    AnyNonZero,  // card reads: data[1] non-zero means more; a status-only reply ends with count 0
    OnlyFF,      // reader's high-level read: 0xFF means more, 0 the end, anything else is a fault (8)
};

// Sends first (code, timeout) and then continuation requests while the reply announces more parts,
// appending data[2..] of every part to out. count is set to 0 first and always tells the bytes
// held in out. Stops with 8 when a part would carry the total past kReadCapacity (out then holds
// the first kReadCapacity bytes). A cancel request on the caller's reader (QX_CancelReader) ends the
// read with kCancelled before the next continuation request, count telling the parts gathered.
int32_t ReadInParts(Reader &reader, int32_t address, uint8_t code, const Payload &first, uint16_t firstTimeoutMs,
                    PartMarker marker, uint8_t *out, int32_t *count);

// The wait for a read of the given size: one second per 16 bytes (whole blocks only), kept to
// 16 bits as the link's timeout is.
inline uint16_t TimeoutForBytes(uint64_t bytes) {
    return static_cast<uint16_t>((bytes / 16) * 1000);
}

}  // namespace qx::desfire
