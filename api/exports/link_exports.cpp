// Library management and link exports: version, link type, serial ports, UDP and USB.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "protocol/reader.h"
#include "qxapi.h"
#include "transport/communication.h"

namespace {

constexpr char kVersionText[] = "Ver3.79 for RS232, USB and UDP Interface";
static_assert(sizeof kVersionText == 41, "the version text is 40 characters");

// "COMn", "COMnn", or the device-namespace form "\\.\COMnn". The first three characters name nothing.
int ParsePortNumber(const char *name) {
    if (name == nullptr)
        return qx::kFailed;
    if (std::strncmp(name, "\\\\.\\", 4) == 0)
        name += 4;
    const size_t len = std::strlen(name);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (len != 4 && len != 5)
        return qx::kFailed;
    if (!digit(name[3]) || (len == 5 && !digit(name[4])))
        return qx::kFailed;
    int port = name[3] - '0';
    if (len == 5)
        port = port * 10 + (name[4] - '0');
    return port;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL GetVersionAPI(char *version) {
    if (version == nullptr)
        return qx::kFailed;
    std::memcpy(version, kVersionText, sizeof kVersionText);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL SetRS232BytesTimeOut(uint8_t value) {
    qx::Reader &reader = qx::CallerReader();
    reader.SetRs232BytesTimeout(value);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_SetCommunicationType(uint8_t type) {
    qx::Reader &reader = qx::CallerReader();
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    reader.Link().SetType(static_cast<uint8_t>(type));
    return 0;
}

QXAPI_EXPORT int32_t QX_GetCommunicationType(void) {
    qx::Reader &reader = qx::CallerReader();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().GetType();
}

QXAPI_EXPORT int32_t QXAPI_CALL OpenComm(const char *portName, int32_t baudRate) {
    qx::Reader &reader = qx::CallerReader();
    const int port = ParsePortNumber(portName);
    if (port < 0)
        return qx::kFailed;
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().OpenSerialPort(static_cast<uint16_t>(port), baudRate);
}

QXAPI_EXPORT int32_t CloseComm(void) {
    qx::Reader &reader = qx::CallerReader();
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().CloseSerialPort();
}

QXAPI_EXPORT int32_t QXAPI_CALL CreateCommPort(int32_t, const uint8_t *, int32_t) {
    return qx::kFailed;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_UDPRun(uint16_t localPort) {
    qx::Reader &reader = qx::CallerReader();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().StartUdp(static_cast<uint16_t>(localPort));
}

QXAPI_EXPORT int32_t QX_UDPStop(void) {
    qx::Reader &reader = qx::CallerReader();
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().StopUdp();
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_SetRemoteIPPort(const char *address, uint16_t port) {
    qx::Reader &reader = qx::CallerReader();
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().SetUdpRemote(address, static_cast<uint16_t>(port));
}

QXAPI_EXPORT int32_t QXAPI_CALL SearchUSBReadersCallBack(QXUsbReaderFound callback) {
    qx::Reader &reader = qx::CallerReader();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    reader.Link().SetUsbReaderFound(callback);
    return 0;
}

QXAPI_EXPORT int32_t SearchAndOpenUSBPorts(void) {
    qx::Reader &reader = qx::CallerReader();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().SearchUsb();
}

QXAPI_EXPORT int32_t QXAPI_CALL UsingUSBPort(int32_t index) {
    qx::Reader &reader = qx::CallerReader();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    reader.Link().SelectUsb(index);
    return 0;
}

QXAPI_EXPORT int32_t CloseUSBPorts(void) {
    qx::Reader &reader = qx::CallerReader();
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    reader.Link().CloseUsb();
    return 0;
}

}  // extern "C"

QXAPI_EXPORT int32_t QXAPI_CALL QX_GetLastError(char *text, int32_t capacity) {
    qx::Reader &reader = qx::CallerReader();
    const std::string reason = reader.Link().LastFailure();
    if (text == nullptr || capacity <= 0)
        return int32_t(reason.size());
    const size_t n = std::min(reason.size(), size_t(capacity - 1));
    std::memcpy(text, reason.data(), n);
    text[n] = '\0';
    return int32_t(n);
}
