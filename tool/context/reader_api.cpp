#include "reader_api.h"

// The workbench starts even with a library that lacks some exports (an older
// or partial build): those are bound weakly and a missing one answers -1.
#pragma weak GetSerialNum
#pragma weak SetSerialNum
#pragma weak GetVersionNum
#pragma weak SetLED
#pragma weak ActiveLED
#pragma weak ActiveBuzzer
#pragma weak ReaderReset
#pragma weak GetKey
#pragma weak RF_Field
#pragma weak SetOnAutoRead
#pragma weak WriteCommandCode
#pragma weak ReadCommandCode
#pragma weak SearchUSBReadersCallBack
#pragma weak SearchAndOpenUSBPorts
#pragma weak CloseUSBPorts
#pragma weak UsingUSBPort
#pragma weak CreateCommPort
#pragma weak QX_UDPRun
#pragma weak QX_UDPStop
#pragma weak QX_SetRemoteIPPort
// DESFire EV1 page.
#pragma weak MF_Request
#pragma weak MF_Anticoll
#pragma weak MF_Anticoll2
#pragma weak MF_Select
#pragma weak MF_Select2
#pragma weak RATS
#pragma weak PPS
#pragma weak DESELECT
#pragma weak MF_DFEV1_Authenticate
#pragma weak MF_DFEV1_ChangeKeySettings
#pragma weak MF_DFEV1_GetKeySettings
#pragma weak MF_DFEV1_ChangeKey
#pragma weak MF_DFEV1_GetKeyVersion
#pragma weak MF_DFEV1_CreateApplication
#pragma weak MF_DFEV1_DeleteApplication
#pragma weak MF_DFEV1_GetApplicationIDs
#pragma weak MF_DFEV1_SelectApplication
#pragma weak MF_DFEV1_FormatPICC
#pragma weak MF_DFEV1_GetVersion
#pragma weak MF_DFEV1_GetFreeMem
#pragma weak MF_DFEV1_GetCardUID
#pragma weak MF_DFEV1_SetConfiguration
#pragma weak MF_DFEV1_GetFileIDs
#pragma weak MF_DFEV1_GetFileSettings
#pragma weak MF_DFEV1_ChangeFileSettings
#pragma weak MF_DFEV1_CreateDataFile
#pragma weak MF_DFEV1_CreateValueFile
#pragma weak MF_DFEV1_CreateRecordFile
#pragma weak MF_DFEV1_DeleteFile
#pragma weak MF_DFEV1_ReadData
#pragma weak MF_DFEV1_WriteData
#pragma weak MF_DFEV1_GetValue
#pragma weak MF_DFEV1_Credit
#pragma weak MF_DFEV1_LimitedCredit
#pragma weak MF_DFEV1_Debit
#pragma weak MF_DFEV1_WriteRecord
#pragma weak MF_DFEV1_ReadRecord
#pragma weak MF_DFEV1_ClearRecordFile
#pragma weak MF_DFEV1_CommitTransaction
#pragma weak MF_DFEV1_AbortTransaction
#pragma weak MF_DFEV1_KeySetting
#pragma weak MF_DFEV1_FileSetting
#pragma weak MF_DFEV1HL_Read
#pragma weak MF_DFEV1HL_Write
#pragma weak MF_DFEV1HL_ClearReads
#pragma weak MF_DFEV1HL_GetValue
#pragma weak MF_DFEV1HL_Credit
#pragma weak MF_DFEV1HL_Debit
#pragma weak SetDeviceAddress
#pragma weak SetFirmwareBaudrate
#pragma weak SetUserInfo
#pragma weak GetUserInfo
#pragma weak SetWiegandStatus
#pragma weak WiegandMode
#pragma weak GetWiegandMode
#pragma weak LcdDisplay
#pragma weak LcdDisplayLogo
#pragma weak ReaderC_EXT
#pragma weak SetExtPort
#pragma weak GetPort
#pragma weak Read_FormatData
#pragma weak MF_StoreKeyToEE
#pragma weak AutoRead_Run
#pragma weak AutoRead_Stop
#pragma weak ReadOriginalData
#pragma weak MF_HLRequest
#pragma weak Generic_B
#pragma weak CMD_ISO15693_Inventory
#pragma weak SetKiteReaderKey
#pragma weak GetKiteReaderRandomNUM
#pragma weak AuthenticationKiteDESKey
#pragma weak SetKiteReaderKey1
#pragma weak GetKiteDesKey
#pragma weak GetKiteAuthTimeCount

