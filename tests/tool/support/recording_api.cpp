/*
 * Fills the function members of the ReaderApi base with lambdas that write each call into calls
 * and return the configured result. A generic recorder is installed for the whole export list
 * first, then selected members are replaced by versions that also hand out data or keep what they
 * were given.
 */
#include "recording_api.h"

#include <cstring>

namespace qxtest {

RecordingApi::RecordingApi() {
    // The order matters: run second, the generic recorders would overwrite the answers set by
    // AnswerWithData.
    RecordEveryCall();
    AnswerWithData();
}

// NOLINTNEXTLINE(readability-function-size): one line per export, from the list
void RecordingApi::RecordEveryCall() {
// #Export becomes the recorded name. Method is passed as an argument just so that Recorder can
// deduce its signature.
#define QX_WORKBENCH(Export, Method) Method = Recorder(#Export, Method);
#define QX_WORKBENCH_WEAK QX_WORKBENCH
#include "qxapi_exports.def"
#undef QX_WORKBENCH
#undef QX_WORKBENCH_WEAK
}

void RecordingApi::AnswerWithData() {
    GetVersionAPI = [this](char *v) {
        const int r = Record("GetVersionAPI");
        // Data is written on result 0 alone; with results["GetVersionAPI"] set to 1 the caller's
        // buffer stays untouched.
        if (r == 0)
            std::strcpy(v, version.toLatin1().constData());
        return r;
    };
    GetVersionNum = [this](int32_t a, char *v) {
        const int r = Record("GetVersionNum", {QString::number(a)});
        if (r == 0)
            std::strcpy(v, firmware.constData());
        return r;
    };
    GetSerialNum = [this](int32_t a, int32_t *readerAddress, uint8_t *s) {
        const int r = Record("GetSerialNum", {QString::number(a)});
        if (r == 0) {
            std::memcpy(s, serial.constData(), static_cast<size_t>(serial.size()));
            *readerAddress = 18;
        }
        return r;
    };
    GetKey = [this](int32_t a, uint8_t *k) {
        const int r = Record("GetKey", {QString::number(a)});
        if (r == 0)
            std::memcpy(k, keys.constData(), static_cast<size_t>(keys.size()));
        return r;
    };
    SearchUSBReadersCallBack = [this](qxtool::UsbReaderFoundRoutine r) {
        usbRoutine = r;
        return Record("SearchUSBReadersCallBack", {r ? "routine" : "null"});
    };
    SearchAndOpenUSBPorts = [this] {
        // Calls back before returning, as a search would: with usbReaders {0, 2} the routine runs
        // twice and the result is 2.
        for (int i : usbReaders)
            if (usbRoutine)
                usbRoutine(i);
        Record("SearchAndOpenUSBPorts");
        return static_cast<int32_t>(usbReaders.size());
    };
    SetOnAutoRead = [this](qxtool::AutoReadRoutine r) {
        autoRead = r;
        return Record("SetOnAutoRead", {r ? "routine" : "null"});
    };
    CreateCommPort = [this](int32_t n, const uint8_t *ports, int32_t b) {
        // Copies the list, since the pointer belongs to the caller. Ports 1 and 2 are recorded as
        // "0102".
        lastPorts = QByteArray(reinterpret_cast<const char *>(ports), n);
        return Record("CreateCommPort",
                      {QString::number(n), QString::fromLatin1(lastPorts.toHex()), QString::number(b)});
    };
    ActiveBuzzer = [this](int32_t a, uint8_t m, const uint8_t *p) {
        QStringList args{QString::number(a), QString::number(m)};
        for (int i = 0; i < 5; ++i)
            args << QString::number(p[i]);
        return Record("ActiveBuzzer", args);
    };
    ReadOriginalData = [this](uint16_t t, int32_t n, uint8_t *, int32_t *count) {
        *count = 0;
        return Record("ReadOriginalData", {QString::number(t), QString::number(n)});
    };
}

}  // namespace qxtest
