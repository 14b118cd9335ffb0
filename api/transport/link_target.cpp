#include "transport/link_target.h"

#include <cstring>
#include <string_view>

#include "transport/serial_port.h"

namespace qx {

namespace {

constexpr int32_t kMaxComPort = 99;
constexpr int32_t kMaxUsbIndex = 126;
constexpr int32_t kMaxAddress = 4095;

// A decimal number in [low, high], digits only.
bool Number(std::string_view text, long low, long high, int32_t &out) {
    if (text.empty() || text.size() > 9)
        return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool CopyText(std::string_view text, char (&out)[QXAPI_TARGET_TEXT_MAX], const char *what, std::string &error) {
    if (text.size() >= sizeof out) {
        error = std::string(what) + " is longer than " + std::to_string(sizeof out - 1) + " characters";
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

// Takes the trailing ":name=value" options off text. A segment counts as an option when what comes
// before its '=' is a word of letters, so that device paths with colons stay whole.
bool TakeOptions(std::string_view &text, QXTarget &target, bool &baudGiven, std::string &error) {
    for (;;) {
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return true;
        const std::string_view option = text.substr(colon + 1);
        const size_t eq = option.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return true;
        const std::string_view name = option.substr(0, eq), value = option.substr(eq + 1);
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return true;
        if (name == "baud") {
            if (!Number(value, 1, 4000000, target.baud) || !SerialPort::IsSupportedBaud(target.baud)) {
                error = "baud=" + std::string(value) + ": not a rate the serial link supports";
                return false;
            }
            baudGiven = true;
        } else if (name == "address") {
            if (!Number(value, 0, kMaxAddress, target.address)) {
                error = "address=" + std::string(value) + ": the address must be 0-" + std::to_string(kMaxAddress);
                return false;
            }
        } else {
            error = "unknown option '" + std::string(name) + "' (baud=N or address=N)";
            return false;
        }
        text = text.substr(0, colon);
    }
}

bool ParseUdp(std::string_view rest, QXTarget &target, std::string &error) {
    target.linkType = 2;
    const size_t first = rest.find(':');
    if (first == std::string_view::npos || first == 0) {
        error = "udp target: udp:HOST:PORT[:LOCAL]";
        return false;
    }
    if (!CopyText(rest.substr(0, first), target.host, "udp target: the host", error))
        return false;
    std::string_view ports = rest.substr(first + 1);
    const size_t second = ports.find(':');
    if (second != std::string_view::npos) {
        if (!Number(ports.substr(second + 1), 0, 65535, target.localPort)) {
            error = "udp target: the local port must be 0-65535";
            return false;
        }
        ports = ports.substr(0, second);
    }
    if (!Number(ports, 1, 65535, target.remotePort)) {
        error = "udp target: the port must be 1-65535";
        return false;
    }
    return true;
}

bool ParseSerial(std::string_view text, QXTarget &target, std::string &error) {
    target.linkType = 0;
    if (!text.empty() && text[0] == '/')
        return CopyText(text, target.device, "the device path", error);
    const bool com = text.size() > 3 && (text[0] == 'C' || text[0] == 'c') && (text[1] == 'O' || text[1] == 'o') &&
                     (text[2] == 'M' || text[2] == 'm');
    if (com && Number(text.substr(3), 1, kMaxComPort, target.comPort))
        return CopyText(SerialPort::DevicePathForPort(static_cast<uint16_t>(target.comPort)), target.device,
                        "the device path", error);
    if (com) {
        error.assign(1, '\'').append(text).append("': serial ports are COM1-COM").append(std::to_string(kMaxComPort));
        return false;
    }
    error = "unknown target '" + std::string(text) + "': COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]";
    return false;
}

bool Parse(const char *text, QXTarget &target, std::string &error) {
    if (text == nullptr || *text == '\0') {
        error = "no target: COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]";
        return false;
    }
    std::string_view rest(text);
    bool baudGiven = false;
    if (!TakeOptions(rest, target, baudGiven, error))
        return false;
    bool ok = false;
    if (rest.substr(0, 4) == "udp:") {
        ok = ParseUdp(rest.substr(4), target, error);
    } else if (rest == "usb" || rest.substr(0, 4) == "usb:") {
        target.linkType = 1;
        ok = rest.size() == 3 || Number(rest.substr(4), 0, kMaxUsbIndex, target.usbIndex);
        if (!ok)
            error = "usb target: usb or usb:N with N 0-" + std::to_string(kMaxUsbIndex);
    } else {
        ok = ParseSerial(rest, target, error);
    }
    if (ok && baudGiven && target.linkType != 0) {
        error = "baud= applies to serial targets only";
        ok = false;
    }
    return ok;
}

}  // namespace

bool ParseLinkTarget(const char *text, QXTarget &target, std::string &error) {
    target = QXTarget{};
    error.clear();
    if (Parse(text, target, error))
        return true;
    target = QXTarget{};
    return false;
}

}  // namespace qx
