// Opening a link from its parsed target (transport/link_target.h): the same steps a host takes with
// OpenComm, QX_UDPRun and QX_SetRemoteIPPort, or SearchAndOpenUSBPorts and UsingUSBPort.
#include <string>

#include "qxapi.h"
#include "transport/communication.h"

namespace {
constexpr int32_t kDefaultBaud = 9600;
}  // namespace

int LinkSelector::OpenTarget(const QXTarget &target) {
    SetType(static_cast<uint8_t>(target.linkType));
    switch (target.linkType) {
        case kLinkSerial: {
            const int32_t baud = target.baud != 0 ? target.baud : kDefaultBaud;
            return target.comPort != 0 ? OpenSerialPort(static_cast<uint16_t>(target.comPort), baud)
                                       : OpenSerialDevice(target.device, baud);
        }
        case kLinkUdp: {
            char ip[17];
            if (!ResolveIPv4(target.host, ip)) {
                Failure(kLinkUdp, std::string("cannot resolve ") + target.host + " to an IPv4 address");
                return -1;
            }
            if (StartUdp(static_cast<uint16_t>(target.localPort)) != 0)
                return -1;
            SetUdpRemote(ip, static_cast<uint16_t>(target.remotePort));
            return 0;
        }
        case kLinkUsb: {
            const int found = SearchUsb();
            if (found == 0)
                return -1;
            if (target.usbIndex >= found) {
                CloseUsb();
                Failure(kLinkUsb,
                        "no USB reader " + std::to_string(target.usbIndex) + " (found " + std::to_string(found) + ")");
                return -1;
            }
            SelectUsb(target.usbIndex);
            return 0;
        }
        default:
            return -1;
    }
}
