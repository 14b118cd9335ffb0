#include "link.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <qxapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qxctl {

namespace {

// A device path is reached through this port's variable: QXAPI_COM99=/dev/ttyUSB0.
constexpr int kPathPort = 99;

bool ParseNumber(const std::string &text, long low, long high, long *out) {
    if (text.empty() || text.size() > 9)
        return false;
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

std::optional<LinkTarget> ParseUdp(const std::string &text, LinkTarget target, std::string *error) {
    // udp:HOST:PORT[:LOCAL]
    const std::string rest = text.substr(4);
    const size_t first = rest.find(':');
    long port = 0, local = 0;
    if (first == std::string::npos) {
        *error = "udp link: udp:HOST:PORT[:LOCALPORT]";
        return std::nullopt;
    }
    target.host = rest.substr(0, first);
    std::string ports = rest.substr(first + 1);
    const size_t second = ports.find(':');
    if (second != std::string::npos) {
        if (!ParseNumber(ports.substr(second + 1), 0, 65535, &local)) {
            *error = "udp link: the local port must be 0-65535";
            return std::nullopt;
        }
        ports = ports.substr(0, second);
    }
    if (target.host.empty() || !ParseNumber(ports, 1, 65535, &port)) {
        *error = "udp link: udp:HOST:PORT[:LOCALPORT] with a port of 1-65535";
        return std::nullopt;
    }
    target.kind = LinkTarget::Kind::Udp;
    target.remotePort = uint16_t(port);
    target.localPort = uint16_t(local);
    return target;
}

// Why the library's last open failed (QX_GetLastError), or "".
std::string LibraryReason() {
    char text[256] = {};
    QX_GetLastError(text, sizeof text);
    return text;
}

}  // namespace

std::string LinkTarget::Describe() const {
    switch (kind) {
        case Kind::Serial:
            return port + (device != port ? " (" + device + ")" : "") + " at " + std::to_string(baud) + " baud";
        case Kind::Udp:
            return "udp " + host + ":" + std::to_string(remotePort);
        case Kind::Usb:
            return "usb reader " + std::to_string(usbIndex);
    }
    return {};
}

std::optional<LinkTarget> ParseLink(const std::string &text, std::string *error) {
    LinkTarget target;
    if (text.rfind("udp:", 0) == 0)
        return ParseUdp(text, target, error);
    if (text == "usb" || text.rfind("usb:", 0) == 0) {
        long index = 0;
        if (text.size() > 4 && !ParseNumber(text.substr(4), 0, 255, &index)) {
            *error = "usb link: usb or usb:N";
            return std::nullopt;
        }
        target.kind = LinkTarget::Kind::Usb;
        target.usbIndex = int(index);
        return target;
    }
    long n = 0;
    const bool comName =
        text.size() > 3 && strncasecmp(text.c_str(), "COM", 3) == 0 && ParseNumber(text.substr(3), 1, 99, &n);
    if (!comName && (text.empty() || text[0] != '/')) {
        *error = "unknown port '" + text + "': COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]";
        return std::nullopt;
    }
    target.port = text;
    target.device = SerialDevice(text);
    return target;
}

std::string SerialDevice(const std::string &port) {
    if (!port.empty() && port[0] == '/')
        return port;
    const int n = std::atoi(port.c_str() + 3);
    if (const char *mapped = std::getenv(("QXAPI_COM" + std::to_string(n)).c_str()))
        return mapped;
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string SerialDeviceProblem(const std::string &device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0)
        return errno == ENOENT ? "no such device" : std::strerror(errno);
    if (!S_ISCHR(st.st_mode))
        return "not a character device";
    if (access(device.c_str(), R_OK | W_OK) != 0)
        return "permission denied";
    return {};
}

namespace {

// Whether a process holds the master side of pseudo-terminal number index: then it provides the
// device (a virtual reader keeps its own slave open too) rather than holding it as a user.
bool HoldsPtyMaster(const std::filesystem::path &proc, const std::string &index) {
    std::error_code ec;
    for (const auto &fd : std::filesystem::directory_iterator(proc / "fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) != "/dev/ptmx")
            continue;
        std::ifstream info(proc / "fdinfo" / fd.path().filename());
        for (std::string line; std::getline(info, line);) {
            if (line.rfind("tty-index:", 0) == 0 && line.substr(line.find_first_not_of(" \t", 10)) == index)
                return true;
        }
    }
    return false;
}

}  // namespace

std::string DeviceHolders(const std::string &device) {
    std::error_code ec;
    const auto target = std::filesystem::canonical(device, ec);
    if (ec)
        return {};
    const std::string pts = "/dev/pts/";
    const std::string ptyIndex = target.string().rfind(pts, 0) == 0 ? target.string().substr(pts.size()) : "";
    std::string found;
    for (const auto &proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid()))
            continue;
        for (const auto &fd : std::filesystem::directory_iterator(proc.path() / "fd", ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) != target)
                continue;
            if (!ptyIndex.empty() && HoldsPtyMaster(proc.path(), ptyIndex))
                break;
            std::string name;
            std::ifstream(proc.path() / "comm") >> name;
            found += (found.empty() ? "" : ", ") + pid + " (" + name + ")";
            break;
        }
    }
    return found;
}

