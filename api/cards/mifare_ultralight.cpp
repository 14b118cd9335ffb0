// MIFARE Ultralight, driven with raw ISO 14443-3 frames through the reader's transparent exchange:
// cascade-level anticollision and select, READ (four pages) and WRITE (one page, checked by reading
// it back).
#include <algorithm>
#include <cstring>

#include "cards/card_exchange.h"
#include "qxapi.h"

namespace {

using qx::kArgumentError;
using qx::cards::CardFrame;

constexpr uint8_t kWithoutCrc = 0, kWithCrc = 1;
constexpr uint8_t kSelCascade1 = 0x93, kSelCascade2 = 0x95;
constexpr uint8_t kNvbAnticoll = 0x20, kNvbSelect = 0x70;
constexpr uint8_t kReadCmd = 0x30, kWriteCmd = 0xA2;
constexpr uint8_t kPageSize = 4, kReadSize = 16;
constexpr int32_t kLockPage = 2, kFirstWritablePage = 2, kLastWritablePage = 15;
constexpr int32_t kBadCardAnswer = 8;

constexpr uint8_t kLevel1Saks[] = {0x00, 0x24, 0x20, 0x04, 0x1C, 0x08, 0x15, 0x35};
constexpr uint8_t kLevel2Saks[] = {0x20, 0x00, 0x18, 0x11, 0x08, 0x31};

// Anticollision: the card answers its 4 serial bytes and their check byte (BCC).
int32_t AnticollisionLevel(qx::Reader &reader, int32_t address, uint8_t sel, uint8_t *serial, uint8_t *check) {
    if (qx::AddressTooHigh(address) || serial == nullptr || check == nullptr)
        return kArgumentError;
    uint8_t frame[256] = {sel, kNvbAnticoll};
    uint8_t length = 2;
    const int32_t r = CardFrame(reader, address, kWithoutCrc, &length, frame);
    if (r != 0)
        return r;
    if (length != 5)
        return kBadCardAnswer;
    std::memcpy(serial, frame, 4);
    *check = frame[4];
    return 0;
}

// Select: the card answers one SAK byte, which must be one this cascade level can carry.
template <size_t N>
int32_t SelectLevel(qx::Reader &reader, int32_t address, uint8_t sel, const uint8_t *serial, uint8_t check,
                    const uint8_t (&saks)[N]) {
    if (qx::AddressTooHigh(address) || serial == nullptr)
        return kArgumentError;
    uint8_t frame[256] = {sel, kNvbSelect, serial[0], serial[1], serial[2], serial[3], check};
    uint8_t length = 7;
    const int32_t r = CardFrame(reader, address, kWithCrc, &length, frame);
    if (r != 0)
        return r;
    if (length != 1 || std::find(saks, saks + N, frame[0]) == saks + N)
        return kBadCardAnswer;
    return 0;
}

// READ answers four pages (16 bytes) from the given page on.
int32_t ReadFourPages(qx::Reader &reader, int32_t address, uint8_t page, uint8_t *out) {
    uint8_t frame[256] = {kReadCmd, page};
    uint8_t length = 2;
    const int32_t r = CardFrame(reader, address, kWithCrc, &length, frame);
    if (r != 0)
        return r;
    if (length != kReadSize)
        return qx::kFailed;
    std::memcpy(out, frame, kReadSize);
    return 0;
}

// Lock bits are one-time programmable: a write to the lock page ORs into bytes 2 and 3, so it took
// when every bit written is now set. Bytes 0 and 1 of that page belong to the serial number.
bool LockBitsSet(const uint8_t *read, const uint8_t *written) {
    return (read[2] & written[2]) == written[2] && (read[3] & written[3]) == written[3];
}

bool PageTook(int32_t page, const uint8_t *read, const uint8_t *written) {
    if (page == kLockPage)
        return LockBitsSet(read, written);
    return std::memcmp(read, written, kPageSize) == 0;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_AnticollL1(int32_t addr, uint8_t *serial, uint8_t *check) {
    qx::Reader &reader = qx::CallerReader();
    return AnticollisionLevel(reader, addr, kSelCascade1, serial, check);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_AnticollL2(int32_t addr, uint8_t *serial, uint8_t *check) {
    qx::Reader &reader = qx::CallerReader();
    return AnticollisionLevel(reader, addr, kSelCascade2, serial, check);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_SelectL1(int32_t addr, const uint8_t *serial, uint8_t check) {
    qx::Reader &reader = qx::CallerReader();
    return SelectLevel(reader, addr, kSelCascade1, serial, check, kLevel1Saks);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_SelectL2(int32_t addr, const uint8_t *serial, uint8_t check) {
    qx::Reader &reader = qx::CallerReader();
    return SelectLevel(reader, addr, kSelCascade2, serial, check, kLevel2Saks);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Read(int32_t addr, uint8_t page, uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (data == nullptr)
        return qx::kFailed;
    return ReadFourPages(reader, addr, page, data);
}

QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Write(int32_t addr, int32_t page, const uint8_t *data) {
    qx::Reader &reader = qx::CallerReader();
    if (page < kFirstWritablePage || page > kLastWritablePage || data == nullptr || qx::AddressTooHigh(addr))
        return qx::kFailed;
    const uint8_t pageByte = static_cast<uint8_t>(page);
    uint8_t frame[256] = {kWriteCmd, pageByte, data[0], data[1], data[2], data[3]};
    uint8_t length = 6;
    CardFrame(reader, addr, kWithCrc, &length, frame);  // the read-back below decides

    uint8_t read[kReadSize] = {};
    if (ReadFourPages(reader, addr, pageByte, read) != 0)
        return qx::kFailed;
    return PageTook(page, read, data) ? 0 : -1;
}

}  // extern "C"