namespace qxtool {

namespace {

template <typename F, typename... Args>
int32_t Call(F *export_, Args... args) {
    return export_ != nullptr ? export_(args...) : -1;
}

class LibraryApi final : public ReaderApi {
public:
    int32_t GetVersionAPI(char *v) override { return Call(&::GetVersionAPI, v); }
    int32_t SetCommunicationType(int32_t t) override {
        return Call(&::QX_SetCommunicationType, static_cast<uint8_t>(t));
    }
    int32_t OpenComm(const char *p, int32_t b) override { return Call(&::OpenComm, p, b); }
    int32_t CloseComm() override { return Call(&::CloseComm); }
    int32_t SetRS232BytesTimeOut(int32_t v) override { return Call(&::SetRS232BytesTimeOut, static_cast<uint8_t>(v)); }
    int32_t UDPRun(int32_t p) override { return Call(&::QX_UDPRun, static_cast<uint16_t>(p)); }
    int32_t UDPStop() override { return Call(&::QX_UDPStop); }
    int32_t SetRemoteIPPort(const char *ip, int32_t p) override {
        return Call(&::QX_SetRemoteIPPort, ip, static_cast<uint16_t>(p));
    }
    int32_t SearchUSBReadersCallBack(UsbReaderFoundRoutine r) override { return Call(&::SearchUSBReadersCallBack, r); }
    int32_t SearchAndOpenUSBPorts() override { return Call(&::SearchAndOpenUSBPorts); }
    int32_t CloseUSBPorts() override { return Call(&::CloseUSBPorts); }
    int32_t UsingUSBPort(int32_t i) override { return Call(&::UsingUSBPort, i); }
    int32_t CreateCommPort(int32_t n, uint8_t *ports, int32_t b) override {
        return Call(&::CreateCommPort, n, static_cast<const uint8_t *>(ports), b);
    }
    int32_t WriteCommandCode(int32_t a, uint8_t *buf, int32_t *n) override {
        return Call(&::WriteCommandCode, a, buf, n);
    }
    int32_t ReadCommandCode(int32_t a, uint8_t *buf, int32_t *n) override {
        return Call(&::ReadCommandCode, a, buf, n);
    }
    int32_t SetOnAutoRead(AutoReadRoutine r) override { return Call(&::SetOnAutoRead, r); }

    int32_t GetSerialNum(int32_t a, int32_t *ra, uint8_t *s) override { return Call(&::GetSerialNum, a, ra, s); }
    int32_t SetSerialNum(int32_t a, const uint8_t *s) override { return Call(&::SetSerialNum, a, s); }
    int32_t GetVersionNum(int32_t a, char *v) override { return Call(&::GetVersionNum, a, v); }
    int32_t SetLED(int32_t a, int32_t s) override { return Call(&::SetLED, a, s); }
    int32_t ActiveLED(int32_t a, int32_t l, int32_t on, int32_t c) override {
        return Call(&::ActiveLED, a, l, static_cast<uint8_t>(on), static_cast<uint8_t>(c));
    }
    int32_t ActiveBuzzer(int32_t a, int32_t m, const uint8_t *p) override {
        return Call(&::ActiveBuzzer, a, static_cast<uint8_t>(m), p);
    }
    int32_t ReaderReset(int32_t a) override { return Call(&::ReaderReset, a); }
    int32_t GetKey(int32_t a, uint8_t *k) override { return Call(&::GetKey, a, k); }
    int32_t RF_Field(int32_t a, int32_t v) override { return Call(&::RF_Field, a, static_cast<uint8_t>(v)); }

