// Direct access to the reader's external data memory and to the EEPROM of its RC500 reader chip.
// Memory and EEPROM addresses travel as 16 bits, high byte first.
#include "cards/card_exchange.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::cards::SendForByte;
using qx::cards::SendForStatus;

constexpr uint8_t kReadE2 = 0xC6, kWriteE2 = 0xC7, kXdata = 0xD3;
constexpr uint8_t kXdataWrite = 0;

}  // namespace

extern "C" {

// Reads length bytes from the EEPROM; only the first byte read comes back.
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ReadRC500E2(int32_t addr, uint16_t eepromAddress, uint8_t length, uint8_t *value) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForByte(reader, addr, kReadE2, Payload().U16BE(eepromAddress).U8(length), value);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_WriteRC500E2(int32_t addr, uint16_t eepromAddress, uint8_t length, uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kWriteE2, Payload().U16BE(eepromAddress).U8(length).U8(value));
}

// Mode 0 writes value to the memory address; any other mode reads the byte there into value. Only the
// low 16 bits of the address are used.
QXAPI_EXPORT int32_t QXAPI_CALL ReadWriteXdata(int32_t addr, uint8_t mode, int32_t memoryAddress, uint8_t *value) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || value == nullptr)
        return qx::kFailed;
    Payload p;
    p.U8(mode).U16BE(static_cast<uint16_t>(memoryAddress));
    if (mode == kXdataWrite)
        return SendForStatus(reader, addr, kXdata, p.U8(*value));
    return SendForByte(reader, addr, kXdata, p, value);
}

}  // extern "C"
