// The reader a channel name stands for (reader.conf DEVICENAME, or the name pcscd builds for a
// hot-plugged USB reader):
//
//   /dev/ttyUSB0          a serial port by its device file
//   COM3                  a serial port by the library's numbering (QXAPI_COM3, else /dev/ttyS2)
//   udp:HOST:PORT[:LOCAL] a network reader (HOST a dotted IPv4 address; LOCAL the local port, 0 any)
//   usb, usb:N            the first, or the N-th USB reader
//   usb:VVVV/PPPP:...     pcscd's name for a hot-plugged reader: the first USB reader
//
// followed by options, each ":KEY=VALUE": address=N (device address 0-4095, default 0), for
// serial ports baud=N (default 115200), and contact=N: the reader has an ISO 7816 slot (contact card
// or SAM) that the reader's ISO 7816 commands reach with selector N (0-255), offered as a second slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qxpcsc {

struct ChannelName {
    enum class Kind { Serial, Udp, Usb } kind = Kind::Serial;
    std::string device;  // serial: a device path, or empty when port is set
    int port = 0;        // serial: COMn; UDP: the reader's port
    std::string host;    // UDP
    int localPort = 0;   // UDP
    int usbIndex = 0;    // USB
    int address = 0;
    int baud = 115200;
    std::optional<int> contactSelector;
};

// nullopt for a name that is none of the forms above, or an option out of range.
std::optional<ChannelName> ParseChannelName(const std::string &name);

}  // namespace qxpcsc
