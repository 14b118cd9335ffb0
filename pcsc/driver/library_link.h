// The library's link as the driver opens it from a channel name.
#pragma once

#include "../core/channel_name.h"

namespace qxpcsc {

// The library's link: one per process (the library keeps one command object), shared by every
// reader that names the same link (readers on one bus differ by their device address).
class LibraryLink {
public:
    // Opens the link the name asks for, or checks that it is the one already open.
    static bool Acquire(const ChannelName &name);
    static void Release();
};

}  // namespace qxpcsc
