// Output settings of the reader's own card reports (Wiegand and serial formats).
#include "exports/reader_service_routine.h"
#include "qxapi.h"

using qx::Payload;
using qx::service::AddressCheck;

namespace {
constexpr uint8_t kSetWiegandStatus = 0x12;
constexpr uint8_t kActiveWiegandMode = 0x13;
constexpr uint8_t kWiegandMode = 0x18;
constexpr uint8_t kReadFormatData = 0x1C;
constexpr uint8_t kGetWiegandMode = 0x1D;

constexpr size_t kSettingsLen = 11;
}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SetWiegandStatus(int32_t addr, uint8_t status) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kSetWiegandStatus, Payload().U8(status));
}

QXAPI_EXPORT int32_t QXAPI_CALL ActiveWiegandMode(int32_t addr, uint8_t mode) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kActiveWiegandMode, Payload().U8(mode));
}

// The reader expects the marker 55 AA between settings bytes 3 and 4.
QXAPI_EXPORT int32_t QXAPI_CALL WiegandMode(int32_t addr, const uint8_t *settings) {
    qx::Reader &reader = qx::CallerReader();
    if (settings == nullptr)
        return qx::kFailed;
    Payload p;
    p.Bytes(settings, 4).U8(0x55).U8(0xAA).Bytes(settings + 4, kSettingsLen - 4);
    return qx::service::Status(reader, addr, AddressCheck::Yes, kWiegandMode, p);
}

QXAPI_EXPORT int32_t QXAPI_CALL WeigandMode(int32_t addr, const uint8_t *settings) {
    return WiegandMode(addr, settings);
}

QXAPI_EXPORT int32_t QXAPI_CALL Read_FormatData(int32_t addr, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                                uint8_t p5, uint8_t *data, int32_t /*unused*/) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::CopyOut(reader, addr, AddressCheck::Yes, kReadFormatData,
                                Payload().U8(p1).U8(p2).U8(p3).U8(p4).U8(p5), data);
}

QXAPI_EXPORT int32_t QXAPI_CALL GetWiegandMode(int32_t addr, uint8_t *mode) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::CopyOut(reader, addr, AddressCheck::Yes, kGetWiegandMode, Payload(), mode);
}

}  // extern "C"
