// The reader's identity and housekeeping: device address, line speed, serial number, firmware version,
// user information, program loader and reset.
#include <cstring>

#include "exports/reader_service_routine.h"
#include "qxapi.h"

using qx::Payload;
using qx::Reply;
using qx::service::AddressCheck;

namespace {
constexpr uint8_t kSetFirmwareBaudrate = 0x07;
constexpr uint8_t kSetSerialNum = 0x08;
constexpr uint8_t kGetSerialNum = 0x09;
constexpr uint8_t kGetVersionNum = 0x0A;
constexpr uint8_t kSetUserInfo = 0x0B;
constexpr uint8_t kGetUserInfo = 0x0C;
constexpr uint8_t kLoadProgram = 0x11;
constexpr uint8_t kReaderReset = 0x1B;

constexpr int32_t kMaxBaudrateCode = 5;
constexpr uint16_t kBaudrateTimeoutMs = 2000;
constexpr uint16_t kResetTimeoutMs = 2500;
}  // namespace

extern "C" {

// The frame codec expects the reply from the new address (payload byte 1), so this succeeds only when
// the reader answers from the address it has just taken.
QXAPI_EXPORT int32_t QXAPI_CALL SetDeviceAddress(int32_t addr, uint8_t *newAddress, uint8_t mode,
                                                 const uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    if (newAddress == nullptr)
        return qx::kFailed;
    Payload p;
    p.U8(mode).U8(*newAddress);
    if (mode != 0)
        p.Bytes(serial, 8);
    return qx::service::ByteOut(reader, addr, AddressCheck::No, qx::kCmdSetDeviceAddress, p, newAddress);
}

QXAPI_EXPORT int32_t QXAPI_CALL SetFirmwareBaudrate(int32_t addr, int32_t code) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || code < 0 || code > kMaxBaudrateCode)
        return qx::kFailed;
    Reply reply;
    const int32_t e = qx::Exchange(reader, addr, kSetFirmwareBaudrate, Payload().U8(code), reply, kBaudrateTimeoutMs);
    if (e != 0)
        return e;
    // The reader confirms by echoing the code; a reply without the echo byte confirms nothing.
    if (reply.len < 2 || reply.data[1] != code)
        return qx::kFailed;
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL SetSerialNum(int32_t addr, const uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::No, kSetSerialNum, Payload().Bytes(serial, 8));
}

QXAPI_EXPORT int32_t QXAPI_CALL GetSerialNum(int32_t addr, int32_t *readerAddress, uint8_t *serial) {
    qx::Reader &reader = qx::CallerReader();
    if (readerAddress == nullptr || serial == nullptr)
        return qx::kFailed;
    Reply reply;
    const int32_t e = qx::Exchange(reader, addr, kGetSerialNum, Payload(), reply);
    if (e != 0)
        return e;
    reply.CopyResult(serial);
    // The last two result bytes carry the address, high part in units of 16. A reply with fewer than
    // two result bytes carries none.
    const uint16_t L = reply.len;
    *readerAddress = L >= 3 ? reply.data[L - 2] * 16 + reply.data[L - 1] : 0;
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL GetVersionNum(int32_t addr, char *version) {
    qx::Reader &reader = qx::CallerReader();
    if (version == nullptr)
        return qx::kFailed;
    Reply reply;
    const int32_t e = qx::Exchange(reader, addr, kGetVersionNum, Payload(), reply);
    if (e != 0)
        return e;
    version[reply.CopyResult(version)] = '\0';
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL SetUserInfo(int32_t addr, const uint8_t *info) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::No, kSetUserInfo, Payload().Bytes(info, 32));
}

QXAPI_EXPORT int32_t QXAPI_CALL GetUserInfo(int32_t addr, uint8_t *info) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::CopyOut(reader, addr, AddressCheck::No, kGetUserInfo, Payload(), info);
}

QXAPI_EXPORT int32_t QXAPI_CALL LoadProgram(int32_t addr) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::No, kLoadProgram, Payload());
}

// The reader restarts instead of answering properly: whatever comes back is read raw and dropped.
QXAPI_EXPORT int32_t QXAPI_CALL ReaderReset(int32_t addr) {
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    uint8_t reply[256] = {};
    uint16_t replyLen = 0;
    qx::CallerReader().Execute(addr, kReaderReset, 0, 0, nullptr, reply, &replyLen, kResetTimeoutMs, 0, sizeof reply);
    return 0;
}

}  // extern "C"
