// SAM slot and ISO 7816 contact slot: answer to reset, SAM command exchanges and APDU exchange.
#include "cards/pn532_exchange.h"
#include "protocol/command_routine.h"
#include "qxapi.h"

using namespace qx;

namespace {

constexpr int32_t kTooLarge = 8;
// One request payload holds the selector and at most 253 APDU bytes.
constexpr int32_t kMaxApduLength = kMaxPayload - 1;

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL AnswerToResetSAM(int32_t addr, uint8_t *atr, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || atr == nullptr || count == nullptr)
        return qx::kFailed;
    Reply r;
    if (const int32_t e = Exchange(reader, addr, 0x70, Payload(), r))
        return e;
    *count = r.CopyResult(atr);
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL SAM_Generic(int32_t addr, uint8_t /*unused*/, uint8_t *length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || length == nullptr || buffer == nullptr)
        return qx::kFailed;
    Payload p;
    p.U8(*length).Bytes(buffer, *length);
    Reply r;
    if (const int32_t e = Exchange(reader, addr, 0x72, p, r))
        return e;
    *length = static_cast<uint8_t>(r.CopyResult(buffer));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic_SAM(int32_t addr, uint8_t *length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    return pn532::BlockExchange(reader, addr, pn532::kSamCommand, length, buffer);
}

// The ATR is copied only when it fits; length tells its size either way.
QXAPI_EXPORT int32_t QXAPI_CALL ISO7816_ATR(int32_t addr, uint8_t selector, uint8_t *atr, int32_t *length,
                                            int32_t capacity) {
    qx::Reader &reader = qx::CallerReader();
    if (atr == nullptr || length == nullptr)
        return qx::kFailed;
    const Payload p = Payload().U8(selector).U8(static_cast<uint32_t>(*length));
    *length = 0;
    Reply r;
    if (const int32_t e = Exchange(reader, addr, 0xE5, p, r))
        return e;
    *length = r.ResultLen();
    if (*length > capacity)
        return kTooLarge;
    r.CopyResult(atr);
    return r.Status();
}

// An APDU longer than one request can carry is refused with 8 before anything is sent.
QXAPI_EXPORT int32_t QXAPI_CALL ISO7816_APDU_Exchange(int32_t addr, uint8_t selector, const uint8_t *apdu,
                                                      int32_t apduLength, uint8_t *response, int32_t *responseLength,
                                                      int32_t capacity) {
    qx::Reader &reader = qx::CallerReader();
    if (apduLength < 0 || apduLength > kMaxApduLength)
        return kTooLarge;
    if ((apdu == nullptr && apduLength > 0) || response == nullptr || responseLength == nullptr)
        return qx::kFailed;
    Reply r;
    if (const int32_t e = Exchange(reader, addr, 0xE6, Payload().U8(selector).Bytes(apdu, apduLength), r))
        return e;
    *responseLength = r.ResultLen();
    if (*responseLength > capacity)
        return kTooLarge;
    r.CopyResult(response);
    return r.Status();
}

}  // extern "C"
