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
// MIFARE Plus, ISO 14443-4 link, Type B, ISO 15693 and my-d pages.
#pragma weak MF_Plus_WritePerso
#pragma weak MF_Plus_CommitPerso
#pragma weak MF_Plus_SL1AESAuth
#pragma weak MF_Plus_SL2AESAuth
#pragma weak MF_Plus_FirstAuth
#pragma weak MF_Plus_FollowAuth
#pragma weak MF_Plus_SL3ResetAuth
#pragma weak MF_Plus_SL3Read
#pragma weak MF_Plus_SL3Write
#pragma weak MF_Plus_SL3Value
#pragma weak MF_Plus_AutoReadSetting
#pragma weak MF_Plus_GetAutoReadSetting
#pragma weak RATS
#pragma weak DESELECT
#pragma weak RequestType_B
#pragma weak AntiType_B
#pragma weak SelectType_B
#pragma weak Halt_B
#pragma weak SetTypeB
#pragma weak Request_AB
#pragma weak Generic_BEx
#pragma weak CMD_ISO15693_Inventory16
#pragma weak CMD_ISO15693_Stay_Quiet
#pragma weak CMD_ISO15693_Select
#pragma weak CMD_ISO15693_Reset_To_Ready
#pragma weak CMD_ISO15693_Read
#pragma weak CMD_ISO15693_Write
#pragma weak CMD_ISO15693_Lock_Block
#pragma weak CMD_ISO15693_Write_AFI
#pragma weak CMD_ISO15693_Lock_AFI
#pragma weak CMD_ISO15693_Write_DSFID
#pragma weak CMD_ISO15693_Lock_DSFID
#pragma weak CMD_ISO15693_GET_System_Information
#pragma weak CMD_ISO15693_GetMultipleBlockSecurity
#pragma weak CMD_Myd_read
#pragma weak CMD_Myd_write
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
// MIFARE Classic.
#pragma weak MF_Request
#pragma weak MF_Anticoll
#pragma weak MF_Select
#pragma weak MF_Halt
#pragma weak MF_LoadKey
#pragma weak MF_LoadKeyFromEE
#pragma weak MF_Auth
#pragma weak MF_Read
#pragma weak MF_Write
#pragma weak MF_InitValue
#pragma weak MF_ReadValue
#pragma weak MF_Increment
#pragma weak MF_Decrement
#pragma weak MF_Restore
#pragma weak MF_Transfer
#pragma weak MF_HLRead
#pragma weak MF_HLWrite
#pragma weak MF_HLInitVal
#pragma weak MF_HLInc
#pragma weak MF_HLDec

