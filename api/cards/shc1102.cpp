// SHC1102 cards, driven with raw card frames through the reader's transparent exchange (with CRC).
// The card acknowledges authentication, writes and halt with the single byte 0x0A.
#include <cstring>

#include "cards/card_exchange.h"
#include "qxapi.h"

namespace {

constexpr uint8_t kWithCrc = 1;
constexpr uint8_t kAuthCmd = 0x80, kAuthKeyFollows = 0x08, kReadCmd = 0x30, kWriteCmd = 0xA0;
constexpr uint8_t kHaltCmd = 0x50;
constexpr uint8_t kAck = 0x0A;
constexpr uint8_t kPageSize = 4, kKeySize = 4;
constexpr int32_t kNoExpectedAnswer = 22;  // 0x16

struct CardAnswer {
    int32_t result;
    uint8_t length;
    uint8_t bytes[256];
};

CardAnswer SendFrame(qx::Reader &reader, int32_t address, const uint8_t *frame, uint8_t length) {
    CardAnswer a{0, length, {}};
    std::memcpy(a.bytes, frame, length);
    a.result = qx::cards::CardFrame(reader, address, kWithCrc, &a.length, a.bytes);
    return a;
}

// The frame must be answered with the acknowledge byte alone: 0, else 22; exchange failures as they came.
int32_t SendAcknowledged(qx::Reader &reader, int32_t address, const uint8_t *frame, uint8_t length) {
    const CardAnswer a = SendFrame(reader, address, frame, length);
    if (a.result != 0)
        return a.result;
    return a.length == 1 && a.bytes[0] == kAck ? 0 : kNoExpectedAnswer;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Auth(int32_t addr, const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (key == nullptr)
        return qx::kFailed;
    const uint8_t frame[] = {kAuthCmd, kAuthKeyFollows, key[0], key[1], key[2], key[3]};
    static_assert(sizeof frame == 2 + kKeySize);
    return SendAcknowledged(reader, addr, frame, sizeof frame);
}

QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Read(int32_t addr, uint8_t page, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (data == nullptr)
        return qx::kFailed;
    const uint8_t frame[] = {kReadCmd, page};
    const CardAnswer a = SendFrame(reader, addr, frame, sizeof frame);
    if (a.result != 0)
        return a.result;
    if (a.length != kPageSize)
        return kNoExpectedAnswer;
    std::memcpy(data, a.bytes, kPageSize);
    return 0;
}

// Two frames: the write command with the page, then the page data; each must be acknowledged.
QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Write(int32_t addr, uint8_t page, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (data == nullptr)
        return qx::kFailed;
    const uint8_t command[] = {kWriteCmd, page};
    const int32_t r = SendAcknowledged(reader, addr, command, sizeof command);
    if (r != 0)
        return r;
    return SendAcknowledged(reader, addr, data, kPageSize);
}

QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Halt(int32_t addr) {
    qx::Reader &reader = qx::CallerReader();
    const uint8_t frame[] = {kHaltCmd, 0x00};
    return SendAcknowledged(reader, addr, frame, sizeof frame);
}

}  // extern "C"
