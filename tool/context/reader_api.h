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

    // MIFARE Plus, ISO 14443-4 link, Type B, ISO 15693 and my-d pages.
    virtual int32_t MF_Plus_WritePerso(int32_t a, uint8_t cid, uint16_t bnr, const uint8_t *data) = 0;
    virtual int32_t MF_Plus_CommitPerso(int32_t a, uint8_t cid) = 0;
    virtual int32_t MF_Plus_SL1AESAuth(int32_t a, const uint8_t *key) = 0;
    virtual int32_t MF_Plus_SL2AESAuth(int32_t a, uint16_t bnr, const uint8_t *key, const uint8_t *mf,
                                       uint8_t *out) = 0;
    virtual int32_t MF_Plus_FirstAuth(int32_t a, uint8_t cid, uint16_t bnr, const uint8_t *key) = 0;
    virtual int32_t MF_Plus_FollowAuth(int32_t a, uint8_t cid, uint8_t type, uint16_t bnr, const uint8_t *key) = 0;
    virtual int32_t MF_Plus_SL3ResetAuth(int32_t a, uint8_t cid) = 0;
    virtual int32_t MF_Plus_SL3Read(int32_t a, uint8_t cid, uint8_t type, uint16_t bnr, uint8_t n, uint8_t macCmd,
                                    uint8_t plain, uint8_t macResp, uint8_t *data, uint8_t *count) = 0;
    virtual int32_t MF_Plus_SL3Write(int32_t a, uint8_t cid, uint8_t type, uint16_t bnr, uint8_t plain, uint8_t macResp,
                                     const uint8_t *data) = 0;
    virtual int32_t MF_Plus_SL3Value(int32_t a, uint8_t cid, uint8_t op, uint16_t bnr, uint8_t macResp, int32_t *v) = 0;
    virtual int32_t MF_Plus_AutoReadSetting(int32_t a, const uint8_t *setting19) = 0;
    virtual int32_t MF_Plus_GetAutoReadSetting(int32_t a, uint8_t *setting19) = 0;
    virtual int32_t RATS(int32_t a, int32_t cid, uint8_t fsdi, uint8_t *ats, int32_t *count) = 0;
    virtual int32_t DESELECT(int32_t a, int32_t cid) = 0;
    virtual int32_t RequestType_B(int32_t a, uint8_t p1, uint8_t p2, uint8_t *atqb, int32_t *count) = 0;
    virtual int32_t AntiType_B(int32_t a, uint8_t *first, uint8_t *rest) = 0;
    virtual int32_t SelectType_B(int32_t a, const uint8_t *pupi, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4) = 0;
    virtual int32_t Halt_B(int32_t a, const uint8_t *pupi) = 0;
    virtual int32_t SetTypeB(int32_t a) = 0;
    virtual int32_t Request_AB(int32_t a, int32_t *type, uint8_t *data) = 0;
    virtual int32_t Generic_BEx(int32_t a, uint8_t mode, uint8_t timeout, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t ISO15693_Inventory16(int32_t a, uint8_t flags, uint8_t afi, int32_t *count, uint8_t *uids) = 0;
    virtual int32_t ISO15693_StayQuiet(int32_t a, uint8_t flags, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_Select(int32_t a, uint8_t flags, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_ResetToReady(int32_t a, uint8_t flags, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_Read(int32_t a, uint8_t flags, uint8_t first, uint8_t n, const uint8_t *uid,
                                  uint8_t *data) = 0;
    virtual int32_t ISO15693_Write(int32_t a, uint8_t flags, uint8_t first, uint8_t n, const uint8_t *uid,
                                   const uint8_t *data) = 0;
    virtual int32_t ISO15693_LockBlock(int32_t a, uint8_t flags, uint8_t block, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_WriteAFI(int32_t a, uint8_t flags, uint8_t afi, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_LockAFI(int32_t a, uint8_t flags, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_WriteDSFID(int32_t a, uint8_t flags, uint8_t dsfid, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_LockDSFID(int32_t a, uint8_t flags, const uint8_t *uid) = 0;
    virtual int32_t ISO15693_SystemInformation(int32_t a, uint8_t flags, const uint8_t *uid, uint8_t *data) = 0;
    virtual int32_t ISO15693_BlockSecurity(int32_t a, uint8_t flags, uint8_t first, uint8_t n, const uint8_t *uid,
                                           uint8_t *data) = 0;
    virtual int32_t Myd_Read(int32_t a, uint8_t flags, uint8_t page, const uint8_t *uid, uint8_t *data) = 0;
    virtual int32_t Myd_Write(int32_t a, uint8_t flags, uint8_t page, const uint8_t *uid, uint8_t *data) = 0;
    // Reader model configuration pages, the continuous read and the reader-key page.
    virtual int32_t SetDeviceAddress(int32_t address, uint8_t *newAddress, int32_t mode, const uint8_t *serial8) = 0;
    virtual int32_t SetFirmwareBaudrate(int32_t address, int32_t code) = 0;
    virtual int32_t SetUserInfo(int32_t address, const uint8_t *info32) = 0;
    virtual int32_t GetUserInfo(int32_t address, uint8_t *info) = 0;
    virtual int32_t SetWiegandStatus(int32_t address, int32_t status) = 0;
    virtual int32_t WiegandMode(int32_t address, const uint8_t *settings11) = 0;
    virtual int32_t GetWiegandMode(int32_t address, uint8_t *mode) = 0;
    virtual int32_t LcdDisplay(int32_t address, int32_t position, int32_t count, const char *text) = 0;
    virtual int32_t LcdDisplayLogo(int32_t address, const uint8_t *logo16) = 0;
    virtual int32_t ReaderC_EXT(int32_t address, int32_t value) = 0;
    virtual int32_t SetExtPort(int32_t address, int32_t value) = 0;
    virtual int32_t GetPort(int32_t address, uint8_t *value) = 0;
    virtual int32_t Read_FormatData(int32_t address, const uint8_t *params5, uint8_t *data) = 0;
    virtual int32_t AutoRead_Run() = 0;
    virtual int32_t AutoRead_Stop() = 0;
    virtual int32_t ReadOriginalData(int32_t timeoutMs, int32_t capacity, uint8_t *data, int32_t *count) = 0;
    virtual int32_t Generic_B(int32_t address, uint8_t *length, uint8_t *buffer) = 0;
    virtual int32_t CMD_ISO15693_Inventory(int32_t address, int32_t flags, int32_t afi, int32_t maskLength,
                                           const uint8_t *mask8, uint8_t *data) = 0;
    virtual int32_t SetKiteReaderKey(int32_t address, const uint8_t *key8) = 0;
    virtual int32_t GetKiteReaderRandomNUM(int32_t address, uint8_t *random) = 0;
    virtual int32_t AuthenticationKiteDESKey(int32_t address, const uint8_t *block8, int32_t *result) = 0;
    virtual int32_t SetKiteReaderKey1(int32_t address, const uint8_t *key8) = 0;
    virtual int32_t GetKiteDesKey(int32_t address, const uint8_t *block8, uint8_t *result) = 0;
    virtual int32_t GetKiteAuthTimeCount(int32_t address, uint8_t *count) = 0;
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

    // DESFire EV1 page: ISO 14443-3/-4 activation, the MF_DFEV1_ and MF_DFEV1HL_ commands, auto-read
    // and the output settings it may send first. Not pure: a test double answers -1 for what it leaves out.
    virtual int32_t MF_Anticoll2(int32_t, uint8_t *, uint8_t *) { return -1; }
    virtual int32_t PPS(int32_t, int32_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_Authenticate(int32_t, uint8_t, uint8_t, uint8_t, const uint8_t *) { return -1; }
    virtual int32_t MF_DFEV1_ChangeKeySettings(int32_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_GetKeySettings(int32_t, uint8_t, uint8_t *, uint8_t *, uint8_t *) { return -1; }
    virtual int32_t MF_DFEV1_ChangeKey(int32_t, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t *, const uint8_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1_GetKeyVersion(int32_t, uint8_t, uint8_t, uint8_t *) { return -1; }
    virtual int32_t MF_DFEV1_CreateApplication(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_DeleteApplication(int32_t, uint8_t, uint32_t) { return -1; }
    virtual int32_t MF_DFEV1_GetApplicationIDs(int32_t, uint8_t, uint32_t *, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_SelectApplication(int32_t, uint8_t, uint32_t) { return -1; }
    virtual int32_t MF_DFEV1_FormatPICC(int32_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_GetVersion(int32_t, uint8_t, uint8_t *, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_GetFreeMem(int32_t, uint8_t, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_GetCardUID(int32_t, uint8_t, uint8_t *, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_SetConfiguration(int32_t, uint8_t, uint8_t, const uint8_t *, int32_t) { return -1; }
    virtual int32_t MF_DFEV1_GetFileIDs(int32_t, uint8_t, uint8_t *, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_GetFileSettings(int32_t, uint8_t, uint8_t, uint8_t *) { return -1; }
    virtual int32_t MF_DFEV1_ChangeFileSettings(int32_t, uint8_t, uint8_t, uint8_t, uint16_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_CreateDataFile(int32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint32_t) {
        return -1;
    }
    virtual int32_t MF_DFEV1_CreateValueFile(int32_t, uint8_t, uint8_t, uint8_t, uint16_t, int32_t, int32_t, int32_t,
                                             uint8_t) {
        return -1;
    }
    virtual int32_t MF_DFEV1_CreateRecordFile(int32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint32_t,
                                              uint32_t) {
        return -1;
    }
    virtual int32_t MF_DFEV1_DeleteFile(int32_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_ReadData(int32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t, uint8_t *, int32_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1_WriteData(int32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t, const uint8_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1_GetValue(int32_t, uint8_t, uint8_t, uint8_t, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1_Credit(int32_t, uint8_t, uint8_t, uint8_t, int32_t) { return -1; }
    virtual int32_t MF_DFEV1_LimitedCredit(int32_t, uint8_t, uint8_t, uint8_t, int32_t) { return -1; }
    virtual int32_t MF_DFEV1_Debit(int32_t, uint8_t, uint8_t, uint8_t, int32_t) { return -1; }
    virtual int32_t MF_DFEV1_WriteRecord(int32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t, const uint8_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1_ReadRecord(int32_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t *,
                                        int32_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1_ClearRecordFile(int32_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_CommitTransaction(int32_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_AbortTransaction(int32_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1_KeySetting(int32_t, uint8_t, uint8_t, const uint8_t *) { return -1; }
    virtual int32_t MF_DFEV1_FileSetting(int32_t, uint32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t,
                                         uint32_t) {
        return -1;
    }
    virtual int32_t MF_DFEV1HL_Read(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t,
                                    uint32_t, uint8_t *, int32_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1HL_Write(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t,
                                     const uint8_t *) {
        return -1;
    }
    virtual int32_t MF_DFEV1HL_ClearReads(int32_t, uint8_t, uint32_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t MF_DFEV1HL_GetValue(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t, int32_t *) { return -1; }
    virtual int32_t MF_DFEV1HL_Credit(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t, int32_t, uint8_t) {
        return -1;
    }
    virtual int32_t MF_DFEV1HL_Debit(int32_t, uint8_t, uint32_t, uint8_t, uint8_t, uint8_t, int32_t) { return -1; }

    // The instance that calls QXAPIV01.
    static ReaderApi &Library();
};

// Buffers the tool hands to exports that copy reply data: a reply carries at
// most 254 result bytes, and one more keeps a terminator.
constexpr int kReplyBufferSize = 256;

}  // namespace qxtool
