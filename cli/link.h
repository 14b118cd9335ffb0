// The link to a reader as the command line names it: COMn, a serial device path, udp:HOST:PORT[:LOCAL]
// or usb[:N]. Opening keeps a readable reason when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qxctl {

struct LinkTarget {
    enum class Kind { Serial, Udp, Usb } kind = Kind::Serial;
    std::string port = "COM1";  // serial: COMn or a device path
    std::string device;         // serial: the device file it names
    std::string host;           // udp
    uint16_t remotePort = 0;    // udp
    uint16_t localPort = 0;     // udp: 0 = any free port
    int usbIndex = 0;           // usb
    int baud = 115200;
    int address = 0;
    bool baudGiven = false;     // the text carried :baud=N
    bool addressGiven = false;  // the text carried :address=N (other than 0)
    std::string text;           // as given
    std::string Describe() const;
};

// Parses --port; nullopt and a message for a malformed name.
std::optional<LinkTarget> ParseLink(const std::string &text, std::string *error);

// The device file a serial name stands for (QXAPI_COM<n>, else /dev/ttyS<n-1>; a path stays itself).
std::string SerialDevice(const std::string &port);

// Why a serial device cannot be used, or "" when nothing is wrong with the file itself.
std::string SerialDeviceProblem(const std::string &device);

// Processes that hold a device open ("1234 (minicom)"), empty when none is found.
std::string DeviceHolders(const std::string &device);

class Link {
public:
    Link() = default;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;
    ~Link() { Close(); }

    // Opens the link; false with Error() telling why.
    bool Open(const LinkTarget &target);
    void Close();
    bool IsOpen() const { return open_; }
    const std::string &Error() const { return error_; }
    const LinkTarget &Target() const { return target_; }
    int32_t Address() const { return target_.address; }

private:
    bool OpenSerial();
    bool OpenUdp();
    bool OpenUsb();

    LinkTarget target_;
    bool open_ = false;
    std::string error_;
};

}  // namespace qxctl
