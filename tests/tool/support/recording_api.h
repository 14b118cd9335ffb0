// A ReaderApi double that records every call as text ("OpenComm(COM1,115200)")
// and answers with configurable results. For what the tool passes where the
// library itself would not show it.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "reader_api.h"

namespace qxtest {

class RecordingApi : public qxtool::ReaderApi {
public:
    QStringList calls;
    QMap<QString, int> results;  // export name -> result (default 0)
    QString version = QStringLiteral("Ver3.79 for RS232, USB and UDP Interface");
    QList<int> usbReaders;  // indexes reported during SearchAndOpenUSBPorts
    QByteArray lastPorts;   // CreateCommPort's port list
    qxtool::UsbReaderFoundRoutine usbRoutine = nullptr;
    qxtool::AutoReadRoutine autoRead = nullptr;

    int Result(const QString &name) const { return results.value(name, 0); }
    QStringList CallsTo(const QString &name) const {
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith(name + "("))
                out << c;
        return out;
    }
    int32_t Record(const QString &name, const QStringList &args = {}) {
        calls << name + "(" + args.join(',') + ")";
        return Result(name);
    }

    int32_t GetVersionAPI(char *v) override;
    int32_t SetCommunicationType(int32_t t) override { return Record("QX_SetCommunicationType", {QString::number(t)}); }
    int32_t OpenComm(const char *p, int32_t b) override { return Record("OpenComm", {p, QString::number(b)}); }
    int32_t CloseComm() override { return Record("CloseComm"); }
    int32_t SetRS232BytesTimeOut(int32_t v) override { return Record("SetRS232BytesTimeOut", {QString::number(v)}); }
    int32_t UDPRun(int32_t p) override { return Record("QX_UDPRun", {QString::number(p)}); }
    int32_t UDPStop() override { return Record("QX_UDPStop"); }
    int32_t SetRemoteIPPort(const char *ip, int32_t p) override {
        return Record("QX_SetRemoteIPPort", {ip, QString::number(p)});
    }
    int32_t SearchUSBReadersCallBack(qxtool::UsbReaderFoundRoutine r) override {
        usbRoutine = r;
        return Record("SearchUSBReadersCallBack", {r ? "routine" : "null"});
    }
    int32_t SearchAndOpenUSBPorts() override {
        for (int i : usbReaders)
            if (usbRoutine)
                usbRoutine(i);
        Record("SearchAndOpenUSBPorts");
        return static_cast<int32_t>(usbReaders.size());
    }
    int32_t CloseUSBPorts() override { return Record("CloseUSBPorts"); }
    int32_t UsingUSBPort(int32_t i) override { return Record("UsingUSBPort", {QString::number(i)}); }
    int32_t CreateCommPort(int32_t n, uint8_t *ports, int32_t b) override {
        lastPorts = QByteArray(reinterpret_cast<const char *>(ports), n);
        return Record("CreateCommPort",
                      {QString::number(n), QString::fromLatin1(lastPorts.toHex()), QString::number(b)});
    }
    int32_t WriteCommandCode(int32_t, uint8_t *, int32_t *) override { return Record("WriteCommandCode"); }
    int32_t ReadCommandCode(int32_t, uint8_t *, int32_t *) override { return Record("ReadCommandCode"); }
    int32_t SetOnAutoRead(qxtool::AutoReadRoutine r) override {
        autoRead = r;
        return Record("SetOnAutoRead", {r ? "routine" : "null"});
    }
    int32_t GetSerialNum(int32_t a, int32_t *ra, uint8_t *s) override;
    int32_t SetSerialNum(int32_t a, const uint8_t *s) override {
        return Record("SetSerialNum", {QString::number(a), QString::fromLatin1(reinterpret_cast<const char *>(s), 8)});
    }
    int32_t GetVersionNum(int32_t a, char *v) override;
    int32_t SetLED(int32_t a, int32_t s) override { return Record("SetLED", {QString::number(a), QString::number(s)}); }
    int32_t ActiveLED(int32_t a, int32_t l, int32_t on, int32_t c) override {
        return Record("ActiveLED", {QString::number(a), QString::number(l), QString::number(on), QString::number(c)});
    }
    int32_t ActiveBuzzer(int32_t a, int32_t m, const uint8_t *p) override;
    int32_t ReaderReset(int32_t a) override { return Record("ReaderReset", {QString::number(a)}); }
    int32_t GetKey(int32_t a, uint8_t *k) override;
    int32_t RF_Field(int32_t a, int32_t v) override {
        return Record("RF_Field", {QString::number(a), QString::number(v)});
    }