bool Link::Open(const LinkTarget &target) {
    Close();
    target_ = target;
    error_.clear();
    switch (target.kind) {
        case LinkTarget::Kind::Serial:
            open_ = OpenSerial();
            break;
        case LinkTarget::Kind::Udp:
            open_ = OpenUdp();
            break;
        case LinkTarget::Kind::Usb:
            open_ = OpenUsb();
            break;
    }
    return open_;
}

bool Link::OpenSerial() {
    QX_SetCommunicationType(0);
    std::string name = target_.port;
    if (!name.empty() && name[0] == '/') {
        setenv(("QXAPI_COM" + std::to_string(kPathPort)).c_str(), name.c_str(), 1);
        name = "COM" + std::to_string(kPathPort);
    }
    if (OpenComm(name.c_str(), target_.baud) == 0)
        return true;
    // The library's reason, with the programs that hold a busy port.
    std::string reason = LibraryReason();
    if (reason.empty())
        reason = SerialDeviceProblem(target_.device);
    if (reason.empty() || reason.find("busy") != std::string::npos) {
        if (const std::string holders = DeviceHolders(target_.device); !holders.empty())
            reason += (reason.empty() ? "" : "; ") + std::string("held by ") + holders;
    }
    error_ = "cannot open " + target_.Describe() + ": " + (reason.empty() ? "the port refused it" : reason);
    return false;
}

bool Link::OpenUdp() {
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    if (getaddrinfo(target_.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        error_ = "cannot resolve " + target_.host;
        return false;
    }
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr, ip, sizeof ip);
    freeaddrinfo(found);
    QX_SetCommunicationType(2);
    if (QX_UDPRun(target_.localPort) != 0) {
        const std::string reason = LibraryReason();
        error_ = reason.empty() ? "cannot bind local UDP port " + std::to_string(target_.localPort) : reason;
        return false;
    }
    if (QX_SetRemoteIPPort(ip, target_.remotePort) != 0) {
        QX_UDPStop();
        error_ = "the library refused the reader address " + std::string(ip);
        return false;
    }
    return true;
}

bool Link::OpenUsb() {
    QX_SetCommunicationType(1);
    const int found = SearchAndOpenUSBPorts();
    if (target_.usbIndex >= found) {
        CloseUSBPorts();
        error_ = found == 0
                     ? "no USB reader found (plugged in? udev rule installed? try: qxctl --port usb doctor)"
                     : "no USB reader " + std::to_string(target_.usbIndex) + " (found " + std::to_string(found) + ")";
        return false;
    }
    UsingUSBPort(target_.usbIndex);
    return true;
}

void Link::Close() {
    if (!open_)
        return;
    open_ = false;
    AutoRead_Stop();
    switch (target_.kind) {
        case LinkTarget::Kind::Serial:
            CloseComm();
            break;
        case LinkTarget::Kind::Udp:
            QX_UDPStop();
            break;
        case LinkTarget::Kind::Usb:
            CloseUSBPorts();
            break;
    }
}

}  // namespace qxctl
