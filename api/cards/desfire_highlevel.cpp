// The reader's high-level DESFire commands, which select the application and authenticate by
// themselves, and the key and file settings the reader stores for them and for auto-read mode.
#include <algorithm>

#include "cards/desfire_routine.h"
#include "qxapi.h"

using namespace qx;
using namespace qx::desfire;

namespace {

// Command codes, by export.
constexpr uint8_t kKeySetting = 0xC3;
constexpr uint8_t kFileSetting = 0xC4;
constexpr uint8_t kHlRead = 0xC5;
constexpr uint8_t kHlWrite = 0xC6;
constexpr uint8_t kHlClearReads = 0xC7;
constexpr uint8_t kHlGetValue = 0xC8;
constexpr uint8_t kHlCredit = 0xC9;
constexpr uint8_t kHlDebit = 0xCA;
constexpr uint8_t kSaveDESFire4Key = 0x86;
constexpr uint8_t kSaveDESFire4ParameterForRead = 0x87;

constexpr uint32_t kWritePart = 16;

// CID, AID, key index, file number: the head of every high-level request.
Payload HighLevelHead(uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo) {
    return Payload().U8(cid).U24LE(aid).U8(keyIndex).U8(fileNo);
}

// One second per 16 bytes to read (a record file counts length records of recordSize bytes); 40 s
// when the whole file is read; never less than one second.
uint16_t HighLevelReadTimeout(uint8_t fileType, uint32_t length, uint32_t recordSize) {
    if (length == 0)
        return 40000;
    const uint64_t bytes = fileType >= 3 ? static_cast<uint64_t>(length) * recordSize : length;
    const uint16_t t = TimeoutForBytes(bytes);
    return t == 0 ? 1000 : t;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_KeySetting(int32_t addr, uint8_t keyIndex, uint8_t crypto,
                                                    const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || keyIndex > kMaxKeyIndex || key == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kKeySetting, Payload().U8(keyIndex).U8(crypto).Bytes(key, 24));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_FileSetting(int32_t addr, uint32_t aid, uint8_t keyNo, uint8_t fileNo,
                                                     uint8_t fileType, uint8_t comm, uint32_t offset, uint32_t length,
                                                     uint32_t recordSize) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return kArgumentError;
    return StatusCommand(
        reader, addr, kFileSetting,
        Payload().U24LE(aid).U8(keyNo).U8(fileNo).U8(fileType).U8(comm).U24LE(offset).U24LE(length).U24LE(recordSize));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Read(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                uint8_t fileNo, uint8_t fileType, uint8_t comm, uint32_t offset,
                                                uint32_t length, uint32_t recordSize, uint8_t *data, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || fileType > kMaxFileType || data == nullptr || count == nullptr)
        return kArgumentError;
    length &= 0xFFFFFF;
    recordSize &= 0xFFFFFF;
    const Payload first =
        HighLevelHead(cid, aid, keyIndex, fileNo).U8(fileType).U8(comm).U24LE(offset).U24LE(length).U24LE(recordSize);
    return ReadInParts(reader, addr, kHlRead, first, HighLevelReadTimeout(fileType, length, recordSize),
                       PartMarker::OnlyFF, data, count);
}

// Written in parts of 16 bytes; the first part that fails ends the write with its result.
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Write(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                 uint8_t fileNo, uint8_t fileType, uint8_t comm, uint32_t offset,
                                                 uint32_t length, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || aid == 0 || fileType > kMaxFileType || data == nullptr)
        return kArgumentError;
    int32_t result = kUnexpectedReply;
    for (uint32_t written = 0; written < length;) {
        const uint32_t part = std::min(length - written, kWritePart);
        const Payload p = HighLevelHead(cid, aid, keyIndex, fileNo)
                              .U8(fileType)
                              .U8(comm)
                              .U24LE(offset + written)
                              .U24LE(part)
                              .Bytes(data + written, part);
        result = StatusCommand(reader, addr, kHlWrite, p);
        if (result != 0)
            break;
        written += part;
    }
    return result;
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_ClearReads(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                      uint8_t fileNo) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo))
        return kArgumentError;
    return StatusCommand(reader, addr, kHlClearReads, HighLevelHead(cid, aid, keyIndex, fileNo));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_GetValue(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                    uint8_t fileNo, uint8_t comm, int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || aid == 0 || value == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e = ExpectLength(
            Exchange(reader, addr, kHlGetValue, HighLevelHead(cid, aid, keyIndex, fileNo).U8(comm), r), r, 5))
        return e;
    if (r.Status() == 0)
        *value = static_cast<int32_t>(r.LE(1, 4));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Credit(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                  uint8_t fileNo, uint8_t comm, int32_t value, uint8_t limitedCredit) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || aid == 0 || value == 0)
        return kArgumentError;
    return StatusCommand(
        reader, addr, kHlCredit,
        HighLevelHead(cid, aid, keyIndex, fileNo).U8(comm).U32LE(static_cast<uint32_t>(value)).U8(limitedCredit));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Debit(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                 uint8_t fileNo, uint8_t comm, int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || aid == 0 || value == 0)
        return kArgumentError;
    return StatusCommand(reader, addr, kHlDebit,
                         HighLevelHead(cid, aid, keyIndex, fileNo).U8(comm).U32LE(static_cast<uint32_t>(value)));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DF_SaveDESFire4Key(int32_t addr, uint8_t keyIndex, uint8_t keyNo,
                                                      const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr) || key == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kSaveDESFire4Key, Payload().U8(keyIndex).Bytes(key, 16).U8(keyNo));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DF_SaveDESFire4ParameterForRead(int32_t addr, uint32_t application, uint8_t fileNo,
                                                                   uint32_t offset, uint8_t readLength,
                                                                   uint8_t keyIndex) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return kArgumentError;
    return StatusCommand(reader, addr, kSaveDESFire4ParameterForRead,
                         Payload().U24LE(application).U8(fileNo).U24LE(offset).U8(readLength).U8(keyIndex));
}

}  // extern "C"
