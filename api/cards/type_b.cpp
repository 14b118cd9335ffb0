// ISO 14443 Type B: REQB (ATQB), the reader's anticollision, ATTRIB-style select, HLTB, the switch to
// Type B, the combined A/B request and two generic frame exchanges. Generic_B knows one composite
// form, the block write, which it confirms by reading the block back.
#include <chrono>
#include <cstring>
#include <thread>

#include "cards/card_exchange.h"
#include "protocol/command_dispatcher.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::cards::SendForStatus;

constexpr uint8_t kRequestB = 0x60, kAntiB = 0x61, kSelectB = 0x62, kHaltB = 0x63, kSetTypeB = 0x64;
constexpr uint8_t kGenericB = 0x65, kRequestAB = 0x66, kGenericBEx = 0x67;
constexpr uint8_t kPupiSize = 4;

// Block write frame: 09, block, 4 data bytes; the matching read frame is 08, block.
constexpr uint8_t kWriteBlockCmd = 0x09, kReadBlockCmd = 0x08;
constexpr uint8_t kWriteBlockFrameSize = 6, kReadBlockFrameSize = 2, kBlockDataSize = 4;
constexpr auto kWriteSettleTime = std::chrono::milliseconds(200);

bool IsBlockWrite(uint8_t length, const uint8_t *buffer) {
    return length >= kWriteBlockFrameSize && buffer[0] == kWriteBlockCmd;
}

// The frame in buffer goes to the card; its answer comes back into buffer and length.
int32_t GenericFrame(qx::Reader &reader, int32_t address, uint8_t &length, uint8_t *buffer) {
    Reply reply;
    const int32_t r = qx::Exchange(reader, address, kGenericB, Payload().Bytes(buffer, length), reply);
    if (r != 0)
        return r;
    length = static_cast<uint8_t>(reply.ResultLen());
    reply.CopyResult(buffer);
    return reply.Status();
}

// Writes the block, gives the card time to program it, then reads it back: 0 when the block now
// holds the data written, else -1. The buffer ends up holding what was read.
int32_t WriteBlockAndVerify(qx::Reader &reader, int32_t address, uint8_t &length, uint8_t *buffer) {
    uint8_t written[kBlockDataSize];
    std::memcpy(written, buffer + 2, kBlockDataSize);
    SendForStatus(reader, address, kGenericB, Payload().Bytes(buffer, length));  // the read-back decides

    buffer[0] = kReadBlockCmd;  // buffer[1] still names the block
    length = kReadBlockFrameSize;
    std::this_thread::sleep_for(kWriteSettleTime);
    const int32_t r = GenericFrame(reader, address, length, buffer);
    if (r != 0)
        return r;
    return length >= kBlockDataSize && std::memcmp(buffer, written, kBlockDataSize) == 0 ? 0 : -1;
}

// A command without parameters whose result is one leading byte (to first) and the bytes after it
// (to rest).
template <typename T>
int32_t FirstAndRest(qx::Reader &reader, int32_t address, uint8_t code, T *first, uint8_t *rest) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, address, code, Payload(), reply);
    if (r != 0)
        return r;
    if (first != nullptr)
        *first = reply.data[1];
    reply.CopyResult(rest, 2);
    return reply.Status();
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL RequestType_B(int32_t addr, uint8_t p1, uint8_t p2, uint8_t *atqb, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, addr, kRequestB, Payload().U8(p1).U8(p2), reply);
    if (r != 0)
        return r;
    if (count != nullptr)
        *count = reply.ResultLen();
    reply.CopyResult(atqb);
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL AntiType_B(int32_t addr, uint8_t *first, uint8_t *rest) {
    qx::Reader &reader = qx::CallerReader();
    return FirstAndRest(reader, addr, kAntiB, first, rest);
}

QXAPI_EXPORT int32_t QXAPI_CALL SelectType_B(int32_t addr, const uint8_t *pupi, uint8_t p1, uint8_t p2, uint8_t p3,
                                             uint8_t p4) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kSelectB, Payload().Bytes(pupi, kPupiSize).U8(p1).U8(p2).U8(p3).U8(p4));
}

QXAPI_EXPORT int32_t QXAPI_CALL Halt_B(int32_t addr, const uint8_t *pupi) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kHaltB, Payload().Bytes(pupi, kPupiSize));
}

QXAPI_EXPORT int32_t QXAPI_CALL SetTypeB(int32_t addr) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kSetTypeB, Payload());
}

QXAPI_EXPORT int32_t QXAPI_CALL Request_AB(int32_t addr, int32_t *type, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    return FirstAndRest(reader, addr, kRequestAB, type, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL Generic_B(int32_t addr, uint8_t *length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || length == nullptr || buffer == nullptr)
        return qx::kFailed;
    if (IsBlockWrite(*length, buffer))
        return WriteBlockAndVerify(reader, addr, *length, buffer);
    return GenericFrame(reader, addr, *length, buffer);
}

QXAPI_EXPORT int32_t QXAPI_CALL Generic_BEx(int32_t addr, uint8_t mode, uint8_t timeout, uint8_t *length,
                                            uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    return reader.PassThrough(addr, kGenericBEx, mode, timeout, true, length, buffer);
}

}  // extern "C"
