// MIFARE Classic: ISO 14443-A request, anticollision and select on three cascade levels, halt, the
// reader's key store, authentication, block read and write, and the value-block operations.
#include <cstring>

#include "cards/card_exchange.h"
#include "cards/value_block.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::cards::SendAndCopy;
using qx::cards::SendForStatus;
using qx::mifare::kBlockSize;

constexpr uint8_t kRequest = 0x30, kAnticoll = 0x31, kSelect = 0x32, kHalt = 0x33, kReaderHalt = 0x35;
constexpr uint8_t kAnticoll2 = 0x38, kSelect2 = 0x39, kAnticoll3 = 0x3A, kSelect3 = 0x3B;
constexpr uint8_t kAuth = 0x40, kRead = 0x41, kWrite = 0x42, kTransfer = 0x43, kValueOp = 0x44;
constexpr uint8_t kLoadKey = 0x45, kLoadKeyFromEE = 0x46, kStoreKeyToEE = 0x47;

constexpr uint8_t kRequestAll = 0x52, kRequestIdle = 0x26;
constexpr uint8_t kDecrementOp = 0xC0, kIncrementOp = 0xC1, kRestoreOp = 0xC2;
constexpr uint8_t kMaxReadBlocks = 4;
constexpr uint8_t kMaxWriteBlocks = 15;  // 2 + 16 * 15 bytes still fit one request
constexpr int32_t kNotAValueBlock = 35;

// Anticollision on one cascade level: serial data[1..4], then the reader's extra byte data[5].
int32_t Anticollision(qx::Reader &reader, int32_t address, uint8_t code, uint8_t *serial, uint8_t *extra) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, address, code, Payload(), reply);
    if (r != 0)
        return r;
    if (serial != nullptr)
        std::memcpy(serial, reply.data + 1, 4);
    if (extra != nullptr)
        *extra = reply.data[5];
    return reply.Status();
}

int32_t SelectCard(qx::Reader &reader, int32_t address, uint8_t code, const uint8_t *serial) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    return SendForStatus(reader, address, code, Payload().Bytes(serial, 4));
}

int32_t OneByteCommand(qx::Reader &reader, int32_t address, uint8_t code, uint8_t value) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    return SendForStatus(reader, address, code, Payload().U8(value));
}

// The 4 serial bytes an authentication names: the last four of a double-size (7-byte) UID, else the
// first four. The serial is measured up to its first zero byte; no more than 7 bytes are looked at.
const uint8_t *AuthSerialBytes(const uint8_t *serial) {
    size_t len = 0;
    while (len < 7 && serial[len] != 0)
        ++len;
    return len >= 7 ? serial + 3 : serial;
}

int32_t ReadBlocks(qx::Reader &reader, int32_t address, uint8_t block, uint8_t count, uint8_t *data) {
    if (count == 0 || count > kMaxReadBlocks)
        return qx::kFailed;
    return SendAndCopy(reader, address, kRead, Payload().U8(block).U8(count), data, 1,
                       static_cast<uint16_t>(count * kBlockSize));
}

int32_t WriteBlocks(qx::Reader &reader, int32_t address, uint8_t block, uint8_t count, const uint8_t *data) {
    if (qx::AddressTooHigh(address) || count == 0 || count > kMaxWriteBlocks)
        return qx::kFailed;
    return SendForStatus(reader, address, kWrite,
                         Payload().U8(block).U8(count).Bytes(data, static_cast<size_t>(count) * kBlockSize));
}

// Increment, decrement or restore into the card's transfer buffer. The reader reports the resulting
// value after the status: a non-zero value means the operation went through.
int32_t ValueOperation(qx::Reader &reader, int32_t address, uint8_t operation, uint8_t block, int32_t value) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, address, kValueOp,
                                   Payload().U8(operation).U8(block).U32LE(static_cast<uint32_t>(value)), reply);
    if (r != 0)
        return r;
    return reply.LE(1, 4) != 0 ? 0 : reply.Status();
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_Request(int32_t addr, uint8_t mode, uint8_t *atqa) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendAndCopy(reader, addr, kRequest, Payload().U8(mode == 0 ? kRequestAll : kRequestIdle), atqa);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll(int32_t addr, uint8_t *serial, uint8_t *extra) {
    qx::Reader &reader = qx::CallerReader();
    return Anticollision(reader, addr, kAnticoll, serial, extra);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll2(int32_t addr, uint8_t *serial, uint8_t *extra) {
    qx::Reader &reader = qx::CallerReader();
    return Anticollision(reader, addr, kAnticoll2, serial, extra);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Anticoll2(int32_t addr, uint8_t *serial, uint8_t *extra) {
    qx::Reader &reader = qx::CallerReader();
    return Anticollision(reader, addr, kAnticoll2, serial, extra);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll3(int32_t addr, uint8_t *serial, uint8_t *extra) {
    qx::Reader &reader = qx::CallerReader();
    return Anticollision(reader, addr, kAnticoll3, serial, extra);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Select(int32_t addr, const uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    return SelectCard(reader, addr, kSelect, serial);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Select2(int32_t addr, const uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    return SelectCard(reader, addr, kSelect2, serial);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Select3(int32_t addr, const uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    return SelectCard(reader, addr, kSelect3, serial);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Halt(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return OneByteCommand(reader, addr, kHalt, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_ReaderHalt(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return OneByteCommand(reader, addr, kReaderHalt, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_LoadKey(int32_t addr, const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kLoadKey, Payload().Bytes(key, 6));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_StoreKeyToEE(int32_t addr, uint8_t keyType, uint8_t sector, const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kStoreKeyToEE, Payload().U8(keyType).U8(sector).Bytes(key, 6));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_LoadKeyFromEE(int32_t addr, uint8_t keyType, uint8_t sector) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kLoadKeyFromEE, Payload().U8(keyType).U8(sector));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Auth(int32_t addr, uint8_t keyType, const uint8_t *serial, uint8_t block) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || serial == nullptr)
        return qx::kFailed;
    return SendForStatus(reader, addr, kAuth, Payload().U8(keyType).Bytes(AuthSerialBytes(serial), 4).U8(block));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Read(int32_t addr, uint8_t block, uint8_t count, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    return ReadBlocks(reader, addr, block, count, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Write(int32_t addr, uint8_t block, uint8_t count, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    return WriteBlocks(reader, addr, block, count, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_InitValue(int32_t addr, uint8_t block, int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    const qx::mifare::BlockBytes valueBlock = qx::mifare::MakeValueBlock(value, block);
    return WriteBlocks(reader, addr, block, 1, valueBlock.data());
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_ReadValue(int32_t addr, uint8_t block, int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    qx::mifare::BlockBytes read{};
    const int32_t r = ReadBlocks(reader, addr, block, 1, read.data());
    if (r != 0)
        return r;
    if (!qx::mifare::IsValueBlockOf(read.data(), block))
        return kNotAValueBlock;
    if (value != nullptr)
        *value = qx::mifare::ValueOf(read.data());
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Increment(int32_t addr, uint8_t block, int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    return ValueOperation(reader, addr, kIncrementOp, block, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Decrement(int32_t addr, uint8_t block, int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    return ValueOperation(reader, addr, kDecrementOp, block, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Restore(int32_t addr, uint8_t block) {
    qx::Reader &reader = qx::CallerReader();
    return ValueOperation(reader, addr, kRestoreOp, block, 0);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Transfer(int32_t addr, uint8_t block) {
    qx::Reader &reader = qx::CallerReader();
    return OneByteCommand(reader, addr, kTransfer, block);
}

}  // extern "C"
