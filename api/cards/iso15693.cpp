// ISO 15693 vicinity cards: inventory, stay quiet, block read, write and lock, select, reset to ready,
// AFI and DSFID handling, system information, block security status, and the transparent exchange.
#include <cstring>

#include "cards/card_exchange.h"
#include "cards/iso15693_request.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::cards::SendAndCopy;
using qx::cards::SendForStatus;
using qx::iso15693::AddressedUid;
using qx::iso15693::kUidSize;

constexpr uint8_t kInventory = 0x70, kStayQuiet = 0x71, kReadBlocks = 0x72, kWriteBlocks = 0x73;
constexpr uint8_t kLockBlock = 0x74, kSelect = 0x75, kResetToReady = 0x76, kWriteAfi = 0x77;
constexpr uint8_t kLockAfi = 0x78, kWriteDsfid = 0x79, kLockDsfid = 0x7A, kSystemInfo = 0x7B;
constexpr uint8_t kBlockSecurity = 0x7C;
constexpr uint8_t kMaskSize = 8, kVicinityBlockSize = 4;

// flags, [UID]: the commands that carry nothing else.
int32_t FlagsOnly(qx::Reader &reader, int32_t address, uint8_t code, uint8_t flags, const uint8_t *uid) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Payload p;
    p.U8(flags);
    return SendForStatus(reader, address, code, AddressedUid(p, flags, uid));
}

// flags, one parameter byte, [UID].
int32_t FlagsAndByte(qx::Reader &reader, int32_t address, uint8_t code, uint8_t flags, uint8_t value,
                     const uint8_t *uid) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Payload p;
    p.U8(flags).U8(value);
    return SendForStatus(reader, address, code, AddressedUid(p, flags, uid));
}

// flags, first block, count, [UID]; the answer goes to out.
int32_t BlockRange(qx::Reader &reader, int32_t address, uint8_t code, uint8_t flags, uint8_t first, uint8_t count,
                   const uint8_t *uid, uint8_t *out) {
    if (qx::AddressTooHigh(address))
        return qx::kFailed;
    Payload p;
    p.U8(flags).U8(first).U8(count);
    return SendAndCopy(reader, address, code, AddressedUid(p, flags, uid), out);
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Inventory(int32_t addr, uint8_t flags, uint8_t afi, uint8_t maskLength,
                                                       const uint8_t *mask, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendAndCopy(reader, addr, kInventory, Payload().U8(flags).U8(afi).U8(maskLength).Bytes(mask, kMaskSize),
                       data);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Stay_Quiet(int32_t addr, uint8_t flags, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    // Stay quiet is only meaningful for one named card: the UID is sent whatever the flags say.
    return SendForStatus(reader, addr, kStayQuiet, Payload().U8(flags).Bytes(uid, kUidSize));
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Read(int32_t addr, uint8_t flags, uint8_t firstBlock, uint8_t count,
                                                  const uint8_t *uid, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    return BlockRange(reader, addr, kReadBlocks, flags, firstBlock, count, uid, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write(int32_t addr, uint8_t flags, uint8_t firstBlock, uint8_t count,
                                                   const uint8_t *uid, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Payload p;
    p.U8(flags).U8(firstBlock).U8(count);
    AddressedUid(p, flags, uid).Bytes(data, static_cast<size_t>(count) * kVicinityBlockSize);
    return SendForStatus(reader, addr, kWriteBlocks, p);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_Block(int32_t addr, uint8_t flags, uint8_t block,
                                                        const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsAndByte(reader, addr, kLockBlock, flags, block, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Select(int32_t addr, uint8_t flags, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsOnly(reader, addr, kSelect, flags, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Reset_To_Ready(int32_t addr, uint8_t flags, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsOnly(reader, addr, kResetToReady, flags, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write_AFI(int32_t addr, uint8_t flags, uint8_t afi, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsAndByte(reader, addr, kWriteAfi, flags, afi, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_AFI(int32_t addr, uint8_t flags, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsOnly(reader, addr, kLockAfi, flags, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write_DSFID(int32_t addr, uint8_t flags, uint8_t dsfid,
                                                         const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsAndByte(reader, addr, kWriteDsfid, flags, dsfid, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_DSFID(int32_t addr, uint8_t flags, const uint8_t *uid) {
    qx::Reader &reader = qx::CallerReader();
    return FlagsOnly(reader, addr, kLockDsfid, flags, uid);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_GET_System_Information(int32_t addr, uint8_t flags, const uint8_t *uid,
                                                                    uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    Payload p;
    p.U8(flags);
    return SendAndCopy(reader, addr, kSystemInfo, AddressedUid(p, flags, uid), data);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_GetMultipleBlockSecurity(int32_t addr, uint8_t flags, uint8_t firstBlock,
                                                                      uint8_t count, const uint8_t *uid,
                                                                      uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    return BlockRange(reader, addr, kBlockSecurity, flags, firstBlock, count, uid, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Generic(int32_t addr, uint8_t length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || buffer == nullptr)
        return qx::kFailed;
    Reply reply;
    const int32_t r = qx::Exchange(reader, addr, qx::iso15693::kGenericCode, Payload().Bytes(buffer, length), reply);
    if (r != 0)
        return r;
    buffer[0] = static_cast<uint8_t>(reply.ResultLen());
    reply.CopyResult(buffer + 1);
    return reply.Status();
}

}  // extern "C"
