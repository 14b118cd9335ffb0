// Infineon my-d vicinity cards, reached through the reader's transparent ISO 15693 exchange with the
// custom-command code and the manufacturer code in front of the card's own read and write commands.
#include "cards/iso15693_request.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::iso15693::AddressedUid;

constexpr uint8_t kCustomCommand = 0xA0, kManufacturerCode = 0x05;
constexpr uint8_t kMydRead = 0x10, kMydWrite = 0xB0;
constexpr uint8_t kMydBlockSize = 8;
constexpr uint16_t kResponseFlagsAt = 1, kAnswerAt = 2, kShortestAnswer = 10;
constexpr int32_t kCardError = 17;  // 0x11

// flags, custom command, manufacturer code, [UID], then the my-d command, its block and a zero byte.
Payload MydRequest(uint8_t flags, const uint8_t *uid, uint8_t command, uint8_t block) {
    Payload p;
    p.U8(flags).U8(kCustomCommand).U8(kManufacturerCode);
    AddressedUid(p, flags, uid).U8(command).U8(block).U8(0x00);
    return p;
}

// The card's response flags must be clear and the answer long enough; then the card's data (after
// the response flags) goes to out.
int32_t MydExchange(qx::Reader &reader, int32_t address, const Payload &payload, uint8_t *out) {
    Reply reply;
    const int32_t r = qx::Exchange(reader, address, qx::iso15693::kGenericCode, payload, reply);
    if (r != 0)
        return r;
    if (reply.data[kResponseFlagsAt] != 0 || reply.len < kShortestAnswer)
        return kCardError;
    reply.CopyResult(out, kAnswerAt);
    return reply.Status();
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL CMD_Myd_read(int32_t addr, uint8_t flags, uint8_t block, const uint8_t *uid,
                                             uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return MydExchange(reader, addr, MydRequest(flags, uid, kMydRead, block), data);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_Myd_write(int32_t addr, uint8_t flags, uint8_t block, const uint8_t *uid,
                                              uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || data == nullptr)
        return qx::kFailed;
    Payload p = MydRequest(flags, uid, kMydWrite, block);
    p.Bytes(data, kMydBlockSize);
    return MydExchange(reader, addr, p, data);
}

}  // extern "C"
