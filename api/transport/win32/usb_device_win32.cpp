// The USB device-interface layer on Windows: interfaces of a class are enumerated through SetupAPI
// (present devices only, in the system's order, which gives the reader indices), and a pipe is the
// file "<device path>\<pipe name>" the reader's driver publishes, opened for overlapped transfers.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "transport/usb_device.h"
#include "transport/usb_transport.h"
#include "transport/win32/usb_calls.h"

namespace qx::win32 {

namespace {

// The pointer is a function-local static, so it is set up on first use, even from another file's
// static initialiser. It is never null, which lets Calls() dereference it unchecked.
std::atomic<const UsbCalls *> &CallsInUse() {
    static std::atomic<const UsbCalls *> calls{&SystemUsbCalls()};
    return calls;
}

// Loads the pointer afresh at each use, so a swap made during a transfer already affects that
// transfer's next call.
const UsbCalls &Calls() {
    return *CallsInUse().load();
}

// Reads exactly `digits` characters without looking for a terminator, so the caller must have
// checked the length. Each digit shifts the sum by four bits: "1F" gives 1 * 16 + 15 = 31. After a
// false return, *value holds only the digits before the bad one.
bool HexValue(const char *text, int digits, unsigned long long *value) {
    *value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[i];
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0)
            return false;
        *value = *value * 16 + static_cast<unsigned>(v);
    }
    return true;
}

// The device path of one interface; empty when the system cannot give it.
std::string DevicePath(HDEVINFO list, SP_DEVICE_INTERFACE_DATA &data) {
    DWORD needed = 0;
    // Asks for the size alone: with no buffer the call is expected to fail, so its result is
    // ignored and `needed` is judged instead. It stays 0 if nothing was reported.
    Calls().interfaceDetail(list, &data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
        return {};
    // The extra zero byte keeps the path terminated even if the call fills all `needed` bytes.
    std::vector<unsigned char> storage(needed + 1, 0);
    auto *detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(storage.data());
    // SetupAPI wants the size of the fixed structure here, not that of the whole buffer, which is
    // passed separately.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!Calls().interfaceDetail(list, &data, detail, needed, nullptr, nullptr))
        return {};
    return std::string(detail->DevicePath);
}

// Owns both handles. The single event serves every transfer, so a pipe can run only one transfer
// at a time. The file is closed through the table that opened files go through, the event
// directly, since it never came from the table.
class Win32Pipe final : public UsbPipe {
public:
    Win32Pipe(HANDLE file, HANDLE event) : file_(file), event_(event) {}
    ~Win32Pipe() override {
        Calls().closeHandle(file_);
        CloseHandle(event_);
    }
    Win32Pipe(const Win32Pipe &) = delete;
    Win32Pipe &operator=(const Win32Pipe &) = delete;

    long Write(const uint8_t *bytes, size_t count, unsigned timeoutMs) override {
        return Transfer(true, const_cast<uint8_t *>(bytes), count, timeoutMs);
    }
    long Read(uint8_t *buffer, size_t capacity, unsigned timeoutMs) override {
        return Transfer(false, buffer, capacity, timeoutMs);
    }
    // Every transfer has completed or been withdrawn when Write or Read returns.
    void Cancel() override {}

private:
    // One overlapped transfer. One that runs out of time is cancelled and waited for, so that it can
    // no longer touch the buffer; if it completed meanwhile, its count stands.
    long Transfer(bool write, uint8_t *buffer, size_t count, unsigned timeoutMs) {
        // Lives on this stack frame, so no path may return while the transfer is still pending.
        OVERLAPPED overlapped{};
        overlapped.hEvent = event_;
        // The event is manual-reset and would otherwise still be signalled from the transfer
        // before.
        ResetEvent(event_);
        const DWORD length = static_cast<DWORD>(std::min<size_t>(count, MAXDWORD));
        DWORD done = 0;
        const BOOL ok = write ? Calls().writeFile(file_, buffer, length, &done, &overlapped)
                              : Calls().readFile(file_, buffer, length, &done, &overlapped);
        if (ok)
            return static_cast<long>(done);
        // Must directly follow the failed call, before another one overwrites the error. Pending
        // is the one error that means the transfer is under way.
        if (GetLastError() != ERROR_IO_PENDING)
            return -1;
        // A failed wait takes this path too, not just an expired one. A transfer that completes
        // with zero bytes after the cancel is reported as timed out.
        if (Calls().wait(event_, timeoutMs) != WAIT_OBJECT_0) {
            Calls().cancelIo(file_);
            if (Calls().overlappedResult(file_, &overlapped, &done, TRUE) && done > 0)
                return static_cast<long>(done);
            return kUsbTimedOut;
        }
        if (!Calls().overlappedResult(file_, &overlapped, &done, FALSE))
            return -1;
        return static_cast<long>(done);
    }

    HANDLE file_;
    HANDLE event_;
};

}  // namespace

