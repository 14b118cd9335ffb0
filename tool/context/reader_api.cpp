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
