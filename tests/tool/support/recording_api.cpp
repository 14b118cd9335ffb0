#include "recording_api.h"

#include <cstring>

namespace qxtest {

int32_t RecordingApi::GetVersionAPI(char *v) {
    const int r = Record("GetVersionAPI");
    if (r == 0)
        std::strcpy(v, version.toLatin1().constData());
    return r;
}

int32_t RecordingApi::GetSerialNum(int32_t a, int32_t *ra, uint8_t *s) {
    const int r = Record("GetSerialNum", {QString::number(a)});
    if (r == 0) {
        std::memcpy(s, serial.constData(), static_cast<size_t>(serial.size()));
        *ra = 18;
    }
    return r;
}

int32_t RecordingApi::GetVersionNum(int32_t a, char *v) {
    const int r = Record("GetVersionNum", {QString::number(a)});
    if (r == 0)
        std::strcpy(v, firmware.constData());
    return r;
}

int32_t RecordingApi::ActiveBuzzer(int32_t a, int32_t m, const uint8_t *p) {
    QStringList args{QString::number(a), QString::number(m)};
    for (int i = 0; i < 5; ++i)
        args << QString::number(p[i]);
    return Record("ActiveBuzzer", args);
}

int32_t RecordingApi::GetKey(int32_t a, uint8_t *k) {
    const int r = Record("GetKey", {QString::number(a)});
    if (r == 0)
        std::memcpy(k, keys.constData(), static_cast<size_t>(keys.size()));
    return r;
}

}  // namespace qxtest
