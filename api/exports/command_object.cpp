// The library's one command object: built when the library is loaded, destroyed when it is unloaded.
#include "protocol/reader_cmd.h"
#include "transport/usb_transport.h"

namespace {
// The USB transport is built first so that it outlives the command object, whose destructor waits
// for an auto-read worker that may still be receiving on USB.
[[maybe_unused]] TUSB &g_usb = LibraryUsb();
TFingerCMD g_command;
}  // namespace

TFingerCMD &qx::Command() {
    return g_command;
}
