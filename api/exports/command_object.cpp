// The library's one command object: built when the library is loaded, destroyed when it is unloaded.
#include "protocol/reader_cmd.h"

namespace {
TFingerCMD g_command;
}

TFingerCMD &qx::Command()
{
    return g_command;
}