    // DESFire EV1 page.
    int32_t MF_Request(int32_t a, uint8_t mode, uint8_t *atqa) override { return Call(&::MF_Request, a, mode, atqa); }
    int32_t MF_Anticoll(int32_t a, uint8_t *serial, uint8_t *extra) override {
        return Call(&::MF_Anticoll, a, serial, extra);
    }
    int32_t MF_Anticoll2(int32_t a, uint8_t *serial, uint8_t *extra) override {
        return Call(&::MF_Anticoll2, a, serial, extra);
    }
    int32_t MF_Select(int32_t a, const uint8_t *serial) override { return Call(&::MF_Select, a, serial); }
    int32_t MF_Select2(int32_t a, const uint8_t *serial) override { return Call(&::MF_Select2, a, serial); }
    int32_t RATS(int32_t a, int32_t cid, uint8_t fsdi, uint8_t *ats, int32_t *count) override {
        return Call(&::RATS, a, cid, fsdi, ats, count);
    }
    int32_t PPS(int32_t a, int32_t cid, uint8_t dsi, uint8_t dri) override { return Call(&::PPS, a, cid, dsi, dri); }
    int32_t DESELECT(int32_t a, int32_t cid) override { return Call(&::DESELECT, a, cid); }
    int32_t MF_DFEV1_Authenticate(int32_t a, uint8_t cid, uint8_t crypto, uint8_t keyNo, const uint8_t *key) override {
        return Call(&::MF_DFEV1_Authenticate, a, cid, crypto, keyNo, key);
    }
    int32_t MF_DFEV1_ChangeKeySettings(int32_t a, uint8_t cid, uint8_t settings) override {
        return Call(&::MF_DFEV1_ChangeKeySettings, a, cid, settings);
    }
    int32_t MF_DFEV1_GetKeySettings(int32_t a, uint8_t cid, uint8_t *settings, uint8_t *maxKeys,
                                    uint8_t *crypto) override {
        return Call(&::MF_DFEV1_GetKeySettings, a, cid, settings, maxKeys, crypto);
    }
    int32_t MF_DFEV1_ChangeKey(int32_t a, uint8_t cid, uint8_t keyNo, uint8_t crypto, uint8_t version,
                               const uint8_t *newKey, const uint8_t *oldKey) override {
        return Call(&::MF_DFEV1_ChangeKey, a, cid, keyNo, crypto, version, newKey, oldKey);
    }
    int32_t MF_DFEV1_GetKeyVersion(int32_t a, uint8_t cid, uint8_t keyNo, uint8_t *version) override {
        return Call(&::MF_DFEV1_GetKeyVersion, a, cid, keyNo, version);
    }
    int32_t MF_DFEV1_CreateApplication(int32_t a, uint8_t cid, uint32_t aid, uint8_t settings, uint8_t keyCount,
                                       uint8_t crypto) override {
        return Call(&::MF_DFEV1_CreateApplication, a, cid, aid, settings, keyCount, crypto);
    }
    int32_t MF_DFEV1_DeleteApplication(int32_t a, uint8_t cid, uint32_t aid) override {
        return Call(&::MF_DFEV1_DeleteApplication, a, cid, aid);
    }
    int32_t MF_DFEV1_GetApplicationIDs(int32_t a, uint8_t cid, uint32_t *aids, int32_t *count) override {
        return Call(&::MF_DFEV1_GetApplicationIDs, a, cid, aids, count);
    }
    int32_t MF_DFEV1_SelectApplication(int32_t a, uint8_t cid, uint32_t aid) override {
        return Call(&::MF_DFEV1_SelectApplication, a, cid, aid);
    }
    int32_t MF_DFEV1_FormatPICC(int32_t a, uint8_t cid) override { return Call(&::MF_DFEV1_FormatPICC, a, cid); }
    int32_t MF_DFEV1_GetVersion(int32_t a, uint8_t cid, uint8_t *version, int32_t *count) override {
        return Call(&::MF_DFEV1_GetVersion, a, cid, version, count);
    }
    int32_t MF_DFEV1_GetFreeMem(int32_t a, uint8_t cid, int32_t *freeBytes) override {
        return Call(&::MF_DFEV1_GetFreeMem, a, cid, freeBytes);
    }
    int32_t MF_DFEV1_GetCardUID(int32_t a, uint8_t cid, uint8_t *uid, int32_t *count) override {
        return Call(&::MF_DFEV1_GetCardUID, a, cid, uid, count);
    }
    int32_t MF_DFEV1_SetConfiguration(int32_t a, uint8_t cid, uint8_t option, const uint8_t *data,
                                      int32_t length) override {
        return Call(&::MF_DFEV1_SetConfiguration, a, cid, option, data, length);
    }
    int32_t MF_DFEV1_GetFileIDs(int32_t a, uint8_t cid, uint8_t *ids, int32_t *count) override {
        return Call(&::MF_DFEV1_GetFileIDs, a, cid, ids, count);
    }
    int32_t MF_DFEV1_GetFileSettings(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t *settings) override {
        return Call(&::MF_DFEV1_GetFileSettings, a, cid, fileNo, settings);
    }
    int32_t MF_DFEV1_ChangeFileSettings(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint16_t access,
                                        uint8_t plain) override {
        return Call(&::MF_DFEV1_ChangeFileSettings, a, cid, fileNo, comm, access, plain);
    }
    int32_t MF_DFEV1_CreateDataFile(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t type, uint8_t comm, uint16_t access,
                                    uint32_t size) override {
        return Call(&::MF_DFEV1_CreateDataFile, a, cid, fileNo, type, comm, access, size);
    }
    int32_t MF_DFEV1_CreateValueFile(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint16_t access,
                                     int32_t lower, int32_t upper, int32_t value, uint8_t limited) override {
        return Call(&::MF_DFEV1_CreateValueFile, a, cid, fileNo, comm, access, lower, upper, value, limited);
    }
    int32_t MF_DFEV1_CreateRecordFile(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t type, uint8_t comm,
                                      uint16_t access, uint32_t size, uint32_t maxRecords) override {
        return Call(&::MF_DFEV1_CreateRecordFile, a, cid, fileNo, type, comm, access, size, maxRecords);
    }
    int32_t MF_DFEV1_DeleteFile(int32_t a, uint8_t cid, uint8_t fileNo) override {
        return Call(&::MF_DFEV1_DeleteFile, a, cid, fileNo);
    }
    int32_t MF_DFEV1_ReadData(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint32_t offset, uint32_t length,
                              uint8_t *data, int32_t *count) override {
        return Call(&::MF_DFEV1_ReadData, a, cid, fileNo, comm, offset, length, data, count);
    }
    int32_t MF_DFEV1_WriteData(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint32_t offset, uint32_t length,
                               const uint8_t *data) override {
        return Call(&::MF_DFEV1_WriteData, a, cid, fileNo, comm, offset, length, data);
    }
    int32_t MF_DFEV1_GetValue(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t *value) override {
        return Call(&::MF_DFEV1_GetValue, a, cid, fileNo, comm, value);
    }
    int32_t MF_DFEV1_Credit(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value) override {
        return Call(&::MF_DFEV1_Credit, a, cid, fileNo, comm, value);
    }
    int32_t MF_DFEV1_LimitedCredit(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value) override {
        return Call(&::MF_DFEV1_LimitedCredit, a, cid, fileNo, comm, value);
    }
    int32_t MF_DFEV1_Debit(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value) override {
        return Call(&::MF_DFEV1_Debit, a, cid, fileNo, comm, value);
    }
    int32_t MF_DFEV1_WriteRecord(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint32_t offset, uint32_t length,
                                 const uint8_t *data) override {
        return Call(&::MF_DFEV1_WriteRecord, a, cid, fileNo, comm, offset, length, data);
    }
    int32_t MF_DFEV1_ReadRecord(int32_t a, uint8_t cid, uint8_t fileNo, uint8_t comm, uint32_t offset, uint32_t records,
                                uint32_t size, uint8_t *data, int32_t *count) override {
        return Call(&::MF_DFEV1_ReadRecord, a, cid, fileNo, comm, offset, records, size, data, count);
    }
    int32_t MF_DFEV1_ClearRecordFile(int32_t a, uint8_t cid, uint8_t fileNo) override {
        return Call(&::MF_DFEV1_ClearRecordFile, a, cid, fileNo);
    }
    int32_t MF_DFEV1_CommitTransaction(int32_t a, uint8_t cid) override {
        return Call(&::MF_DFEV1_CommitTransaction, a, cid);
    }
    int32_t MF_DFEV1_AbortTransaction(int32_t a, uint8_t cid) override {
        return Call(&::MF_DFEV1_AbortTransaction, a, cid);
    }
    int32_t MF_DFEV1_KeySetting(int32_t a, uint8_t keyIndex, uint8_t crypto, const uint8_t *key) override {
        return Call(&::MF_DFEV1_KeySetting, a, keyIndex, crypto, key);
    }
    int32_t MF_DFEV1_FileSetting(int32_t a, uint32_t aid, uint8_t keyNo, uint8_t fileNo, uint8_t type, uint8_t comm,
                                 uint32_t offset, uint32_t length, uint32_t recordSize) override {
        return Call(&::MF_DFEV1_FileSetting, a, aid, keyNo, fileNo, type, comm, offset, length, recordSize);
    }
    int32_t MF_DFEV1HL_Read(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo, uint8_t type,
                            uint8_t comm, uint32_t offset, uint32_t length, uint32_t recordSize, uint8_t *data,
                            int32_t *count) override {
        return Call(&::MF_DFEV1HL_Read, a, cid, aid, keyIndex, fileNo, type, comm, offset, length, recordSize, data,
                    count);
    }
    int32_t MF_DFEV1HL_Write(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo, uint8_t type,
                             uint8_t comm, uint32_t offset, uint32_t length, const uint8_t *data) override {
        return Call(&::MF_DFEV1HL_Write, a, cid, aid, keyIndex, fileNo, type, comm, offset, length, data);
    }
    int32_t MF_DFEV1HL_ClearReads(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo) override {
        return Call(&::MF_DFEV1HL_ClearReads, a, cid, aid, keyIndex, fileNo);
    }
    int32_t MF_DFEV1HL_GetValue(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo, uint8_t comm,
                                int32_t *value) override {
        return Call(&::MF_DFEV1HL_GetValue, a, cid, aid, keyIndex, fileNo, comm, value);
    }
    int32_t MF_DFEV1HL_Credit(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo, uint8_t comm,
                              int32_t value, uint8_t limited) override {
        return Call(&::MF_DFEV1HL_Credit, a, cid, aid, keyIndex, fileNo, comm, value, limited);
    }
    int32_t MF_DFEV1HL_Debit(int32_t a, uint8_t cid, uint32_t aid, uint8_t keyIndex, uint8_t fileNo, uint8_t comm,
                             int32_t value) override {
        return Call(&::MF_DFEV1HL_Debit, a, cid, aid, keyIndex, fileNo, comm, value);
    }
    // Reader model configuration pages, the continuous read and the reader-key page.
    int32_t SetDeviceAddress(int32_t a, uint8_t *na, int32_t m, const uint8_t *s) override {
        return Call(&::SetDeviceAddress, a, na, static_cast<uint8_t>(m), s);
    }
    int32_t SetFirmwareBaudrate(int32_t a, int32_t c) override { return Call(&::SetFirmwareBaudrate, a, c); }
    int32_t SetUserInfo(int32_t a, const uint8_t *i) override { return Call(&::SetUserInfo, a, i); }
    int32_t GetUserInfo(int32_t a, uint8_t *i) override { return Call(&::GetUserInfo, a, i); }
    int32_t SetWiegandStatus(int32_t a, int32_t s) override {
        return Call(&::SetWiegandStatus, a, static_cast<uint8_t>(s));
    }
    int32_t WiegandMode(int32_t a, const uint8_t *s) override { return Call(&::WiegandMode, a, s); }
    int32_t GetWiegandMode(int32_t a, uint8_t *m) override { return Call(&::GetWiegandMode, a, m); }
    int32_t LcdDisplay(int32_t a, int32_t p, int32_t n, const char *t) override {
        return Call(&::LcdDisplay, a, static_cast<uint8_t>(p), static_cast<uint8_t>(n), t);
    }
    int32_t LcdDisplayLogo(int32_t a, const uint8_t *l) override { return Call(&::LcdDisplayLogo, a, l); }
    int32_t ReaderC_EXT(int32_t a, int32_t v) override { return Call(&::ReaderC_EXT, a, static_cast<uint8_t>(v)); }
    int32_t SetExtPort(int32_t a, int32_t v) override { return Call(&::SetExtPort, a, static_cast<uint8_t>(v)); }
    int32_t GetPort(int32_t a, uint8_t *v) override { return Call(&::GetPort, a, v); }
    int32_t Read_FormatData(int32_t a, const uint8_t *p, uint8_t *d) override {
        return Call(&::Read_FormatData, a, p[0], p[1], p[2], p[3], p[4], d, int32_t{0});
    }
    int32_t MF_StoreKeyToEE(int32_t a, int32_t t, int32_t s, const uint8_t *k) override {
        return Call(&::MF_StoreKeyToEE, a, static_cast<uint8_t>(t), static_cast<uint8_t>(s), k);
    }
    int32_t AutoRead_Run() override { return Call(&::AutoRead_Run); }
    int32_t AutoRead_Stop() override { return Call(&::AutoRead_Stop); }
    int32_t ReadOriginalData(int32_t t, int32_t n, uint8_t *d, int32_t *c) override {
        return Call(&::ReadOriginalData, static_cast<uint16_t>(t), n, d, c);
    }
    int32_t MF_HLRequest(int32_t a, int32_t m, int32_t *n, uint8_t *s) override {
        return Call(&::MF_HLRequest, a, static_cast<uint8_t>(m), n, s);
    }
    int32_t Generic_B(int32_t a, uint8_t *n, uint8_t *b) override { return Call(&::Generic_B, a, n, b); }
    int32_t CMD_ISO15693_Inventory(int32_t a, int32_t f, int32_t afi, int32_t ml, const uint8_t *m,
                                   uint8_t *d) override {
        return Call(&::CMD_ISO15693_Inventory, a, static_cast<uint8_t>(f), static_cast<uint8_t>(afi),
                    static_cast<uint8_t>(ml), m, d);
    }
    int32_t SetKiteReaderKey(int32_t a, const uint8_t *k) override { return Call(&::SetKiteReaderKey, a, k); }
    int32_t GetKiteReaderRandomNUM(int32_t a, uint8_t *r) override { return Call(&::GetKiteReaderRandomNUM, a, r); }
    int32_t AuthenticationKiteDESKey(int32_t a, const uint8_t *b, int32_t *r) override {
        return Call(&::AuthenticationKiteDESKey, a, b, r);
    }
    int32_t SetKiteReaderKey1(int32_t a, const uint8_t *k) override { return Call(&::SetKiteReaderKey1, a, k); }
    int32_t GetKiteDesKey(int32_t a, const uint8_t *b, uint8_t *r) override { return Call(&::GetKiteDesKey, a, b, r); }
    int32_t GetKiteAuthTimeCount(int32_t a, uint8_t *c) override { return Call(&::GetKiteAuthTimeCount, a, c); }
};

}  // namespace

ReaderApi &ReaderApi::Library() {
    static LibraryApi api;
    return api;
}

}  // namespace qxtool
