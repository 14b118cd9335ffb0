/*
 * Merges simulated and libusb devices behind two calls, one listing device paths and one opening a
 * pipe below such a path.
 */
#include "transport/usb_device.h"

bool UsbEnumerate(const char *classId, std::vector<std::string> &paths) {
    paths.clear();
    std::vector<std::string> simulated;
    std::vector<std::string> attached;
    const bool simOk = usb_sim::Enumerate(classId, simulated);
    const bool usbOk = usb_libusb::Available() && usb_libusb::Enumerate(classId, attached);
    paths = std::move(simulated);
    paths.insert(paths.end(), attached.begin(), attached.end());
    // True with an empty list means a provider could look but found nothing.
    return simOk || usbOk;
}

std::unique_ptr<UsbPipe> UsbOpenPipe(const char *classId, const std::string &pipePath, UsbPipeDirection dir) {
    // Device paths contain backslashes themselves, so only the last one separates the pipe name.
    const size_t cut = pipePath.rfind('\\');
    if (cut == std::string::npos || cut + 1 >= pipePath.size())
        return nullptr;
    const std::string devicePath = pipePath.substr(0, cut);
    const std::string pipeName = pipePath.substr(cut + 1);
    if (auto pipe = usb_sim::Open(classId, devicePath, pipeName, dir))
        return pipe;
    if (usb_libusb::Available())
        return usb_libusb::Open(classId, devicePath, pipeName, dir);
    return nullptr;
}
