#include "channel_name.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace qxpcsc {

namespace {

std::optional<int> Number(const std::string &s, int low, int high) {
    int v = 0;
    const char *end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end || v < low || v > high)
        return std::nullopt;
    return v;
}

std::vector<std::string> SplitAt(const std::string &s, char sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

bool IsDottedIpv4(const std::string &s) {
    const auto parts = SplitAt(s, '.');
    if (parts.size() != 4)
        return false;
    for (const auto &p : parts)
        if (p.size() > 3 || !Number(p, 0, 255))
            return false;
    return true;
}

bool StartsWithNoCase(const std::string &s, const char *prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

std::optional<ChannelName> ParseChannelName(const std::string &name) {
    // Options are the trailing ":KEY=VALUE" fields (pcscd's reader.conf takes ':' and '=' in a
    // DEVICENAME, but not ',').
    auto fields = SplitAt(name, ':');
    size_t firstOption = fields.size();
    while (firstOption > 1 && fields[firstOption - 1].find('=') != std::string::npos)
        --firstOption;
    std::string base = fields[0];
    for (size_t i = 1; i < firstOption; ++i)
        base += ":" + fields[i];
    ChannelName c;

    if (!base.empty() && base[0] == '/') {
        c.kind = ChannelName::Kind::Serial;
        c.device = base;
    } else if (StartsWithNoCase(base, "com") && base.size() > 3) {
        auto n = Number(base.substr(3), 1, 255);
        if (!n)
            return std::nullopt;
        c.kind = ChannelName::Kind::Serial;
        c.port = *n;
    } else if (StartsWithNoCase(base, "udp:")) {
        const auto parts = SplitAt(base.substr(4), ':');
        if (parts.size() < 2 || parts.size() > 3 || !IsDottedIpv4(parts[0]))
            return std::nullopt;
        auto port = Number(parts[1], 1, 65535);
        auto local = parts.size() == 3 ? Number(parts[2], 0, 65535) : std::optional<int>(0);
        if (!port || !local)
            return std::nullopt;
        c.kind = ChannelName::Kind::Udp;
        c.host = parts[0];
        c.port = *port;
        c.localPort = *local;
    } else if (StartsWithNoCase(base, "usb")) {
        c.kind = ChannelName::Kind::Usb;
        if (base.size() == 3) {
            c.usbIndex = 0;
        } else if (base[3] != ':') {
            return std::nullopt;
        } else if (auto n = Number(base.substr(4), 0, 255)) {
            c.usbIndex = *n;
        } else if (base.find('/') == std::string::npos) {
            return std::nullopt;  // neither usb:N nor pcscd's usb:VVVV/PPPP form
        }
    } else {
        return std::nullopt;
    }

    for (size_t i = firstOption; i < fields.size(); ++i) {
        const size_t eq = fields[i].find('=');
        const std::string key = fields[i].substr(0, eq), value = fields[i].substr(eq + 1);
        if (key == "address") {
            auto v = Number(value, 0, 4095);
            if (!v)
                return std::nullopt;
            c.address = *v;
        } else if (key == "contact") {
            auto v = Number(value, 0, 255);
            if (!v)
                return std::nullopt;
            c.contactSelector = *v;
        } else if (key == "baud" && c.kind == ChannelName::Kind::Serial) {
            auto v = Number(value, 1200, 921600);
            if (!v)
                return std::nullopt;
            c.baud = *v;
        } else {
            return std::nullopt;
        }
    }
    return c;
}

}  // namespace qxpcsc
