// The reader's own NFC commands: NFC state, target listing and selection, and the peer-to-peer data
// exchange between two readers.
#include <cstring>

#include "cards/card_exchange.h"
#include "qxapi.h"

using namespace qx;
using qx::cards::SendForStatus;

namespace {

constexpr uint16_t kPeerIdLength = 10;
// Reply: status, the peer's 10-byte ID, then the peer's data.
constexpr uint16_t kPeerDataOffset = 1 + kPeerIdLength;

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SetNFCState(int32_t addr, uint8_t state) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, 0xF1, Payload().U8(state));
}

QXAPI_EXPORT int32_t QXAPI_CALL PN_InListPassiveTarget(int32_t addr, uint8_t cardMode, uint8_t maxTargets,
                                                       uint8_t baudRate, uint8_t initiatorLength,
                                                       const uint8_t *initiatorData, uint8_t *targetCount,
                                                       uint8_t *dataLength, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    constexpr uint8_t kTypeB = 3;
    if (targetCount == nullptr || dataLength == nullptr || data == nullptr)
        return qx::kFailed;
    *targetCount = 0;
    *dataLength = 0;
    Payload p;
    p.U8(cardMode).U8(maxTargets).U8(baudRate);
    if (baudRate == kTypeB)
        p.U8(0x00);
    p.Bytes(initiatorData, initiatorLength);
    Reply r;
    if (const int32_t e = Exchange(reader, addr, 0x3D, p, r))
        return e;
    *targetCount = r.data[1];
    *dataLength = static_cast<uint8_t>(r.CopyResult(data, 2));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL PN_SelectTarget(int32_t addr, uint8_t target) {
    qx::Reader &reader = qx::CallerReader();
    return SendForStatus(reader, addr, 0x3E, Payload().U8(target));
}

// The reply wait grows with the peer time-out (units of 10 ms) plus the reader's own handling.
QXAPI_EXPORT int32_t QXAPI_CALL PN_ExchangeData(int32_t addr, uint8_t mode, uint8_t baudRate, uint8_t timeout,
                                                uint8_t *id, uint8_t *data, uint8_t *length) {
    qx::Reader &reader = qx::CallerReader();
    if (id == nullptr || data == nullptr || length == nullptr)
        return qx::kFailed;
    Payload p;
    p.U8(mode).U8(baudRate).U8(timeout).Bytes(id, kPeerIdLength).Bytes(data, *length);
    if (!p.Ok())
        return qx::kFailed;
    Reply r;
    const int32_t e = Exchange(reader, addr, 0xF2, p, r, static_cast<uint16_t>(timeout * 10 + 110));
    *length = 0;
    std::memset(id, 0, kPeerIdLength);
    if (e != 0)
        return e;
    if (r.Status() != 0)
        return r.Status();
    if (r.len > kPeerIdLength)
        std::memcpy(id, r.data + 1, kPeerIdLength);
    if (r.len > kPeerDataOffset)
        *length = static_cast<uint8_t>(r.CopyResult(data, kPeerDataOffset));
    return r.Status();
}

}  // extern "C"
