// ISO 15693 request layout shared by the vicinity-card families: the request-flags byte goes first and
// unchanged; with the Address flag set the 8-byte UID (in inventory order) follows the command's
// leading parameters, with it clear the UID is not read at all.
#pragma once

#include <cstdint>

#include "protocol/command_routine.h"

namespace qx::iso15693 {

constexpr uint8_t kAddressFlag = 0x20;
constexpr uint8_t kUidSize = 8;
constexpr uint8_t kGenericCode = 0x7D;  // the reader's transparent ISO 15693 exchange

inline bool Addressed(uint8_t flags) {
    return (flags & kAddressFlag) != 0;
}

inline Payload &AddressedUid(Payload &payload, uint8_t flags, const uint8_t *uid) {
    if (Addressed(flags))
        payload.Bytes(uid, kUidSize);
    return payload;
}

}  // namespace qx::iso15693
