// The USB device-interface layer: what the USB transport needs from the system, and nothing more.
//
//  - enumerate the device interfaces of an interface class identifier as device paths;
//  - open a pipe below a device path ("<device path>\<pipe name>") for writing or for reading;
//  - write one report, read one report, each with a time limit; cancel; close.
//
// Two providers stand behind it and may be active together (the simulated one is listed first):
//
//  1. Simulated readers, active when the environment variable QXAPI_USB_DIR names a directory:
//
//       $QXAPI_USB_DIR/<CLASS-ID>/<device path>/<PIPE NAME>
//
//     <CLASS-ID> is the class identifier in braces and upper case, e.g.
//     {CD376C5B-1576-408E-A592-03F7B8552681}. Every directory below it is one device interface whose
//     name is the literal device path, e.g. \\?\usb#vid_04d8&pid_000c#sim0#{CD376C5B-...}; interfaces
//     are listed in byte-wise sorted order of their names. The pipe "<device path>\PIPE00" is the Unix
//     socket file PIPE00 in that directory (the name after the last backslash), of type SOCK_SEQPACKET.
//     On connecting, the library sends a one-byte hello packet: 'W' on a connection it writes to, 'R'
//     on one it reads from. Afterwards every report is one packet: a request is one packet holding the
//     whole frame; replies are read as packets of at most 64 bytes. Socket paths that do not fit a Unix
//     socket address are reached through /proc/self/fd/<fd of the device directory>/<PIPE NAME>.
//
//  2. libusb (built when libusb-1.0 is found): every attached device with identity 0471:0666 or
//     04d8:000c is an interface of class {CD376C5B-1576-408E-A592-03F7B8552681}, with the device path
//     \\?\usb#vid_xxxx&pid_xxxx#<bus>-<port>[.<port>...]#{CD376C5B-1576-408E-A592-03F7B8552681}.
//     "PIPEnn" is the nn-th endpoint of the first interface in descriptor order; "MCHP_EPn" is endpoint
//     n, OUT when opened for writing and IN when opened for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class UsbPipeDirection { Write, Read };

// Result of a pipe transfer that ran out of time; the transfer no longer touches the caller's buffer.
constexpr long kUsbTimedOut = -2;

class UsbPipe {
public:
    virtual ~UsbPipe() = default;
    // Writes one report. Returns the bytes written, kUsbTimedOut, or -1 on failure.
    virtual long Write(const uint8_t *bytes, size_t count, unsigned timeoutMs) = 0;
    // Reads one report into buffer. Returns the report's full size (which may exceed capacity; only
    // capacity bytes are stored then), kUsbTimedOut, or -1 on failure. timeoutMs 0 only looks for a
    // report that is already waiting.
    virtual long Read(uint8_t *buffer, size_t capacity, unsigned timeoutMs) = 0;
    // Abandons a transfer that is still outstanding. The providers complete or withdraw every transfer
    // before Write or Read returns, so this only has work to do for providers that queue transfers.
    virtual void Cancel() = 0;
};

// Device paths of the interfaces of classId that are present, in enumeration order. False when no
// provider could ask the system (paths is then empty).
bool UsbEnumerate(const char *classId, std::vector<std::string> &paths);

// Opens the pipe named by pipePath ("<device path>\<pipe name>") of an interface of classId. Null when
// the pipe does not exist or cannot be opened.
std::unique_ptr<UsbPipe> UsbOpenPipe(const char *classId, const std::string &pipePath, UsbPipeDirection dir);

// The providers behind the functions above.
namespace usb_sim {
bool Enumerate(const char *classId, std::vector<std::string> &paths);
std::unique_ptr<UsbPipe> Open(const char *classId, const std::string &devicePath, const std::string &pipeName,
                              UsbPipeDirection dir);
}  // namespace usb_sim

namespace usb_libusb {
bool Available();
bool Enumerate(const char *classId, std::vector<std::string> &paths);
std::unique_ptr<UsbPipe> Open(const char *classId, const std::string &devicePath, const std::string &pipeName,
                              UsbPipeDirection dir);
}  // namespace usb_libusb
