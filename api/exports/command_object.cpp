// The library's one command object: built when the library is loaded, destroyed when it is unloaded.
#include "protocol/reader_cmd.h"
#include "transport/link_trace.h"
#include "transport/usb_transport.h"

namespace {
// The USB transport is built first so that it outlives the command object, whose destructor waits
// for an auto-read worker that may still be receiving on USB.
[[maybe_unused]] TUSB &g_usb = LibraryUsb();
TFingerCMD g_command;
// QXAPI_TRACE: the frame trace, installed once when the library is loaded.
[[maybe_unused]] const bool g_traced = (qx::trace::InstallFromEnvironment(g_command.Link()), true);
}  // namespace

TFingerCMD &qx::Command() {
    return g_command;
}
