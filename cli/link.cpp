#include "link.h"

#include <dirent.h>
#include <fcntl.h>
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
    // The library's reading of the target, so that qxctl, the PC/SC driver and the Python binding
    // accept the same texts.
    QXTarget parsed{};
    char reason[256] = {};
    if (QX_ParseTarget(text.c_str(), &parsed, reason, sizeof reason) != 0) {
        *error = reason;
        return std::nullopt;
    }
    LinkTarget target;
    target.text = text;
    target.baudGiven = parsed.baud != 0;
    if (target.baudGiven)
        target.baud = parsed.baud;
    target.addressGiven = parsed.address != 0;
    target.address = parsed.address;
    switch (parsed.linkType) {
        case 2:
            target.kind = LinkTarget::Kind::Udp;
            target.host = parsed.host;
            target.remotePort = uint16_t(parsed.remotePort);
            target.localPort = uint16_t(parsed.localPort);
            break;
        case 1:
            target.kind = LinkTarget::Kind::Usb;
            target.usbIndex = parsed.usbIndex;
            break;
        default:
            target.port = parsed.comPort != 0 ? "COM" + std::to_string(parsed.comPort) : std::string(parsed.device);
            target.device = parsed.device;
            break;
    }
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
        const std::string pid = proc.path().filename().string();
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
            found.append(found.empty() ? "" : ", ").append(pid).append(" (").append(name).append(")");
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
    if (QX_OpenTarget((target_.port + ":baud=" + std::to_string(target_.baud)).c_str()) == 0)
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
    const std::string text =
        "udp:" + target_.host + ":" + std::to_string(target_.remotePort) + ":" + std::to_string(target_.localPort);
    if (QX_OpenTarget(text.c_str()) == 0)
        return true;
    error_ = LibraryReason();
    return false;
}

bool Link::OpenUsb() {
    if (QX_OpenTarget(("usb:" + std::to_string(target_.usbIndex)).c_str()) == 0)
        return true;
    const std::string reason = LibraryReason();
    error_ = reason.rfind("no USB reader found", 0) == 0
                 ? "no USB reader found (plugged in? udev rule installed? try: qxctl --port usb doctor)"
                 : reason;
    return false;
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
