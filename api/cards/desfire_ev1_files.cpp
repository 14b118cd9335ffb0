// DESFire EV1 file commands: file directory, file creation, data and record files, value files and
// transactions.
#include <algorithm>

#include "cards/desfire_routine.h"
#include "qxapi.h"

using namespace qx;
using namespace qx::desfire;

namespace {

// Command codes, by export.
constexpr uint8_t kGetFileIDs = 0xB1;
constexpr uint8_t kGetFileSettings = 0xB2;
constexpr uint8_t kChangeFileSettings = 0xB3;
constexpr uint8_t kCreateDataFile = 0xB4;
constexpr uint8_t kCreateValueFile = 0xB5;
constexpr uint8_t kCreateRecordFile = 0xB6;
constexpr uint8_t kDeleteFile = 0xB7;
constexpr uint8_t kReadData = 0xB8;
constexpr uint8_t kWriteData = 0xB9;
constexpr uint8_t kGetValue = 0xBA;
constexpr uint8_t kCredit = 0xBB;
constexpr uint8_t kLimitedCredit = 0xBC;
constexpr uint8_t kDebit = 0xBD;
constexpr uint8_t kWriteRecord = 0xBE;
constexpr uint8_t kReadRecord = 0xBF;
constexpr uint8_t kClearRecordFile = 0xC0;
constexpr uint8_t kCommitTransaction = 0xC1;
constexpr uint8_t kAbortTransaction = 0xC2;

// One write request with the whole data: CID, file number, communication, offset, length, data.
int32_t WriteInOneRequest(qx::Reader &reader, int32_t addr, uint8_t code, uint8_t cid, uint8_t fileNo, uint8_t comm,
                          uint32_t offset, uint32_t length, const uint8_t *data) {
    if (length > kMaxWriteLength)
        return kArgumentError;
    if (length == 0)
        return kUnexpectedReply;
    return StatusCommand(reader, addr, code,
                         Payload().U8(cid).U8(fileNo).U8(comm).U24LE(offset).U24LE(length).Bytes(data, length));
}

// Credit, limited credit and debit share one layout.
int32_t ValueChange(qx::Reader &reader, int32_t addr, uint8_t code, uint8_t cid, uint8_t fileNo, uint8_t comm,
                    int32_t value) {
    if (BadFileAccess(addr, cid, fileNo, comm))
        return kArgumentError;
    return StatusCommand(reader, addr, code, Payload().U8(cid).U8(fileNo).U8(comm).U32LE(static_cast<uint32_t>(value)));
}

}  // namespace

