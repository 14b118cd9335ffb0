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
};

}  // namespace

ReaderApi &ReaderApi::Library() {
    static LibraryApi api;
    return api;
}

}  // namespace qxtool
