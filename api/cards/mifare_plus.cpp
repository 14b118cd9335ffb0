// MIFARE Plus commands: security level 0 personalisation, the AES authentications of levels 1 to 3,
// level 3 block read, write and value operations, and the reader's MIFARE Plus auto-read setting.
// The AES cryptography runs in the reader.
#include "cards/card_reply.h"
#include "qxapi.h"

using namespace qx;
using namespace qx::replyrule;

namespace {

// Command codes, by export.
constexpr uint8_t kWritePerso = 0x50;
constexpr uint8_t kCommitPerso = 0x51;
constexpr uint8_t kSL1AESAuth = 0x52;
constexpr uint8_t kSL2AESAuth = 0x53;
constexpr uint8_t kFirstAuth = 0x54;
constexpr uint8_t kFollowAuth = 0x55;
constexpr uint8_t kSL3ResetAuth = 0x56;
constexpr uint8_t kSL3Read = 0x57;
constexpr uint8_t kSL3Write = 0x58;
constexpr uint8_t kSL3Value = 0x59;
constexpr uint8_t kAutoReadSetting = 0x5A;
constexpr uint8_t kGetAutoReadSetting = 0x5B;

constexpr uint16_t kAesKeyLength = 16;
constexpr uint16_t kBlockLength = 16;
constexpr uint16_t kAutoReadSettingLength = 19;

// SL3 value operations.
enum : uint8_t {
    kValueInit = 0,
    kValueRead = 1,
    kValueTransfer = 4,
    kValueRestore = 5,
    kValueLastType = 7,
};

bool CarriesAmount(uint8_t operation) {
    return operation != kValueRead && operation != kValueTransfer && operation != kValueRestore;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_WritePerso(int32_t addr, uint8_t cid, uint16_t bnr, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || data == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kWritePerso, Payload().U8(cid).U16LE(bnr).Bytes(data, kBlockLength));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_CommitPerso(int32_t addr, uint8_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return kArgumentError;
    return StatusCommand(reader, addr, kCommitPerso, Payload().U8(cid));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL1AESAuth(int32_t addr, const uint8_t *aesKey) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || aesKey == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kSL1AESAuth, Payload().Bytes(aesKey, kAesKeyLength));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL2AESAuth(int32_t addr, uint16_t bnr, const uint8_t *aesKey,
                                                   const uint8_t *mifareKey, uint8_t *authKey) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || aesKey == nullptr || mifareKey == nullptr || authKey == nullptr)
        return kArgumentError;
    Reply r;
    const Payload p = Payload().U16LE(bnr).Bytes(aesKey, kAesKeyLength).Bytes(mifareKey, 6);
    if (const int32_t e = ExpectLength(Exchange(reader, addr, kSL2AESAuth, p, r), r, 7))
        return e;
    r.CopyResult(authKey);
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_FirstAuth(int32_t addr, uint8_t cid, uint16_t bnr, const uint8_t *aesKey) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || aesKey == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kFirstAuth, Payload().U8(cid).U16LE(bnr).Bytes(aesKey, kAesKeyLength));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_FollowAuth(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                   const uint8_t *aesKey) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || aesKey == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kFollowAuth,
                         Payload().U8(cid).U8(cardType).U16LE(bnr).Bytes(aesKey, kAesKeyLength));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3ResetAuth(int32_t addr, uint8_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return kArgumentError;
    return StatusCommand(reader, addr, kSL3ResetAuth, Payload().U8(cid));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Read(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                uint8_t blockCount, uint8_t macCmd, uint8_t plain, uint8_t macResp,
                                                uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || data == nullptr || count == nullptr)
        return kArgumentError;
    Reply r;
    const Payload p = Payload().U8(cid).U8(cardType).U16LE(bnr).U8(blockCount).U8(macCmd).U8(plain).U8(macResp);
    if (const int32_t e = ExpectAtLeast(Exchange(reader, addr, kSL3Read, p, r), r, 2))
        return e;
    *count = static_cast<uint8_t>(r.CopyResult(data));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Write(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                 uint8_t plain, uint8_t macResp, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || data == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kSL3Write,
                         Payload().U8(cid).U8(cardType).U16LE(bnr).U8(plain).U8(macResp).Bytes(data, kBlockLength));
}

// Only "read value" answers with a value; every other operation answers with the status alone.
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Value(int32_t addr, uint8_t cid, uint8_t operation, uint16_t bnr,
                                                 uint8_t macResp, int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    const bool needsValue = operation != kValueTransfer && operation != kValueRestore;
    if (AddressTooHigh(addr) || operation > kValueLastType || (needsValue && value == nullptr))
        return kArgumentError;
    Payload p;
    p.U8(cid).U16LE(bnr).U8(operation).U8(macResp);
    if (CarriesAmount(operation))
        p.U32LE(static_cast<uint32_t>(*value));
    Reply r;
    const int32_t executed = Exchange(reader, addr, kSL3Value, p, r);
    if (operation != kValueRead)
        return StatusOnly(executed, r);
    if (const int32_t e = ExpectLength(executed, r, 5))
        return e;
    *value = static_cast<int32_t>(r.LE(1, 4));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_AutoReadSetting(int32_t addr, const uint8_t *setting) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || setting == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kAutoReadSetting, Payload().Bytes(setting, kAutoReadSettingLength));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_GetAutoReadSetting(int32_t addr, uint8_t *setting) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || setting == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e =
            ExpectLength(Exchange(reader, addr, kGetAutoReadSetting, Payload(), r), r, kAutoReadSettingLength + 1))
        return e;
    r.CopyResult(setting);
    return r.Status();
}

}  // extern "C"
