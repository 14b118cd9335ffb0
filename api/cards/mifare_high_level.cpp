// The reader's one-shot MIFARE Classic commands: request, select and authentication happen inside the
// reader, which reports the serial of the card it used. Payloads start with the HL mode byte
// (bit 0 wake up all cards, bit 1 use the given serial, bit 2 key B), passed on unchanged.
#include "cards/card_exchange.h"
#include "cards/value_block.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::cards::CopyCarried;
using qx::mifare::kBlockSize;

constexpr uint8_t kHLRead = 0x90, kHLWrite = 0x91, kHLInitVal = 0x92, kHLDec = 0x93, kHLInc = 0x94;
constexpr uint8_t kHLRequest = 0x98;
constexpr uint8_t kMaxHighLevelWriteBlocks = 15;  // 7 + 16 * 15 bytes still fit one request
constexpr uint16_t kSerialAt = 1, kSerialSize = 4, kAfterSerial = 5;

// HL mode, count (or 0x00 for the value commands), block or selector, the 4 serial bytes.
Payload HighLevelHeader(uint8_t hlMode, uint8_t count, uint8_t block, const uint8_t *serial) {
    Payload p;
    p.U8(hlMode).U8(count).U8(block).Bytes(serial, kSerialSize);
    return p;
}

// Runs one high-level command and returns the Execute code; on success the serial of the card the
// reader used goes back to the caller (only the bytes the reply carries, the buffer is in and out).
int32_t ExchangeHighLevel(qx::Reader &reader, int32_t address, uint8_t code, const Payload &payload, uint8_t *serial,
                          Reply &reply) {
    const int32_t r = qx::Exchange(reader, address, code, payload, reply);
    if (r == 0)
        CopyCarried(reply, kSerialAt, kSerialSize, serial);
    return r;
}

int32_t HighLevelStatus(qx::Reader &reader, int32_t address, uint8_t code, const Payload &payload, uint8_t *serial) {
    Reply reply;
    return qx::StatusOf(ExchangeHighLevel(reader, address, code, payload, serial, reply), reply);
}

// Decrement or increment; the reader reports the new value after the serial.
int32_t HighLevelValueStep(qx::Reader &reader, int32_t address, uint8_t code, uint8_t hlMode, uint8_t selector,
                           uint8_t *serial, int32_t *value) {
    if (qx::AddressTooHigh(address) || value == nullptr)
        return qx::kFailed;
    Payload p = HighLevelHeader(hlMode, 0x00, selector, serial);
    p.U32LE(static_cast<uint32_t>(*value));
    Reply reply;
    const int32_t r = ExchangeHighLevel(reader, address, code, p, serial, reply);
    if (r != 0)
        return r;
    if (reply.len >= kAfterSerial + 4)
        *value = static_cast<int32_t>(reply.LE(kAfterSerial, 4));
    return reply.Status();
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLRequest(int32_t addr, uint8_t mode, int32_t *length, uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, addr, kHLRequest, Payload().U8(mode), reply);
    if (r != 0)
        return r;
    if (length != nullptr)
        *length = reply.ResultLen();
    reply.CopyResult(serial);
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLRead(int32_t addr, uint8_t hlMode, uint8_t block, uint8_t count, uint8_t *serial,
                                          uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Reply reply;
    const int32_t r =
        ExchangeHighLevel(reader, addr, kHLRead, HighLevelHeader(hlMode, count, block, serial), serial, reply);
    if (r != 0)
        return r;
    CopyCarried(reply, kAfterSerial, static_cast<uint16_t>(count * kBlockSize), data);
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLWrite(int32_t addr, uint8_t hlMode, uint8_t block, uint8_t count, uint8_t *serial,
                                           const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || count == 0 || count > kMaxHighLevelWriteBlocks)
        return qx::kFailed;
    Payload p = HighLevelHeader(hlMode, count, block, serial);
    p.Bytes(data, static_cast<size_t>(count) * kBlockSize);
    return HighLevelStatus(reader, addr, kHLWrite, p, serial);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLInitVal(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                             int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Payload p = HighLevelHeader(hlMode, 0x00, selector, serial);
    p.U32LE(static_cast<uint32_t>(value));
    return HighLevelStatus(reader, addr, kHLInitVal, p, serial);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLDec(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                         int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    return HighLevelValueStep(reader, addr, kHLDec, hlMode, selector, serial, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_HLInc(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                         int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    return HighLevelValueStep(reader, addr, kHLInc, hlMode, selector, serial, value);
}

}  // extern "C"
