// The scripted reader on Windows: the reader's end of the line is COM<port + 140>, which the test
// runner (run_under_wine.sh pairs) joins to COM<port + 40>; QXAPI_COM<port> names that device, so the
// library's port <port> is the host's end. (Wine keeps the low port numbers for its own devices.)
// winsock2.h before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/pty_reader.h"

namespace qxtest {

namespace {

HANDLE Line(int slot) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(slot));
}

}  // namespace

PtyReader::PtyReader(int port) : port_(port) {
    const std::string name = "\\\\.\\COM" + std::to_string(port + 140);
    const HANDLE line = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (line == INVALID_HANDLE_VALUE)
        throw std::runtime_error("no line at " + name + " (run under tests/windows/run_under_wine.sh pairs)");
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(line, &dcb);
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
    SetCommState(line, &dcb);
    // A read returns what has arrived, or after 20 ms with nothing.
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 20, 0, 0};
    SetCommTimeouts(line, &timeouts);
    PurgeComm(line, PURGE_RXCLEAR | PURGE_TXCLEAR);
    master_ = static_cast<int>(reinterpret_cast<intptr_t>(line));
    slave_ = "\\\\.\\COM" + std::to_string(port_ + 40);
    _putenv_s(("QXAPI_COM" + std::to_string(port_)).c_str(), slave_.c_str());
    script_ = [](const Request &r) { return Answer{ReplyTo(r, Bytes{0x00}), 0}; };
    thread_ = std::thread([this] { Loop(); });
}

PtyReader::~PtyReader() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    _putenv_s(("QXAPI_COM" + std::to_string(port_)).c_str(), "");
    CloseHandle(Line(master_));
}

void PtyReader::Send(const Bytes &bytes) {
    DWORD done = 0;
    WriteFile(Line(master_), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

long PtyReader::ReadSome(uint8_t *buffer, size_t capacity) {
    DWORD n = 0;
    if (!ReadFile(Line(master_), buffer, static_cast<DWORD>(capacity), &n, nullptr))
        return 0;
    return static_cast<long>(n);
}

}  // namespace qxtest
