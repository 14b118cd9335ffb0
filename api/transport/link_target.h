// Link targets: the one reading of the text that names a link ("COM3", "/dev/ttyUSB0",
// "udp:HOST:PORT[:LOCAL]", "usb[:N]", each with ":baud=N" and ":address=N" options), used by
// QX_ParseTarget and QX_OpenTarget and, through them, by every program of the kit.
#pragma once

#include <cstdint>
#include <string>

#include "qxapi.h"

namespace qx {

// Fills target (zeroed first); false with the reason in error for a malformed text.
bool ParseLinkTarget(const char *text, QXTarget &target, std::string &error);

}  // namespace qx