// DESFire EV1 page.
#pragma weak MF_Anticoll2
#pragma weak PPS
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

    // MIFARE Plus, ISO 14443-4 link, Type B, ISO 15693 and my-d pages.
    int32_t MF_Plus_WritePerso(int32_t a, uint8_t c, uint16_t b, const uint8_t *d) override {
        return Call(&::MF_Plus_WritePerso, a, c, b, d);
    }
    int32_t MF_Plus_CommitPerso(int32_t a, uint8_t c) override { return Call(&::MF_Plus_CommitPerso, a, c); }
    int32_t MF_Plus_SL1AESAuth(int32_t a, const uint8_t *k) override { return Call(&::MF_Plus_SL1AESAuth, a, k); }
    int32_t MF_Plus_SL2AESAuth(int32_t a, uint16_t b, const uint8_t *k, const uint8_t *m, uint8_t *o) override {
        return Call(&::MF_Plus_SL2AESAuth, a, b, k, m, o);
    }
    int32_t MF_Plus_FirstAuth(int32_t a, uint8_t c, uint16_t b, const uint8_t *k) override {
        return Call(&::MF_Plus_FirstAuth, a, c, b, k);
    }
    int32_t MF_Plus_FollowAuth(int32_t a, uint8_t c, uint8_t t, uint16_t b, const uint8_t *k) override {
        return Call(&::MF_Plus_FollowAuth, a, c, t, b, k);
    }
    int32_t MF_Plus_SL3ResetAuth(int32_t a, uint8_t c) override { return Call(&::MF_Plus_SL3ResetAuth, a, c); }
    int32_t MF_Plus_SL3Read(int32_t a, uint8_t c, uint8_t t, uint16_t b, uint8_t n, uint8_t mc, uint8_t p, uint8_t mr,
                            uint8_t *d, uint8_t *cnt) override {
        return Call(&::MF_Plus_SL3Read, a, c, t, b, n, mc, p, mr, d, cnt);
    }
    int32_t MF_Plus_SL3Write(int32_t a, uint8_t c, uint8_t t, uint16_t b, uint8_t p, uint8_t mr,
                             const uint8_t *d) override {
        return Call(&::MF_Plus_SL3Write, a, c, t, b, p, mr, d);
    }
    int32_t MF_Plus_SL3Value(int32_t a, uint8_t c, uint8_t op, uint16_t b, uint8_t mr, int32_t *v) override {
        return Call(&::MF_Plus_SL3Value, a, c, op, b, mr, v);
    }
    int32_t MF_Plus_AutoReadSetting(int32_t a, const uint8_t *s) override {
        return Call(&::MF_Plus_AutoReadSetting, a, s);
    }
    int32_t MF_Plus_GetAutoReadSetting(int32_t a, uint8_t *s) override {
        return Call(&::MF_Plus_GetAutoReadSetting, a, s);
    }
    int32_t RATS(int32_t a, int32_t c, uint8_t f, uint8_t *ats, int32_t *n) override {
        return Call(&::RATS, a, c, f, ats, n);
    }
    int32_t DESELECT(int32_t a, int32_t c) override { return Call(&::DESELECT, a, c); }
    int32_t RequestType_B(int32_t a, uint8_t p1, uint8_t p2, uint8_t *q, int32_t *n) override {
        return Call(&::RequestType_B, a, p1, p2, q, n);
    }
    int32_t AntiType_B(int32_t a, uint8_t *f, uint8_t *r) override { return Call(&::AntiType_B, a, f, r); }
    int32_t SelectType_B(int32_t a, const uint8_t *u, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4) override {
        return Call(&::SelectType_B, a, u, p1, p2, p3, p4);
    }
    int32_t Halt_B(int32_t a, const uint8_t *u) override { return Call(&::Halt_B, a, u); }
    int32_t SetTypeB(int32_t a) override { return Call(&::SetTypeB, a); }
    int32_t Request_AB(int32_t a, int32_t *t, uint8_t *d) override { return Call(&::Request_AB, a, t, d); }
    int32_t Generic_BEx(int32_t a, uint8_t m, uint8_t t, uint8_t *n, uint8_t *b) override {
        return Call(&::Generic_BEx, a, m, t, n, b);
    }
    int32_t ISO15693_Inventory16(int32_t a, uint8_t f, uint8_t afi, int32_t *n, uint8_t *u) override {
        return Call(&::CMD_ISO15693_Inventory16, a, f, afi, n, u);
    }
    int32_t ISO15693_StayQuiet(int32_t a, uint8_t f, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Stay_Quiet, a, f, u);
    }
    int32_t ISO15693_Select(int32_t a, uint8_t f, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Select, a, f, u);
    }
    int32_t ISO15693_ResetToReady(int32_t a, uint8_t f, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Reset_To_Ready, a, f, u);
    }
    int32_t ISO15693_Read(int32_t a, uint8_t f, uint8_t b, uint8_t n, const uint8_t *u, uint8_t *d) override {
        return Call(&::CMD_ISO15693_Read, a, f, b, n, u, d);
    }
    int32_t ISO15693_Write(int32_t a, uint8_t f, uint8_t b, uint8_t n, const uint8_t *u, const uint8_t *d) override {
        return Call(&::CMD_ISO15693_Write, a, f, b, n, u, d);
    }
    int32_t ISO15693_LockBlock(int32_t a, uint8_t f, uint8_t b, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Lock_Block, a, f, b, u);
    }
    int32_t ISO15693_WriteAFI(int32_t a, uint8_t f, uint8_t v, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Write_AFI, a, f, v, u);
    }
    int32_t ISO15693_LockAFI(int32_t a, uint8_t f, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Lock_AFI, a, f, u);
    }
    int32_t ISO15693_WriteDSFID(int32_t a, uint8_t f, uint8_t v, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Write_DSFID, a, f, v, u);
    }
    int32_t ISO15693_LockDSFID(int32_t a, uint8_t f, const uint8_t *u) override {
        return Call(&::CMD_ISO15693_Lock_DSFID, a, f, u);
    }
    int32_t ISO15693_SystemInformation(int32_t a, uint8_t f, const uint8_t *u, uint8_t *d) override {
        return Call(&::CMD_ISO15693_GET_System_Information, a, f, u, d);
    }
    int32_t ISO15693_BlockSecurity(int32_t a, uint8_t f, uint8_t b, uint8_t n, const uint8_t *u, uint8_t *d) override {
        return Call(&::CMD_ISO15693_GetMultipleBlockSecurity, a, f, b, n, u, d);
    }
    int32_t Myd_Read(int32_t a, uint8_t f, uint8_t p, const uint8_t *u, uint8_t *d) override {
        return Call(&::CMD_Myd_read, a, f, p, u, d);
    }
    int32_t Myd_Write(int32_t a, uint8_t f, uint8_t p, const uint8_t *u, uint8_t *d) override {
        return Call(&::CMD_Myd_write, a, f, p, u, d);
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
    int32_t AutoRead_Run() override { return Call(&::AutoRead_Run); }
    int32_t AutoRead_Stop() override { return Call(&::AutoRead_Stop); }
    int32_t ReadOriginalData(int32_t t, int32_t n, uint8_t *d, int32_t *c) override {
        return Call(&::ReadOriginalData, static_cast<uint16_t>(t), n, d, c);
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
    // MIFARE Classic.
    int32_t MF_Request(int32_t a, uint8_t m, uint8_t *q) override { return Call(&::MF_Request, a, m, q); }
    int32_t MF_Anticoll(int32_t a, uint8_t *s, uint8_t *x) override { return Call(&::MF_Anticoll, a, s, x); }
    int32_t MF_Select(int32_t a, const uint8_t *s) override { return Call(&::MF_Select, a, s); }
    int32_t MF_Halt(int32_t a, uint8_t v) override { return Call(&::MF_Halt, a, v); }
    int32_t MF_LoadKey(int32_t a, const uint8_t *k) override { return Call(&::MF_LoadKey, a, k); }
    int32_t MF_StoreKeyToEE(int32_t a, uint8_t t, uint8_t s, const uint8_t *k) override {
        return Call(&::MF_StoreKeyToEE, a, t, s, k);
    }
    int32_t MF_LoadKeyFromEE(int32_t a, uint8_t t, uint8_t s) override { return Call(&::MF_LoadKeyFromEE, a, t, s); }
    int32_t MF_Auth(int32_t a, uint8_t t, const uint8_t *s, uint8_t b) override { return Call(&::MF_Auth, a, t, s, b); }
    int32_t MF_Read(int32_t a, uint8_t b, uint8_t n, uint8_t *d) override { return Call(&::MF_Read, a, b, n, d); }
    int32_t MF_Write(int32_t a, uint8_t b, uint8_t n, const uint8_t *d) override {
        return Call(&::MF_Write, a, b, n, d);
    }
    int32_t MF_InitValue(int32_t a, uint8_t b, int32_t v) override { return Call(&::MF_InitValue, a, b, v); }
    int32_t MF_ReadValue(int32_t a, uint8_t b, int32_t *v) override { return Call(&::MF_ReadValue, a, b, v); }
    int32_t MF_Increment(int32_t a, uint8_t b, int32_t v) override { return Call(&::MF_Increment, a, b, v); }
    int32_t MF_Decrement(int32_t a, uint8_t b, int32_t v) override { return Call(&::MF_Decrement, a, b, v); }
    int32_t MF_Restore(int32_t a, uint8_t b) override { return Call(&::MF_Restore, a, b); }
    int32_t MF_Transfer(int32_t a, uint8_t b) override { return Call(&::MF_Transfer, a, b); }
    int32_t MF_HLRead(int32_t a, uint8_t m, uint8_t b, uint8_t n, uint8_t *s, uint8_t *d) override {
        return Call(&::MF_HLRead, a, m, b, n, s, d);
    }
    int32_t MF_HLWrite(int32_t a, uint8_t m, uint8_t b, uint8_t n, uint8_t *s, const uint8_t *d) override {
        return Call(&::MF_HLWrite, a, m, b, n, s, d);
    }
    int32_t MF_HLInitVal(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t v) override {
        return Call(&::MF_HLInitVal, a, m, sec, s, v);
    }
    int32_t MF_HLInc(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t *v) override {
        return Call(&::MF_HLInc, a, m, sec, s, v);
    }
    int32_t MF_HLDec(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t *v) override {
        return Call(&::MF_HLDec, a, m, sec, s, v);
    }
    // Ultralight, ISO 14443A, SHC1102, NFC (PN532, SAM) and debug pages.
    int32_t MF_UL_AnticollL1(int32_t a, uint8_t *serial, uint8_t *check) override {
        return Call(&::MF_UL_AnticollL1, a, serial, check);
    }
    int32_t MF_UL_AnticollL2(int32_t a, uint8_t *serial, uint8_t *check) override {
        return Call(&::MF_UL_AnticollL2, a, serial, check);
    }
    int32_t MF_UL_SelectL1(int32_t a, const uint8_t *serial, uint8_t check) override {
        return Call(&::MF_UL_SelectL1, a, serial, check);
    }
    int32_t MF_UL_SelectL2(int32_t a, const uint8_t *serial, uint8_t check) override {
        return Call(&::MF_UL_SelectL2, a, serial, check);
    }
    int32_t MF_UL_Read(int32_t a, uint8_t page, uint8_t *data) override { return Call(&::MF_UL_Read, a, page, data); }
    int32_t MF_UL_Write(int32_t a, int32_t page, const uint8_t *data) override {
        return Call(&::MF_UL_Write, a, page, data);
    }
    int32_t MF_Anticoll3(int32_t a, uint8_t *serial, uint8_t *extra) override {
        return Call(&::MF_Anticoll3, a, serial, extra);
    }
    int32_t MF_Select2(int32_t a, const uint8_t *serial) override { return Call(&::MF_Select2, a, serial); }
    int32_t MF_Select3(int32_t a, const uint8_t *serial) override { return Call(&::MF_Select3, a, serial); }
    int32_t MF_HLRequest(int32_t a, uint8_t mode, int32_t *length, uint8_t *serial) override {
        return Call(&::MF_HLRequest, a, mode, length, serial);
    }
    int32_t SLE_Generic(int32_t a, uint8_t mode, uint8_t *length, uint8_t *buffer) override {
        return Call(&::SLE_Generic, a, mode, length, buffer);
    }
    int32_t SLE_GenericEx(int32_t a, uint8_t mode, uint8_t timeout, uint8_t *length, uint8_t *buffer) override {
        return Call(&::SLE_GenericEx, a, mode, timeout, length, buffer);
    }
    int32_t SHC1102_Auth(int32_t a, const uint8_t *key) override { return Call(&::SHC1102_Auth, a, key); }
    int32_t SHC1102_Read(int32_t a, uint8_t page, uint8_t *data) override {
        return Call(&::SHC1102_Read, a, page, data);
    }
    int32_t SHC1102_Write(int32_t a, uint8_t page, const uint8_t *data) override {
        return Call(&::SHC1102_Write, a, page, data);
    }
    int32_t SHC1102_Halt(int32_t a) override { return Call(&::SHC1102_Halt, a); }
    int32_t SLE_Generic_PN532(int32_t a, uint8_t *length, uint8_t *buffer) override {
        return Call(&::SLE_Generic_PN532, a, length, buffer);
    }
    int32_t SLE_Generic_SAM(int32_t a, uint8_t *length, uint8_t *buffer) override {
        return Call(&::SLE_Generic_SAM, a, length, buffer);
    }
    int32_t PN_ExchangeData(int32_t a, uint8_t mode, uint8_t baud, uint8_t timeout, uint8_t *id, uint8_t *data,
                            uint8_t *length) override {
        return Call(&::PN_ExchangeData, a, mode, baud, timeout, id, data, length);
    }
    int32_t PN_InListPassiveTarget(int32_t a, uint8_t cardMode, uint8_t maxTargets, uint8_t baud, uint8_t initLength,
                                   const uint8_t *initData, uint8_t *count, uint8_t *dataLength,
                                   uint8_t *data) override {
        return Call(&::PN_InListPassiveTarget, a, cardMode, maxTargets, baud, initLength, initData, count, dataLength,
                    data);
    }
    int32_t PN_SelectTarget(int32_t a, uint8_t target) override { return Call(&::PN_SelectTarget, a, target); }
    int32_t PN532_SAMConfiguration(int32_t a, uint8_t mode, uint8_t timeout, uint8_t irq) override {
        return Call(&::PN532_SAMConfiguration, a, mode, timeout, irq);
    }
    int32_t PN532_RFConfiguration(int32_t a, uint8_t item, const uint8_t *itemData) override {
        return Call(&::PN532_RFConfiguration, a, item, itemData);
    }
    int32_t PN532_SetParameters(int32_t a, uint8_t flags) override { return Call(&::PN532_SetParameters, a, flags); }
    int32_t GenericCMD(int32_t a, uint8_t wait, uint8_t *block, int32_t *length) override {
        return Call(&::GenericCMD, a, wait, block, length);
    }
    int32_t ReadChar(uint8_t *record) override { return Call(&::ReadChar, record); }
    int32_t ReadWriteXdata(int32_t a, uint8_t mode, int32_t memoryAddress, uint8_t *value) override {
        return Call(&::ReadWriteXdata, a, mode, memoryAddress, value);
    }
    int32_t CMD_ReadRC500E2(int32_t a, uint16_t address, uint8_t length, uint8_t *value) override {
        return Call(&::CMD_ReadRC500E2, a, address, length, value);
    }
    int32_t CMD_WriteRC500E2(int32_t a, uint16_t address, uint8_t length, uint8_t value) override {
        return Call(&::CMD_WriteRC500E2, a, address, length, value);
    }

    // DESFire EV1 page.
    int32_t MF_Anticoll2(int32_t a, uint8_t *serial, uint8_t *extra) override {
        return Call(&::MF_Anticoll2, a, serial, extra);
    }
    int32_t PPS(int32_t a, int32_t cid, uint8_t dsi, uint8_t dri) override { return Call(&::PPS, a, cid, dsi, dri); }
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
};

}  // namespace

ReaderApi &ReaderApi::Library() {
    static LibraryApi api;
    return api;
}

}  // namespace qxtool
