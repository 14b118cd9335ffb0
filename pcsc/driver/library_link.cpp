#include "library_link.h"

#include <qxapi.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qxpcsc {

namespace {

// The serial port a device path is reached through (the library names ports COMn).
constexpr int kPathPort = 99;

struct OpenLink {
    ChannelName name;
    int users = 0;
};
std::optional<OpenLink> g_link;

bool SameLink(const ChannelName &a, const ChannelName &b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
        case ChannelName::Kind::Serial:
            return a.device == b.device && a.port == b.port && a.baud == b.baud;
        case ChannelName::Kind::Udp:
            return a.host == b.host && a.port == b.port && a.localPort == b.localPort;
        case ChannelName::Kind::Usb:
            return a.usbIndex == b.usbIndex;
    }
    return false;
}

bool Open(const ChannelName &n) {
    switch (n.kind) {
        case ChannelName::Kind::Serial: {
            int port = n.port;
            if (!n.device.empty()) {
                port = kPathPort;
                ::setenv(("QXAPI_COM" + std::to_string(port)).c_str(), n.device.c_str(), 1);
            }
            QX_SetCommunicationType(0);
            return OpenComm(("COM" + std::to_string(port)).c_str(), n.baud) == 0;
        }
        case ChannelName::Kind::Udp:
            QX_SetCommunicationType(2);
            if (QX_UDPRun(uint16_t(n.localPort)) != 0)
                return false;
            if (QX_SetRemoteIPPort(n.host.c_str(), uint16_t(n.port)) != 0) {
                QX_UDPStop();
                return false;
            }
            return true;
        case ChannelName::Kind::Usb:
            QX_SetCommunicationType(1);
            if (SearchAndOpenUSBPorts() <= n.usbIndex) {
                CloseUSBPorts();
                return false;
            }
            UsingUSBPort(n.usbIndex);
            return true;
    }
    return false;
}

void Close(const ChannelName &n) {
    switch (n.kind) {
        case ChannelName::Kind::Serial:
            CloseComm();
            break;
        case ChannelName::Kind::Udp:
            QX_UDPStop();
            break;
        case ChannelName::Kind::Usb:
            CloseUSBPorts();
            break;
    }
}

}  // namespace

bool LibraryLink::Acquire(const ChannelName &name) {
    if (g_link) {
        if (!SameLink(g_link->name, name))
            return false;
        ++g_link->users;
        return true;
    }
    if (!Open(name))
        return false;
    g_link = OpenLink{name, 1};
    return true;
}

void LibraryLink::Release() {
    if (!g_link || --g_link->users > 0)
        return;
    Close(g_link->name);
    g_link.reset();
}

}  // namespace qxpcsc