extern "C" {

// Only the file numbers the reply carries are read, and at most 32.
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFileIDs(int32_t addr, uint8_t cid, uint8_t *fileIds, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    constexpr int kMaxFiles = 32;
    if (BadCard(addr, cid) || fileIds == nullptr || count == nullptr)
        return kArgumentError;
    *count = 0;
    Reply r;
    if (ExpectAtLeast(Exchange(reader, addr, kGetFileIDs, Payload().U8(cid), r), r, 2) != 0)
        return kUnexpectedReply;
    const int n = std::min({static_cast<int>(r.data[1]), r.len - 2, kMaxFiles});
    std::copy_n(r.data + 2, n, fileIds);
    *count = n;
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFileSettings(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t *settings) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo) || settings == nullptr)
        return kArgumentError;
    Reply r;
    if (ExpectAtLeast(Exchange(reader, addr, kGetFileSettings, Payload().U8(cid).U8(fileNo), r), r, 8) != 0)
        return kUnexpectedReply;
    r.CopyResult(settings);
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeFileSettings(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                            uint16_t access, uint8_t plain) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm))
        return kArgumentError;
    return StatusCommand(reader, addr, kChangeFileSettings,
                         Payload().U8(cid).U8(fileNo).U8(comm).U16LE(access).U8(plain));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateDataFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t fileType,
                                                        uint8_t comm, uint16_t access, uint32_t fileSize) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm))
        return kArgumentError;
    return StatusCommand(reader, addr, kCreateDataFile,
                         Payload().U8(cid).U8(fileNo).U8(fileType).U8(comm).U16LE(access).U24LE(fileSize));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateValueFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                         uint16_t access, int32_t lowerLimit, int32_t upperLimit,
                                                         int32_t value, uint8_t limitedCredit) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm))
        return kArgumentError;
    return StatusCommand(reader, addr, kCreateValueFile,
                         Payload()
                             .U8(cid)
                             .U8(fileNo)
                             .U8(comm)
                             .U16LE(access)
                             .U32LE(static_cast<uint32_t>(lowerLimit))
                             .U32LE(static_cast<uint32_t>(upperLimit))
                             .U32LE(static_cast<uint32_t>(value))
                             .U8(limitedCredit));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateRecordFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t recordType,
                                                          uint8_t comm, uint16_t access, uint32_t recordSize,
                                                          uint32_t maxRecords) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm))
        return kArgumentError;
    return StatusCommand(
        reader, addr, kCreateRecordFile,
        Payload().U8(cid).U8(fileNo).U8(recordType).U8(comm).U16LE(access).U24LE(recordSize).U24LE(maxRecords));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_DeleteFile(int32_t addr, uint8_t cid, uint8_t fileNo) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFile(addr, cid, fileNo))
        return kArgumentError;
    return StatusCommand(reader, addr, kDeleteFile, Payload().U8(cid).U8(fileNo));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ReadData(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                  uint32_t offset, uint32_t length, uint8_t *data, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm) || data == nullptr || count == nullptr)
        return kArgumentError;
    const Payload first = Payload().U8(cid).U8(fileNo).U8(comm).U24LE(offset).U24LE(length);
    return ReadInParts(reader, addr, kReadData, first, 100, PartMarker::AnyNonZero, data, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_WriteData(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                   uint32_t offset, uint32_t length, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm) || data == nullptr)
        return kArgumentError;
    return WriteInOneRequest(reader, addr, kWriteData, cid, fileNo, comm, offset, length, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetValue(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                  int32_t *value) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm) || value == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e = Exchange(reader, addr, kGetValue, Payload().U8(cid).U8(fileNo).U8(comm), r))
        return e;
    if (r.len == 5)
        *value = static_cast<int32_t>(r.LE(1, 4));
    else if (r.len != 1)
        return kUnexpectedReply;
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Credit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    return ValueChange(reader, addr, kCredit, cid, fileNo, comm, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_LimitedCredit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                       int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    return ValueChange(reader, addr, kLimitedCredit, cid, fileNo, comm, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Debit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value) {
    qx::Reader &reader = qx::CallerReader();
    return ValueChange(reader, addr, kDebit, cid, fileNo, comm, value);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_WriteRecord(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                     uint32_t offset, uint32_t length, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (BadFileAccess(addr, cid, fileNo, comm) || fileNo == 0 || data == nullptr)
        return kArgumentError;
    return WriteInOneRequest(reader, addr, kWriteRecord, cid, fileNo, comm, offset, length, data);
}

// The first request waits one second per 16 bytes of records (40 s for "all records").
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ReadRecord(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                    uint32_t offset, uint32_t recordCount, uint32_t recordSize,
                                                    uint8_t *data, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || comm > kMaxComm || data == nullptr || count == nullptr)
        return kArgumentError;
    const uint32_t records = recordCount & 0xFFFFFF;
    const uint16_t timeoutMs =
        records == 0 ? 40000 : TimeoutForBytes(static_cast<uint64_t>(records) * (recordSize & 0xFFFFFF));
    const Payload first = Payload().U8(cid).U8(fileNo).U8(comm).U24LE(offset).U24LE(recordCount).U24LE(recordSize);
    return ReadInParts(reader, addr, kReadRecord, first, timeoutMs, PartMarker::AnyNonZero, data, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ClearRecordFile(int32_t addr, uint8_t cid, uint8_t fileNo) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kClearRecordFile, Payload().U8(cid).U8(fileNo));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CommitTransaction(int32_t addr, uint8_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kCommitTransaction, Payload().U8(cid), 400);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_AbortTransaction(int32_t addr, uint8_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kAbortTransaction, Payload().U8(cid));
}

}  // extern "C"
