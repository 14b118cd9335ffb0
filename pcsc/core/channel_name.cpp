/*
 * Separates the contact option from a channel name and leaves the link target for the library. A
 * hot-plug name is cut down to plain "usb" before options are looked for; in other names the
 * option may stand anywhere after the target's start.
 */
#include "channel_name.h"

#include <cctype>
#include <charconv>

namespace qxpcsc {

namespace {

constexpr char kContact[] = ":contact=";

std::optional<int> Number(const std::string &s, int low, int high) {
    int v = 0;
    const char *end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // Requiring the parse to end at the last character refuses "3x".
    if (s.empty() || ec != std::errc() || p != end || v < low || v > high)
        return std::nullopt;
    return v;
}

// The prefix must be given in lower case, as only the name is folded.
bool StartsWithNoCase(const std::string &s, const char *prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

std::optional<ChannelName> SplitChannelName(const std::string &name) {
    ChannelName c;
    c.target = name;
    // pcscd's hot-plug name: "usb:VVVV/PPPP:libudev:..." (the path has no options of ours).
    if (StartsWithNoCase(name, "usb:") && name.find('/') != std::string::npos && name[0] != '/') {
        c.target = "usb";
        return c;
    }
    const size_t at = c.target.find(kContact);
    if (at != std::string::npos) {
        // sizeof counts the terminating zero, hence the minus one.
        const size_t from = at + sizeof kContact - 1;
        const size_t end = c.target.find(':', from);
        const auto selector = Number(c.target.substr(from, end == std::string::npos ? end : end - from), 0, 255);
        if (!selector)
            return std::nullopt;
        c.contactSelector = *selector;
        // Later options survive: "COM3:contact=2:baud=9600" becomes "COM3:baud=9600" with selector
        // 2.
        c.target.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    if (c.target.empty())
        return std::nullopt;
    return c;
}

}  // namespace qxpcsc
