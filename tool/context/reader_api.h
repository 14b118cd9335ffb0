// The library calls the shell and the evaluation page make, behind one small
// interface. ReaderApi::Library() forwards each call to the QXAPIV01 export of
// the same name; tests substitute a recording double where the library's own
// behaviour cannot show what the tool passed (for example CreateCommPort,
// which the library accepts without effect).
#pragma once

#include <qxapi.h>

#include <cstdint>

namespace qxtool {

using AutoReadRoutine = OnAutoRead;
using UsbReaderFoundRoutine = QXUsbReaderFound;

class ReaderApi {
public:
    virtual ~ReaderApi() = default;

    // Links (serial, USB, UDP) and management.
    virtual int32_t GetVersionAPI(char *version41) = 0;
    virtual int32_t SetCommunicationType(int32_t type) = 0;
    virtual int32_t OpenComm(const char *port, int32_t baud) = 0;
    virtual int32_t CloseComm() = 0;
    virtual int32_t SetRS232BytesTimeOut(int32_t value) = 0;
    virtual int32_t UDPRun(int32_t localPort) = 0;
    virtual int32_t UDPStop() = 0;
    virtual int32_t SetRemoteIPPort(const char *ip, int32_t port) = 0;
    virtual int32_t SearchUSBReadersCallBack(UsbReaderFoundRoutine routine) = 0;
    virtual int32_t SearchAndOpenUSBPorts() = 0;
    virtual int32_t CloseUSBPorts() = 0;
    virtual int32_t UsingUSBPort(int32_t index) = 0;
    virtual int32_t CreateCommPort(int32_t count, uint8_t *ports, int32_t baud) = 0;
    virtual int32_t WriteCommandCode(int32_t address, uint8_t *buffer, int32_t *count) = 0;
    virtual int32_t ReadCommandCode(int32_t address, uint8_t *buffer, int32_t *count) = 0;
    virtual int32_t SetOnAutoRead(AutoReadRoutine routine) = 0;

    // Reader services of the evaluation page.
    virtual int32_t GetSerialNum(int32_t address, int32_t *readerAddress, uint8_t *serial) = 0;
    virtual int32_t SetSerialNum(int32_t address, const uint8_t *serial8) = 0;
    virtual int32_t GetVersionNum(int32_t address, char *version) = 0;
    virtual int32_t SetLED(int32_t address, int32_t state) = 0;
    virtual int32_t ActiveLED(int32_t address, int32_t leds, int32_t onTime, int32_t cycles) = 0;
    virtual int32_t ActiveBuzzer(int32_t address, int32_t mode, const uint8_t *pattern5) = 0;
    virtual int32_t ReaderReset(int32_t address) = 0;
    virtual int32_t GetKey(int32_t address, uint8_t *keys) = 0;
    virtual int32_t RF_Field(int32_t address, int32_t value) = 0;

    // MIFARE Classic: the card routines shared by the card pages and the MIFARE page's own calls.
    virtual int32_t MF_Request(int32_t address, uint8_t mode, uint8_t *atqa) = 0;
    virtual int32_t MF_Anticoll(int32_t address, uint8_t *serial, uint8_t *extra) = 0;
    virtual int32_t MF_Select(int32_t address, const uint8_t *serial) = 0;
    virtual int32_t MF_Halt(int32_t address, uint8_t value) = 0;
    virtual int32_t MF_LoadKey(int32_t address, const uint8_t *key) = 0;
    virtual int32_t MF_StoreKeyToEE(int32_t address, uint8_t keyType, uint8_t sector, const uint8_t *key) = 0;
    virtual int32_t MF_LoadKeyFromEE(int32_t address, uint8_t keyType, uint8_t sector) = 0;
    virtual int32_t MF_Auth(int32_t address, uint8_t keyType, const uint8_t *serial, uint8_t block) = 0;
    virtual int32_t MF_Read(int32_t address, uint8_t block, uint8_t count, uint8_t *data) = 0;
    virtual int32_t MF_Write(int32_t address, uint8_t block, uint8_t count, const uint8_t *data) = 0;
    virtual int32_t MF_InitValue(int32_t address, uint8_t block, int32_t value) = 0;
    virtual int32_t MF_ReadValue(int32_t address, uint8_t block, int32_t *value) = 0;
    virtual int32_t MF_Increment(int32_t address, uint8_t block, int32_t value) = 0;
    virtual int32_t MF_Decrement(int32_t address, uint8_t block, int32_t value) = 0;
    virtual int32_t MF_Restore(int32_t address, uint8_t block) = 0;
    virtual int32_t MF_Transfer(int32_t address, uint8_t block) = 0;
    virtual int32_t MF_HLRead(int32_t address, uint8_t mode, uint8_t block, uint8_t count, uint8_t *serial,
                              uint8_t *data) = 0;
    virtual int32_t MF_HLWrite(int32_t address, uint8_t mode, uint8_t block, uint8_t count, uint8_t *serial,
                               const uint8_t *data) = 0;
    virtual int32_t MF_HLInitVal(int32_t address, uint8_t mode, uint8_t sector, uint8_t *serial, int32_t value) = 0;
    virtual int32_t MF_HLInc(int32_t address, uint8_t mode, uint8_t sector, uint8_t *serial, int32_t *value) = 0;
    virtual int32_t MF_HLDec(int32_t address, uint8_t mode, uint8_t sector, uint8_t *serial, int32_t *value) = 0;

    // The instance that calls QXAPIV01.
    static ReaderApi &Library();
};

// Buffers the tool hands to exports that copy reply data: a reply carries at
// most 254 result bytes, and one more keeps a terminator.
constexpr int kReplyBufferSize = 256;

}  // namespace qxtool
