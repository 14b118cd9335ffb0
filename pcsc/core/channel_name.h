// A channel name (reader.conf DEVICENAME, or the name pcscd builds for a hot-plugged USB reader) is the
// library's link target with the driver's own option:
//
//   /dev/ttyUSB0, COM3, udp:HOST:PORT[:LOCAL], usb, usb:N   the link, as the library's target parser
//                                                           reads it, with its :baud=N and :address=N
//   usb:VVVV/PPPP:...                                       pcscd's name for a hot-plugged reader: usb
//   :contact=N                                              the reader has an ISO 7816 slot (contact
//                                                           card or SAM) that its ISO 7816 commands
//                                                           reach with selector N (0-255), offered as
//                                                           a second slot
//
// Here the driver's part is taken off; the library's parser reads the rest.
#pragma once

#include <optional>
#include <string>

namespace qxpcsc {

struct ChannelName {
    std::string target;  // the library's link target
    std::optional<int> contactSelector;
};

// nullopt for an empty name, a contact option out of range, or a hot-plug name with options.
std::optional<ChannelName> SplitChannelName(const std::string &name);

}  // namespace qxpcsc
