// SerialPort on Windows: the port is a Win32 communications device, opened without sharing and driven through
// its line settings (DCB) and timeout record (COMMTIMEOUTS); the rules are those of the termios port:
// the same rates, 500 ms for each wait and stale input passed over by the read of the reply.
#include "transport/serial_port.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/frame_format.h"
#include "transport/win32/handle_slot.h"

namespace {

bool SupportedRate(int32_t baud) {
    static constexpr int32_t kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    return std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates);
}

std::string OpenError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "no such device";
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return "busy: another program holds the port";
        default:
            return "cannot open the device (system error " + std::to_string(error) + ")";
    }
}

// 8N1 at baud without flow control, then the timeouts. Null, or why the port cannot be used.
const char *Configure(HANDLE port, int32_t baud) {
    SetupComm(port, 1024, 1024);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb))
        return "not a serial port";
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    DCB applied{};
    applied.DCBlength = sizeof applied;
    if (!SetCommState(port, &dcb) || !GetCommState(port, &applied))
        return "the port refused its settings";
    if (applied.BaudRate != dcb.BaudRate || applied.ByteSize != 8 || applied.Parity != NOPARITY ||
        applied.StopBits != ONESTOPBIT)
        return "the port refused its settings";
    // A read waits up to 500 ms for its first byte and returns once the line has been quiet for 10 ms
    // after one (or when its buffer is full); a write may take 500 ms per byte plus 2 s. (The record
    // "at once with what is buffered, else the first byte within 500 ms" is not kept by every serial
    // driver: Wine's waits out the whole 500 ms before it hands over a reply.)
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 10;
    timeouts.ReadTotalTimeoutConstant = SerialPort::kByteWaitMs;
    timeouts.WriteTotalTimeoutMultiplier = 500;
    timeouts.WriteTotalTimeoutConstant = 2000;
    if (!SetCommTimeouts(port, &timeouts))
        return "the port refused its timeouts";
    PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    return nullptr;
}

}  // namespace

std::string SerialPort::DevicePathForPort(uint16_t port) {
    if (std::string env = EnvironmentPathForPort(port); !env.empty())
        return env;
    char name[32];
    // The device namespace form reaches every port number, also those above 9.
    std::snprintf(name, sizeof name, "\\\\.\\COM%u", static_cast<unsigned>(port));
    return name;
}

bool SerialPort::IsSupportedBaud(int32_t baud) {
    return SupportedRate(baud);
}

SerialPort::~SerialPort() {
    Close();
}

int SerialPort::Open() {
    if (fd_ >= 0)
        Close();
    const std::string path = DeviceName();
    if (!SupportedRate(baudRate)) {
        problem_ = path + ": " + std::to_string(baudRate) + " baud is not a supported rate";
        return kOpenFailed;
    }
    const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        problem_ = path + ": " + OpenError(GetLastError());
        return kOpenFailed;
    }
    if (const char *problem = Configure(port, baudRate)) {
        CloseHandle(port);
        problem_ = path + ": " + problem;
        return kOpenFailed;
    }
    fd_ = qx::win32::ToSlot(port);
    open_ = 1;
    awaitingReply_ = 0;
    DropBuffered();
    problem_.clear();
    return 0;
}

int SerialPort::Close() {
    if (fd_ < 0)
        return kOpenFailed;
    const HANDLE port = qx::win32::FromSlot(fd_);
    PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR);
    CloseHandle(port);
    fd_ = -1;
    open_ = 0;
    awaitingReply_ = 0;
    DropBuffered();
    return 0;
}

int SerialPort::Write(const uint8_t *bytes, uint16_t count) {
    if (fd_ < 0 || (bytes == nullptr && count != 0))
        return -1;
    const HANDLE port = qx::win32::FromSlot(fd_);
    // Input that is still unread is stale once a new request goes out; the read of the reply passes
    // over it (serial_port_read.cpp), so that nothing is spent on it when there is none.
    DropBuffered();
    DWORD done = 0;
    if (!WriteFile(port, bytes, count, &done, nullptr) || done != count)
        return -1;
    awaitingReply_ = 1;
    return static_cast<int>(done);
}

bool SerialPort::Fill() {
    DropBuffered();
    DWORD n = 0;
    if (!ReadFile(qx::win32::FromSlot(fd_), rx_, sizeof rx_, &n, nullptr) || n == 0)
        return false;
    rxTail_ = n;
    return true;
}
