// The reader's own inputs and outputs: LCD, key pad, external port, LEDs, buzzer, RF field and antenna.
#include <cstring>

#include "exports/reader_service_routine.h"
#include "qxapi.h"

using qx::Payload;
using qx::service::AddressCheck;

namespace {
constexpr uint8_t kLcdDisplay = 0x14;
constexpr uint8_t kLcdDisplayLogo = 0x16;
constexpr uint8_t kGetKey = 0x17;
constexpr uint8_t kSetExtPort = 0x21;
constexpr uint8_t kGetPort = 0x22;
constexpr uint8_t kSetLED = 0x24;
constexpr uint8_t kActiveLED = 0x25;
constexpr uint8_t kActiveBuzzer = 0x26;
constexpr uint8_t kRFField = 0x27;
constexpr uint8_t kAntennaSelect = 0x28;
constexpr uint8_t kReaderCExt = 0x29;
constexpr uint8_t kMFRF = 0xC0;
constexpr uint8_t kMFAntenna = 0xC5;

constexpr int32_t kMaxLedState = 4;

bool LedStateOk(int32_t state) {
    return state >= 0 && state <= kMaxLedState;
}
}  // namespace

extern "C" {

// Sends count characters. The text is read only up to its terminator; a shorter text is padded with
// zero bytes to count, so nothing past the caller's string is read.
QXAPI_EXPORT int32_t QXAPI_CALL LcdDisplay(int32_t addr, uint8_t position, uint8_t count, const char *text) {
    qx::Reader &reader = qx::CallerReader();
    if (count > 0 && text == nullptr)
        return qx::kFailed;
    uint8_t chars[255] = {};
    if (count > 0)
        std::memcpy(chars, text, strnlen(text, count));
    return qx::service::Status(reader, addr, AddressCheck::Yes, kLcdDisplay,
                               Payload().U8(count).U8(position).Bytes(chars, count));
}

QXAPI_EXPORT int32_t QXAPI_CALL LcdDisplayLogo(int32_t addr, const uint8_t *logo) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kLcdDisplayLogo, Payload().Bytes(logo, 16));
}

QXAPI_EXPORT int32_t QXAPI_CALL GetKey(int32_t addr, uint8_t *keyData) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::CopyOut(reader, addr, AddressCheck::Yes, kGetKey, Payload(), keyData);
}

QXAPI_EXPORT int32_t QXAPI_CALL SetExtPort(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::No, kSetExtPort, Payload().U8(value));
}

QXAPI_EXPORT int32_t QXAPI_CALL GetPort(int32_t addr, uint8_t *value) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::ByteOut(reader, addr, AddressCheck::No, kGetPort, Payload(), value);
}

QXAPI_EXPORT int32_t QXAPI_CALL SetLED(int32_t addr, int32_t state) {
    qx::Reader &reader = qx::CallerReader();
    if (!LedStateOk(state))
        return qx::kFailed;
    return qx::service::Status(reader, addr, AddressCheck::Yes, kSetLED, Payload().U8(state));
}

QXAPI_EXPORT int32_t QXAPI_CALL ActiveLED(int32_t addr, int32_t leds, uint8_t onTime, uint8_t cycles) {
    qx::Reader &reader = qx::CallerReader();
    if (!LedStateOk(leds))
        return qx::kFailed;
    return qx::service::Status(reader, addr, AddressCheck::Yes, kActiveLED, Payload().U8(leds).U8(onTime).U8(cycles));
}

QXAPI_EXPORT int32_t QXAPI_CALL ActiveBuzzer(int32_t addr, uint8_t mode, const uint8_t *pattern) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kActiveBuzzer, Payload().U8(mode).Bytes(pattern, 5));
}

QXAPI_EXPORT int32_t QXAPI_CALL RF_Field(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kRFField, Payload().U8(value));
}

QXAPI_EXPORT int32_t QXAPI_CALL AntennaSelect(int32_t addr, uint8_t *antenna) {
    qx::Reader &reader = qx::CallerReader();
    if (antenna == nullptr)
        return qx::kFailed;
    return qx::service::ByteOut(reader, addr, AddressCheck::Yes, kAntennaSelect, Payload().U8(*antenna), antenna);
}

QXAPI_EXPORT int32_t QXAPI_CALL ReaderC_EXT(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kReaderCExt, Payload().U8(value));
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_RF(int32_t addr) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kMFRF, Payload());
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_Antenna(int32_t addr, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    return qx::service::Status(reader, addr, AddressCheck::Yes, kMFAntenna, Payload().U8(value));
}

}  // extern "C"