const UsbCalls &SystemUsbCalls() {
    // Filled by position, so the order must match the fields of UsbCalls. cancelIo and closeHandle
    // have the same signature, and the compiler would not notice them swapped.
    static const UsbCalls calls{
        &SetupDiGetClassDevsA,
        &SetupDiEnumDeviceInterfaces,
        &SetupDiGetDeviceInterfaceDetailA,
        &SetupDiDestroyDeviceInfoList,
        &CreateFileA,
        &WriteFile,
        &ReadFile,
        &GetOverlappedResult,
        &WaitForSingleObject,
        &CancelIo,
        &CloseHandle,
    };
    return calls;
}

// Only the pointer is kept, so the caller's table must outlive its use.
const UsbCalls *UseUsbCalls(const UsbCalls *calls) {
    return CallsInUse().exchange(calls != nullptr ? calls : &SystemUsbCalls());
}

bool ParseGuid(const char *text, GUID *guid) {
    // The length test comes before the fixed indexes, which keeps them inside the string: 36
    // characters plus two braces make 38.
    if (text == nullptr || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    unsigned long long a = 0, b = 0, c = 0, d = 0, e = 0;
    // The offsets step over the brace and the dashes. *guid is written only after all five groups
    // parse, so a failure leaves it untouched.
    if (!HexValue(text + 1, 8, &a) || !HexValue(text + 10, 4, &b) || !HexValue(text + 15, 4, &c) ||
        !HexValue(text + 20, 4, &d) || !HexValue(text + 25, 12, &e))
        return false;
    guid->Data1 = static_cast<unsigned long>(a);
    guid->Data2 = static_cast<unsigned short>(b);
    guid->Data3 = static_cast<unsigned short>(c);
    guid->Data4[0] = static_cast<unsigned char>(d >> 8);
    guid->Data4[1] = static_cast<unsigned char>(d);
    // Highest byte first, as in the text: i = 0 shifts by 40 bits, i = 5 by none.
    for (int i = 0; i < 6; ++i)
        guid->Data4[2 + i] = static_cast<unsigned char>(e >> (8 * (5 - i)));
    return true;
}

}  // namespace qx::win32

// True with an empty `paths` means that no device is present; false means a malformed class or no
// device list.
bool UsbEnumerate(const char *classId, std::vector<std::string> &paths) {
    using qx::win32::Calls;
    paths.clear();
    GUID guid{};
    if (!qx::win32::ParseGuid(classId, &guid))
        return false;
    const HDEVINFO list = Calls().getClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE)
        return false;
    // An interface whose path cannot be had keeps its index (and gets no pipes).
    for (DWORD i = 0; i < static_cast<DWORD>(UsbTransport::kSlots); ++i) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // The end of the enumeration and a failure both stop the loop, and either way the list is
        // still released below.
        if (!Calls().enumInterfaces(list, nullptr, &guid, i, &data))
            break;
        paths.push_back(qx::win32::DevicePath(list, data));
    }
    Calls().destroyList(list);
    return true;
}

// Opens one direction only; null when the file or its event cannot be had.
std::unique_ptr<UsbPipe> UsbOpenPipe(const char * /*classId*/, const std::string &pipePath, UsbPipeDirection dir) {
    using qx::win32::Calls;
    const DWORD access = dir == UsbPipeDirection::Write ? GENERIC_WRITE : GENERIC_READ;
    const HANDLE file = Calls().createFile(pipePath.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // Manual-reset and initially unsignalled, so the signal is still there for overlappedResult
    // after the wait has seen it.
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        // No Win32Pipe owns the file yet, so it has to be closed here.
        Calls().closeHandle(file);
        return nullptr;
    }
    return std::make_unique<qx::win32::Win32Pipe>(file, event);
}