    // MIFARE Plus, ISO 14443-4 link, Type B, ISO 15693 and my-d pages: recorded by name.
    int32_t MF_Plus_WritePerso(int32_t, uint8_t, uint16_t, const uint8_t *) override {
        return Record("MF_Plus_WritePerso");
    }
    int32_t MF_Plus_CommitPerso(int32_t, uint8_t) override { return Record("MF_Plus_CommitPerso"); }
    int32_t MF_Plus_SL1AESAuth(int32_t, const uint8_t *) override { return Record("MF_Plus_SL1AESAuth"); }
    int32_t MF_Plus_SL2AESAuth(int32_t, uint16_t, const uint8_t *, const uint8_t *, uint8_t *) override {
        return Record("MF_Plus_SL2AESAuth");
    }
    int32_t MF_Plus_FirstAuth(int32_t, uint8_t, uint16_t, const uint8_t *) override {
        return Record("MF_Plus_FirstAuth");
    }
    int32_t MF_Plus_FollowAuth(int32_t, uint8_t, uint8_t, uint16_t, const uint8_t *) override {
        return Record("MF_Plus_FollowAuth");
    }
    int32_t MF_Plus_SL3ResetAuth(int32_t, uint8_t) override { return Record("MF_Plus_SL3ResetAuth"); }
    int32_t MF_Plus_SL3Read(int32_t, uint8_t, uint8_t, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t *,
                            uint8_t *) override {
        return Record("MF_Plus_SL3Read");
    }
    int32_t MF_Plus_SL3Write(int32_t, uint8_t, uint8_t, uint16_t, uint8_t, uint8_t, const uint8_t *) override {
        return Record("MF_Plus_SL3Write");
    }
    int32_t MF_Plus_SL3Value(int32_t, uint8_t, uint8_t, uint16_t, uint8_t, int32_t *) override {
        return Record("MF_Plus_SL3Value");
    }
    int32_t MF_Plus_AutoReadSetting(int32_t, const uint8_t *) override { return Record("MF_Plus_AutoReadSetting"); }
    int32_t MF_Plus_GetAutoReadSetting(int32_t, uint8_t *) override { return Record("MF_Plus_GetAutoReadSetting"); }
    int32_t RATS(int32_t, int32_t, uint8_t, uint8_t *, int32_t *) override { return Record("RATS"); }
    int32_t DESELECT(int32_t, int32_t) override { return Record("DESELECT"); }
    int32_t RequestType_B(int32_t, uint8_t, uint8_t, uint8_t *, int32_t *) override { return Record("RequestType_B"); }
    int32_t AntiType_B(int32_t, uint8_t *, uint8_t *) override { return Record("AntiType_B"); }
    int32_t SelectType_B(int32_t, const uint8_t *, uint8_t, uint8_t, uint8_t, uint8_t) override {
        return Record("SelectType_B");
    }
    int32_t Halt_B(int32_t, const uint8_t *) override { return Record("Halt_B"); }
    int32_t SetTypeB(int32_t) override { return Record("SetTypeB"); }
    int32_t Request_AB(int32_t, int32_t *, uint8_t *) override { return Record("Request_AB"); }
    int32_t Generic_BEx(int32_t, uint8_t, uint8_t, uint8_t *, uint8_t *) override { return Record("Generic_BEx"); }
    int32_t ISO15693_Inventory16(int32_t, uint8_t, uint8_t, int32_t *, uint8_t *) override {
        return Record("ISO15693_Inventory16");
    }
    int32_t ISO15693_StayQuiet(int32_t, uint8_t, const uint8_t *) override { return Record("ISO15693_StayQuiet"); }
    int32_t ISO15693_Select(int32_t, uint8_t, const uint8_t *) override { return Record("ISO15693_Select"); }
    int32_t ISO15693_ResetToReady(int32_t, uint8_t, const uint8_t *) override {
        return Record("ISO15693_ResetToReady");
    }
    int32_t ISO15693_Read(int32_t, uint8_t, uint8_t, uint8_t, const uint8_t *, uint8_t *) override {
        return Record("ISO15693_Read");
    }
    int32_t ISO15693_Write(int32_t, uint8_t, uint8_t, uint8_t, const uint8_t *, const uint8_t *) override {
        return Record("ISO15693_Write");
    }
    int32_t ISO15693_LockBlock(int32_t, uint8_t, uint8_t, const uint8_t *) override {
        return Record("ISO15693_LockBlock");
    }
    int32_t ISO15693_WriteAFI(int32_t, uint8_t, uint8_t, const uint8_t *) override {
        return Record("ISO15693_WriteAFI");
    }
    int32_t ISO15693_LockAFI(int32_t, uint8_t, const uint8_t *) override { return Record("ISO15693_LockAFI"); }
    int32_t ISO15693_WriteDSFID(int32_t, uint8_t, uint8_t, const uint8_t *) override {
        return Record("ISO15693_WriteDSFID");
    }
    int32_t ISO15693_LockDSFID(int32_t, uint8_t, const uint8_t *) override { return Record("ISO15693_LockDSFID"); }
    int32_t ISO15693_SystemInformation(int32_t, uint8_t, const uint8_t *, uint8_t *) override {
        return Record("ISO15693_SystemInformation");
    }
    int32_t ISO15693_BlockSecurity(int32_t, uint8_t, uint8_t, uint8_t, const uint8_t *, uint8_t *) override {
        return Record("ISO15693_BlockSecurity");
    }
    int32_t Myd_Read(int32_t, uint8_t, uint8_t, const uint8_t *, uint8_t *) override { return Record("Myd_Read"); }
    int32_t Myd_Write(int32_t, uint8_t, uint8_t, const uint8_t *, uint8_t *) override { return Record("Myd_Write"); }
    // Reader model pages: recorded, nothing filled in.
    int32_t SetDeviceAddress(int32_t a, uint8_t *, int32_t m, const uint8_t *) override {
        return Record("SetDeviceAddress", {QString::number(a), QString::number(m)});
    }
    int32_t SetFirmwareBaudrate(int32_t a, int32_t c) override {
        return Record("SetFirmwareBaudrate", {QString::number(a), QString::number(c)});
    }
    int32_t SetUserInfo(int32_t a, const uint8_t *) override { return Record("SetUserInfo", {QString::number(a)}); }
    int32_t GetUserInfo(int32_t a, uint8_t *) override { return Record("GetUserInfo", {QString::number(a)}); }
    int32_t SetWiegandStatus(int32_t a, int32_t s) override {
        return Record("SetWiegandStatus", {QString::number(a), QString::number(s)});
    }
    int32_t WiegandMode(int32_t a, const uint8_t *) override { return Record("WiegandMode", {QString::number(a)}); }
    int32_t GetWiegandMode(int32_t a, uint8_t *) override { return Record("GetWiegandMode", {QString::number(a)}); }
    int32_t LcdDisplay(int32_t a, int32_t p, int32_t n, const char *) override {
        return Record("LcdDisplay", {QString::number(a), QString::number(p), QString::number(n)});
    }
    int32_t LcdDisplayLogo(int32_t a, const uint8_t *) override {
        return Record("LcdDisplayLogo", {QString::number(a)});
    }
    int32_t ReaderC_EXT(int32_t a, int32_t v) override {
        return Record("ReaderC_EXT", {QString::number(a), QString::number(v)});
    }
    int32_t SetExtPort(int32_t a, int32_t v) override {
        return Record("SetExtPort", {QString::number(a), QString::number(v)});
    }
    int32_t GetPort(int32_t a, uint8_t *) override { return Record("GetPort", {QString::number(a)}); }
    int32_t Read_FormatData(int32_t a, const uint8_t *, uint8_t *) override {
        return Record("Read_FormatData", {QString::number(a)});
    }
    int32_t MF_StoreKeyToEE(int32_t a, int32_t t, int32_t s, const uint8_t *) override {
        return Record("MF_StoreKeyToEE", {QString::number(a), QString::number(t), QString::number(s)});
    }
    int32_t AutoRead_Run() override { return Record("AutoRead_Run"); }
    int32_t AutoRead_Stop() override { return Record("AutoRead_Stop"); }
    int32_t ReadOriginalData(int32_t t, int32_t n, uint8_t *, int32_t *c) override {
        *c = 0;
        return Record("ReadOriginalData", {QString::number(t), QString::number(n)});
    }
    int32_t MF_HLRequest(int32_t a, int32_t m, int32_t *, uint8_t *) override {
        return Record("MF_HLRequest", {QString::number(a), QString::number(m)});
    }
    int32_t Generic_B(int32_t a, uint8_t *, uint8_t *) override { return Record("Generic_B", {QString::number(a)}); }
    int32_t CMD_ISO15693_Inventory(int32_t a, int32_t f, int32_t, int32_t, const uint8_t *, uint8_t *) override {
        return Record("CMD_ISO15693_Inventory", {QString::number(a), QString::number(f)});
    }
    int32_t SetKiteReaderKey(int32_t a, const uint8_t *) override {
        return Record("SetKiteReaderKey", {QString::number(a)});
    }
    int32_t GetKiteReaderRandomNUM(int32_t a, uint8_t *) override {
        return Record("GetKiteReaderRandomNUM", {QString::number(a)});
    }
    int32_t AuthenticationKiteDESKey(int32_t a, const uint8_t *, int32_t *) override {
        return Record("AuthenticationKiteDESKey", {QString::number(a)});
    }
    int32_t SetKiteReaderKey1(int32_t a, const uint8_t *) override {
        return Record("SetKiteReaderKey1", {QString::number(a)});
    }
    int32_t GetKiteDesKey(int32_t a, const uint8_t *, uint8_t *) override {
        return Record("GetKiteDesKey", {QString::number(a)});
    }
    int32_t GetKiteAuthTimeCount(int32_t a, uint8_t *) override {
        return Record("GetKiteAuthTimeCount", {QString::number(a)});
    }
    // MIFARE Classic: recorded, outputs left as they are.
    int32_t MF_Request(int32_t a, uint8_t m, uint8_t *) override { return Record("MF_Request", {N(a), N(m)}); }
    int32_t MF_Anticoll(int32_t a, uint8_t *, uint8_t *) override { return Record("MF_Anticoll", {N(a)}); }
    int32_t MF_Select(int32_t a, const uint8_t *s) override { return Record("MF_Select", {N(a), Hex(s, 4)}); }
    int32_t MF_Halt(int32_t a, uint8_t v) override { return Record("MF_Halt", {N(a), N(v)}); }
    int32_t MF_LoadKey(int32_t a, const uint8_t *k) override { return Record("MF_LoadKey", {N(a), Hex(k, 6)}); }
    int32_t MF_StoreKeyToEE(int32_t a, uint8_t t, uint8_t s, const uint8_t *k) override {
        return Record("MF_StoreKeyToEE", {N(a), N(t), N(s), Hex(k, 6)});
    }
    int32_t MF_LoadKeyFromEE(int32_t a, uint8_t t, uint8_t s) override {
        return Record("MF_LoadKeyFromEE", {N(a), N(t), N(s)});
    }
    int32_t MF_Auth(int32_t a, uint8_t t, const uint8_t *s, uint8_t b) override {
        return Record("MF_Auth", {N(a), N(t), Hex(s, 4), N(b)});
    }
    int32_t MF_Read(int32_t a, uint8_t b, uint8_t n, uint8_t *) override {
        return Record("MF_Read", {N(a), N(b), N(n)});
    }
    int32_t MF_Write(int32_t a, uint8_t b, uint8_t n, const uint8_t *d) override {
        return Record("MF_Write", {N(a), N(b), N(n), Hex(d, 16 * n)});
    }
    int32_t MF_InitValue(int32_t a, uint8_t b, int32_t v) override {
        return Record("MF_InitValue", {N(a), N(b), N(v)});
    }
    int32_t MF_ReadValue(int32_t a, uint8_t b, int32_t *) override { return Record("MF_ReadValue", {N(a), N(b)}); }
    int32_t MF_Increment(int32_t a, uint8_t b, int32_t v) override {
        return Record("MF_Increment", {N(a), N(b), N(v)});
    }
    int32_t MF_Decrement(int32_t a, uint8_t b, int32_t v) override {
        return Record("MF_Decrement", {N(a), N(b), N(v)});
    }
    int32_t MF_Restore(int32_t a, uint8_t b) override { return Record("MF_Restore", {N(a), N(b)}); }
    int32_t MF_Transfer(int32_t a, uint8_t b) override { return Record("MF_Transfer", {N(a), N(b)}); }
    int32_t MF_HLRead(int32_t a, uint8_t m, uint8_t b, uint8_t n, uint8_t *s, uint8_t *) override {
        return Record("MF_HLRead", {N(a), N(m), N(b), N(n), Hex(s, 4)});
    }
    int32_t MF_HLWrite(int32_t a, uint8_t m, uint8_t b, uint8_t n, uint8_t *s, const uint8_t *d) override {
        return Record("MF_HLWrite", {N(a), N(m), N(b), N(n), Hex(s, 4), Hex(d, 16 * n)});
    }
    int32_t MF_HLInitVal(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t v) override {
        return Record("MF_HLInitVal", {N(a), N(m), N(sec), Hex(s, 4), N(v)});
    }
    int32_t MF_HLInc(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t *v) override {
        return Record("MF_HLInc", {N(a), N(m), N(sec), Hex(s, 4), N(*v)});
    }
    int32_t MF_HLDec(int32_t a, uint8_t m, uint8_t sec, uint8_t *s, int32_t *v) override {
        return Record("MF_HLDec", {N(a), N(m), N(sec), Hex(s, 4), N(*v)});
    }
    static QString N(int v) { return QString::number(v); }
    static QString Hex(const uint8_t *p, int n) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(p), n).toHex().toUpper());
    }

    QByteArray serial = "12345678";
    QByteArray firmware = "QX-FW 2.10";
    QByteArray keys = "12#";

    // Ultralight, ISO 14443A, SHC1102, NFC (PN532, SAM) and debug pages.
    int32_t MF_UL_AnticollL1(int32_t a, uint8_t *, uint8_t *) override {
        return Record("MF_UL_AnticollL1", {QString::number(a)});
    }
    int32_t MF_UL_AnticollL2(int32_t a, uint8_t *, uint8_t *) override {
        return Record("MF_UL_AnticollL2", {QString::number(a)});
    }
    int32_t MF_UL_SelectL1(int32_t a, const uint8_t *, uint8_t) override {
        return Record("MF_UL_SelectL1", {QString::number(a)});
    }
    int32_t MF_UL_SelectL2(int32_t a, const uint8_t *, uint8_t) override {
        return Record("MF_UL_SelectL2", {QString::number(a)});
    }
    int32_t MF_UL_Read(int32_t a, uint8_t, uint8_t *) override { return Record("MF_UL_Read", {QString::number(a)}); }
    int32_t MF_UL_Write(int32_t a, int32_t, const uint8_t *) override {
        return Record("MF_UL_Write", {QString::number(a)});
    }
    int32_t MF_Anticoll3(int32_t a, uint8_t *, uint8_t *) override {
        return Record("MF_Anticoll3", {QString::number(a)});
    }
    int32_t MF_Select2(int32_t a, const uint8_t *) override { return Record("MF_Select2", {QString::number(a)}); }
    int32_t MF_Select3(int32_t a, const uint8_t *) override { return Record("MF_Select3", {QString::number(a)}); }
    int32_t MF_HLRequest(int32_t a, uint8_t, int32_t *, uint8_t *) override {
        return Record("MF_HLRequest", {QString::number(a)});
    }
    int32_t SLE_Generic(int32_t a, uint8_t, uint8_t *, uint8_t *) override {
        return Record("SLE_Generic", {QString::number(a)});
    }
    int32_t SLE_GenericEx(int32_t a, uint8_t, uint8_t, uint8_t *, uint8_t *) override {
        return Record("SLE_GenericEx", {QString::number(a)});
    }
    int32_t SHC1102_Auth(int32_t a, const uint8_t *) override { return Record("SHC1102_Auth", {QString::number(a)}); }
    int32_t SHC1102_Read(int32_t a, uint8_t, uint8_t *) override {
        return Record("SHC1102_Read", {QString::number(a)});
    }
    int32_t SHC1102_Write(int32_t a, uint8_t, const uint8_t *) override {
        return Record("SHC1102_Write", {QString::number(a)});
    }
    int32_t SHC1102_Halt(int32_t a) override { return Record("SHC1102_Halt", {QString::number(a)}); }
    int32_t SLE_Generic_PN532(int32_t a, uint8_t *, uint8_t *) override {
        return Record("SLE_Generic_PN532", {QString::number(a)});
    }
    int32_t SLE_Generic_SAM(int32_t a, uint8_t *, uint8_t *) override {
        return Record("SLE_Generic_SAM", {QString::number(a)});
    }
    int32_t PN_ExchangeData(int32_t a, uint8_t, uint8_t, uint8_t, uint8_t *, uint8_t *, uint8_t *) override {
        return Record("PN_ExchangeData", {QString::number(a)});
    }
    int32_t PN_InListPassiveTarget(int32_t a, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t *, uint8_t *, uint8_t *,
                                   uint8_t *) override {
        return Record("PN_InListPassiveTarget", {QString::number(a)});
    }
    int32_t PN_SelectTarget(int32_t a, uint8_t) override { return Record("PN_SelectTarget", {QString::number(a)}); }
    int32_t PN532_SAMConfiguration(int32_t a, uint8_t, uint8_t, uint8_t) override {
        return Record("PN532_SAMConfiguration", {QString::number(a)});
    }
    int32_t PN532_RFConfiguration(int32_t a, uint8_t, const uint8_t *) override {
        return Record("PN532_RFConfiguration", {QString::number(a)});
    }
    int32_t PN532_SetParameters(int32_t a, uint8_t) override {
        return Record("PN532_SetParameters", {QString::number(a)});
    }
    int32_t GenericCMD(int32_t a, uint8_t, uint8_t *, int32_t *) override {
        return Record("GenericCMD", {QString::number(a)});
    }
    int32_t ReadChar(uint8_t *) override { return Record("ReadChar", {}); }
    int32_t ReadWriteXdata(int32_t a, uint8_t, int32_t, uint8_t *) override {
        return Record("ReadWriteXdata", {QString::number(a)});
    }
    int32_t CMD_ReadRC500E2(int32_t a, uint16_t, uint8_t, uint8_t *) override {
        return Record("CMD_ReadRC500E2", {QString::number(a)});
    }
    int32_t CMD_WriteRC500E2(int32_t a, uint16_t, uint8_t, uint8_t) override {
        return Record("CMD_WriteRC500E2", {QString::number(a)});
    }
};

}  // namespace qxtest
