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

    // Ultralight, ISO 14443A, SHC1102, NFC (PN532, SAM) and debug pages.
    virtual int32_t MF_UL_AnticollL1(int32_t a, uint8_t *serial, uint8_t *check) = 0;
    virtual int32_t MF_UL_AnticollL2(int32_t a, uint8_t *serial, uint8_t *check) = 0;
    virtual int32_t MF_UL_SelectL1(int32_t a, const uint8_t *serial, uint8_t check) = 0;
    virtual int32_t MF_UL_SelectL2(int32_t a, const uint8_t *serial, uint8_t check) = 0;
    virtual int32_t MF_UL_Read(int32_t a, uint8_t page, uint8_t *data) = 0;
    virtual int32_t MF_UL_Write(int32_t a, int32_t page, const uint8_t *data) = 0;
    virtual int32_t MF_Anticoll3(int32_t a, uint8_t *serial, uint8_t *extra) = 0;
    virtual int32_t MF_Select2(int32_t a, const uint8_t *serial) = 0;
    virtual int32_t MF_Select3(int32_t a, const uint8_t *serial) = 0;
    virtual int32_t MF_HLRequest(int32_t a, uint8_t mode, int32_t *length, uint8_t *serial) = 0;
    virtual int32_t SLE_Generic(int32_t a, uint8_t mode, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t SLE_GenericEx(int32_t a, uint8_t mode, uint8_t timeout, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t SHC1102_Auth(int32_t a, const uint8_t *key) = 0;
    virtual int32_t SHC1102_Read(int32_t a, uint8_t page, uint8_t *data) = 0;
    virtual int32_t SHC1102_Write(int32_t a, uint8_t page, const uint8_t *data) = 0;
    virtual int32_t SHC1102_Halt(int32_t a) = 0;
    virtual int32_t SLE_Generic_PN532(int32_t a, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t SLE_Generic_SAM(int32_t a, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t PN_ExchangeData(int32_t a, uint8_t mode, uint8_t baud, uint8_t timeout, uint8_t *id, uint8_t *data,
                                    uint8_t *length) = 0;
    virtual int32_t PN_InListPassiveTarget(int32_t a, uint8_t cardMode, uint8_t maxTargets, uint8_t baud,
                                           uint8_t initLength, const uint8_t *initData, uint8_t *count,
                                           uint8_t *dataLength, uint8_t *data) = 0;
    virtual int32_t PN_SelectTarget(int32_t a, uint8_t target) = 0;
    virtual int32_t PN532_SAMConfiguration(int32_t a, uint8_t mode, uint8_t timeout, uint8_t irq) = 0;
    virtual int32_t PN532_RFConfiguration(int32_t a, uint8_t item, const uint8_t *itemData) = 0;
    virtual int32_t PN532_SetParameters(int32_t a, uint8_t flags) = 0;
    virtual int32_t GenericCMD(int32_t a, uint8_t wait, uint8_t *block, int32_t *length) = 0;
    virtual int32_t ReadChar(uint8_t *record) = 0;
    virtual int32_t ReadWriteXdata(int32_t a, uint8_t mode, int32_t memoryAddress, uint8_t *value) = 0;
    virtual int32_t CMD_ReadRC500E2(int32_t a, uint16_t address, uint8_t length, uint8_t *value) = 0;
    virtual int32_t CMD_WriteRC500E2(int32_t a, uint16_t address, uint8_t length, uint8_t value) = 0;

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
