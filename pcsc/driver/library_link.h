// The library's reader objects as the driver opens them from channel names: one reader object for
// each link, with that link open. Channels that name the same link (readers on one bus, told apart by
// their device address) share its reader object. Not thread-safe: the IFD handler's lock guards it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qxpcsc {

struct OpenedLink {
    int32_t reader = 0;  // the library's reader object
    int address = 0;     // the device address the channel names
};

class LibraryLink {
public:
    // Reads target with the library's target parser and opens its link on a reader object of its
    // own, or finds the reader object that has that link open. A serial link without a rate opens at
    // 115200 baud. nullopt for a malformed target or a link that does not open.
    static std::optional<OpenedLink> Acquire(const std::string &target);
    // One channel less on the reader object; the last one closes its link and destroys it.
    static void Release(int32_t reader);
};

// Makes a library reader object the calling thread's current one while it lives, then the default
// reader again: no thread of pcscd keeps a reader object current that a channel's close destroys.
class UseReader {
public:
    explicit UseReader(int32_t reader);
    ~UseReader();
    UseReader(const UseReader &) = delete;
    UseReader &operator=(const UseReader &) = delete;
};

}  // namespace qxpcsc
