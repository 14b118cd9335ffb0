/*
 * Maps channel names to counted reader objects. Acquire parses a name and looks in g_links for its
 * link, then either adds a user or opens a new reader and records it. Each successful Acquire
 * needs one Release, which drops the entry at zero users.
 */
#include "library_link.h"

#include <qxapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qxpcsc {

namespace {

constexpr int32_t kSerial = 0, kUsb = 1, kUdp = 2;
constexpr int32_t kDriverBaud = 115200;  // a serial channel's rate when its name gives none

struct SharedLink {
    QXTarget target;
    int32_t reader;
    int users;
};
std::vector<SharedLink> g_links;

// The device address is left out, so two addresses on one bus match.
bool SameLink(const QXTarget &a, const QXTarget &b) {
    if (a.linkType != b.linkType)
        return false;
    switch (a.linkType) {
        case kSerial:
            return a.comPort == b.comPort && std::strcmp(a.device, b.device) == 0 && a.baud == b.baud;
        case kUdp:
            return std::strcmp(a.host, b.host) == 0 && a.remotePort == b.remotePort && a.localPort == b.localPort;
        case kUsb:
            return a.usbIndex == b.usbIndex;
        default:
            return false;
    }
}

}  // namespace

std::optional<OpenedLink> LibraryLink::Acquire(const std::string &text) {
    std::string target = text;
    QXTarget parsed{};
    if (QX_ParseTarget(target.c_str(), &parsed, nullptr, 0) != 0)
        return std::nullopt;
    if (parsed.linkType == kSerial && parsed.baud == 0) {
        // The rate goes into the text because QX_OpenTarget takes text; a name without a rate then
        // also matches one giving 115200.
        target += ":baud=" + std::to_string(kDriverBaud);
        if (QX_ParseTarget(target.c_str(), &parsed, nullptr, 0) != 0)
            return std::nullopt;
    }
    const OpenedLink opened{0, parsed.address};
    for (SharedLink &link : g_links) {
        if (SameLink(link.target, parsed)) {
            ++link.users;
            // The address comes from this call's name, since the stored target holds the first
            // user's.
            return OpenedLink{link.reader, opened.address};
        }
    }
    const int32_t reader = QX_CreateReader();
    if (reader < 0)
        return std::nullopt;
    bool open = false;
    {
        // The block ends this scope before a failed reader is destroyed.
        UseReader use(reader);
        open = QX_OpenTarget(target.c_str()) == 0;
    }
    if (!open) {
        QX_DestroyReader(reader);
        return std::nullopt;
    }
    g_links.push_back({parsed, reader, 1});
    return OpenedLink{reader, opened.address};
}

void LibraryLink::Release(int32_t reader) {
    const auto it =
        std::find_if(g_links.begin(), g_links.end(), [&](const SharedLink &l) { return l.reader == reader; });
    // An unknown reader is ignored; with two users, the first call leaves 1 and returns.
    if (it == g_links.end() || --it->users > 0)
        return;
    g_links.erase(it);
    QX_DestroyReader(reader);  // ends its auto-read mode and closes its links
}

UseReader::UseReader(int32_t reader) {
    QX_UseReader(reader);
}

UseReader::~UseReader() {
    // Selects 0, not the previously current reader, so scopes do not nest.
    QX_UseReader(0);
}

}  // namespace qxpcsc
