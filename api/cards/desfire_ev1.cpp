// DESFire EV1 card commands: authentication, keys, applications and card-level queries. The reader
// runs the cryptography; the library only carries arguments and results.
#include <algorithm>

#include "cards/desfire_routine.h"
#include "qxapi.h"

using namespace qx;
using namespace qx::desfire;

namespace {

// Command codes, by export.
constexpr uint8_t kAuthenticate = 0xA3;
constexpr uint8_t kChangeKeySettings = 0xA4;
constexpr uint8_t kGetKeySettings = 0xA5;
constexpr uint8_t kChangeKey = 0xA6;
constexpr uint8_t kGetKeyVersion = 0xA7;
constexpr uint8_t kCreateApplication = 0xA8;
constexpr uint8_t kDeleteApplication = 0xA9;
constexpr uint8_t kGetApplicationIDs = 0xAA;
constexpr uint8_t kSelectApplication = 0xAB;
constexpr uint8_t kFormatPICC = 0xAC;
constexpr uint8_t kGetVersion = 0xAD;
constexpr uint8_t kGetFreeMem = 0xAE;
constexpr uint8_t kGetCardUID = 0xAF;
constexpr uint8_t kSetConfiguration = 0xB0;

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Authenticate(int32_t addr, uint8_t cid, uint8_t crypto, uint8_t keyNo,
                                                      const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || crypto > kMaxCrypto || key == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kAuthenticate,
                         Payload().U8(cid).U8(crypto).U8(keyNo).Bytes(key, KeyLength(crypto)));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeKeySettings(int32_t addr, uint8_t cid, uint8_t keySettings) {
    qx::Reader &reader = qx::CallerReader();
    if (AddressTooHigh(addr))
        return kArgumentError;
    return StatusCommand(reader, addr, kChangeKeySettings, Payload().U8(cid).U8(keySettings));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetKeySettings(int32_t addr, uint8_t cid, uint8_t *keySettings,
                                                        uint8_t *maxKeys, uint8_t *crypto) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || keySettings == nullptr || maxKeys == nullptr || crypto == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e = ExpectLength(Exchange(reader, addr, kGetKeySettings, Payload().U8(cid), r), r, 4))
        return e;
    *keySettings = r.data[1];
    *maxKeys = r.data[2];
    *crypto = r.data[3];
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeKey(int32_t addr, uint8_t cid, uint8_t keyNo, uint8_t crypto,
                                                   uint8_t keyVersion, const uint8_t *newKey, const uint8_t *oldKey) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || crypto > kMaxCrypto || newKey == nullptr || oldKey == nullptr)
        return kArgumentError;
    return StatusCommand(reader, addr, kChangeKey,
                         Payload().U8(cid).U8(keyNo).U8(crypto).U8(keyVersion).Bytes(newKey, 24).Bytes(oldKey, 24));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetKeyVersion(int32_t addr, uint8_t cid, uint8_t keyNo, uint8_t *version) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || version == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e = ExpectLength(Exchange(reader, addr, kGetKeyVersion, Payload().U8(cid).U8(keyNo), r), r, 2))
        return e;
    *version = r.data[1];
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateApplication(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keySettings,
                                                           uint8_t keyCount, uint8_t crypto) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || aid == 0 || crypto > kMaxCrypto)
        return kArgumentError;
    return StatusCommand(reader, addr, kCreateApplication,
                         Payload().U8(cid).U24LE(aid).U8(keySettings).U8(keyCount).U8(crypto));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_DeleteApplication(int32_t addr, uint8_t cid, uint32_t aid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || aid == 0)
        return kArgumentError;
    return StatusCommand(reader, addr, kDeleteApplication, Payload().U8(cid).U24LE(aid));
}

// The count comes from data[1], but only the AIDs the reply carries are read, and at most the 64 the
// output holds.
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetApplicationIDs(int32_t addr, uint8_t cid, uint32_t *aids, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    constexpr int kMaxAids = 64;
    if (BadCard(addr, cid) || aids == nullptr || count == nullptr)
        return kArgumentError;
    Reply r;
    if (ExpectAtLeast(Exchange(reader, addr, kGetApplicationIDs, Payload().U8(cid), r), r, 2) != 0)
        return kUnexpectedReply;
    const int n = std::min({static_cast<int>(r.data[1]), (r.len - 2) / 3, kMaxAids});
    for (int i = 0; i < n; ++i)
        aids[i] = r.LE(static_cast<uint16_t>(2 + 3 * i), 3);
    *count = n;
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_SelectApplication(int32_t addr, uint8_t cid, uint32_t aid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kSelectApplication, Payload().U8(cid).U24LE(aid));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_FormatPICC(int32_t addr, uint8_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kFormatPICC, Payload().U8(cid), 2000);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetVersion(int32_t addr, uint8_t cid, uint8_t *version, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || version == nullptr || count == nullptr)
        return kArgumentError;
    Reply r;
    if (const int32_t e = ExpectAtLeast(Exchange(reader, addr, kGetVersion, Payload().U8(cid), r), r, 29))
        return e;
    *count = r.CopyResult(version);
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFreeMem(int32_t addr, uint8_t cid, int32_t *freeBytes) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || freeBytes == nullptr)
        return kArgumentError;
    *freeBytes = 0;
    Reply r;
    if (const int32_t e = ExpectLength(Exchange(reader, addr, kGetFreeMem, Payload().U8(cid), r), r, 4))
        return e;
    *freeBytes = static_cast<int32_t>(r.LE(1, 3));
    return r.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetCardUID(int32_t addr, uint8_t cid, uint8_t *uid, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadCard(addr, cid) || uid == nullptr || count == nullptr)
        return kArgumentError;
    *count = 0;
    Reply r;
    if (const int32_t e = ExpectAtLeast(Exchange(reader, addr, kGetCardUID, Payload().U8(cid), r), r, 8))
        return e;
    *count = r.CopyResult(uid);
    return r.Status();
}

// length above 251 cannot follow the 3-byte header in one request: refused.
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_SetConfiguration(int32_t addr, uint8_t cid, uint8_t option,
                                                          const uint8_t *data, int32_t length) {
    qx::Reader &reader = qx::CallerReader();
    constexpr int32_t kMaxConfigLength = 251;
    if (BadCard(addr, cid) || option > 2 || data == nullptr || length < 0 || length > kMaxConfigLength)
        return kArgumentError;
    return StatusCommand(reader, addr, kSetConfiguration,
                         Payload().U8(cid).U8(option).U8(static_cast<uint32_t>(length)).Bytes(data, length));
}

}  // extern "C"
