// Attached USB readers reached through libusb (device paths and pipe names in usb_device.h).
#include "transport/usb_device.h"

#ifdef QX_HAVE_LIBUSB

#include <libusb.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr char kReaderClass[] = "{CD376C5B-1576-408E-A592-03F7B8552681}";
constexpr int kReaderInterface = 0;

struct Identity {
    uint16_t vid;
    uint16_t pid;
};
constexpr Identity kIdentities[] = {{0x0471, 0x0666}, {0x04d8, 0x000c}};

// One libusb context for the library. Pipes keep it alive, so it outlasts every open pipe even when
// static objects are destroyed at unload.
struct Context {
    libusb_context *ctx = nullptr;
    bool ok = false;
    Context() { ok = libusb_init(&ctx) == 0; }
    ~Context() {
        if (ok)
            libusb_exit(ctx);
    }
};

std::shared_ptr<Context> SharedContext() {
    static std::shared_ptr<Context> context = std::make_shared<Context>();
    return context;
}

// "<bus>-<port>.<port>..." of a device, as it appears in its device path.
std::string Location(libusb_device *dev) {
    uint8_t ports[8];
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    if (n <= 0)
        return {};
    std::string loc = std::to_string(libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            loc += ".";
        loc += std::to_string(ports[i]);
    }
    return loc;
}

std::string DevicePath(uint16_t vid, uint16_t pid, const std::string &location) {
    char head[64];
    std::snprintf(head, sizeof head, "\\\\?\\usb#vid_%04x&pid_%04x#", vid, pid);
    return head + location + "#" + kReaderClass;
}

bool IsReader(const libusb_device_descriptor &d) {
    for (const Identity &id : kIdentities)
        if (d.idVendor == id.vid && d.idProduct == id.pid)
            return true;
    return false;
}

// An opened reader with its first interface claimed; shared by the reader's write and read pipes.
struct Device {
    std::shared_ptr<Context> context;
    libusb_device_handle *handle = nullptr;
    bool detachedByHand = false;  // the kernel driver was detached without libusb's auto-detach
    ~Device() {
        libusb_release_interface(handle, kReaderInterface);
        // Auto-detach gives the interface back to its driver on release; a driver detached by hand
        // is given it back here.
        if (detachedByHand)
            libusb_attach_kernel_driver(handle, kReaderInterface);
        libusb_close(handle);
    }
};

std::mutex g_devicesLock;
std::map<std::string, std::weak_ptr<Device>> g_devices;

std::shared_ptr<Device> OpenDevice(const std::shared_ptr<Context> &context, const std::string &devicePath) {
    std::lock_guard<std::mutex> g(g_devicesLock);
    if (auto existing = g_devices[devicePath].lock())
        return existing;
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(context->ctx, &list);
    std::shared_ptr<Device> opened;
    for (ssize_t i = 0; i < n && !opened; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0 || !IsReader(d))
            continue;
        if (DevicePath(d.idVendor, d.idProduct, Location(list[i])) != devicePath)
            continue;
        libusb_device_handle *h = nullptr;
        if (libusb_open(list[i], &h) != 0)
            break;
        // A kernel driver holding the interface is detached while the library uses the reader, and
        // re-attached when the library lets the reader go.
        bool detachedByHand = false;
        if (libusb_set_auto_detach_kernel_driver(h, 1) != LIBUSB_SUCCESS &&
            libusb_kernel_driver_active(h, kReaderInterface) == 1)
            detachedByHand = libusb_detach_kernel_driver(h, kReaderInterface) == LIBUSB_SUCCESS;
        if (libusb_claim_interface(h, kReaderInterface) != 0) {
            if (detachedByHand)
                libusb_attach_kernel_driver(h, kReaderInterface);
            libusb_close(h);
            break;
        }
        opened = std::make_shared<Device>();
        opened->context = context;
        opened->handle = h;
        opened->detachedByHand = detachedByHand;
    }
    if (n >= 0)
        libusb_free_device_list(list, 1);
    if (opened)
        g_devices[devicePath] = opened;
    return opened;
}

// Finds the endpoint that a pipe name stands for on the first interface: its address and whether it
// uses interrupt transfers (otherwise bulk).
bool ResolveEndpoint(libusb_device_handle *h, const std::string &pipeName, UsbPipeDirection dir, uint8_t *address,
                     bool *interrupt) {
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(h), &config) != 0)
        return false;
    bool found = false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor &intf = config->interface[0].altsetting[0];
        unsigned n = 0;
        int index = -1;
        int wanted = -1;
        if (std::sscanf(pipeName.c_str(), "PIPE%2u", &n) == 1 && pipeName.size() == 6)
            index = static_cast<int>(n);
        else if (std::sscanf(pipeName.c_str(), "MCHP_EP%u", &n) == 1 && n < 16)
            wanted = static_cast<int>(n) | (dir == UsbPipeDirection::Read ? LIBUSB_ENDPOINT_IN : 0);
        for (int i = 0; i < intf.bNumEndpoints && !found; ++i) {
            const libusb_endpoint_descriptor &ep = intf.endpoint[i];
            if (i == index || ep.bEndpointAddress == wanted) {
                *address = ep.bEndpointAddress;
                *interrupt = (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                found = true;
            }
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

class LibusbPipe final : public UsbPipe {
public:
    LibusbPipe(std::shared_ptr<Device> device, uint8_t endpoint, bool interrupt)
        : device_(std::move(device)), endpoint_(endpoint), interrupt_(interrupt) {}

    long Write(const uint8_t *bytes, size_t count, unsigned timeoutMs) override {
        return Transfer(const_cast<uint8_t *>(bytes), count, timeoutMs);
    }
    long Read(uint8_t *buffer, size_t capacity, unsigned timeoutMs) override {
        return Transfer(buffer, capacity, timeoutMs);
    }
    // libusb's synchronous transfers withdraw themselves when their time runs out.
    void Cancel() override {}

private:
    long Transfer(uint8_t *data, size_t count, unsigned timeoutMs) {
        int done = 0;
        const int len = static_cast<int>(count);
        // libusb reads 0 as "no limit"; a zero-wait look for a waiting report gets the shortest wait.
        timeoutMs = timeoutMs == 0 ? 1 : timeoutMs;
        const int r = interrupt_ ? libusb_interrupt_transfer(device_->handle, endpoint_, data, len, &done, timeoutMs)
                                 : libusb_bulk_transfer(device_->handle, endpoint_, data, len, &done, timeoutMs);
        if (r == LIBUSB_ERROR_TIMEOUT)
            return kUsbTimedOut;
        if (r == LIBUSB_ERROR_OVERFLOW)
            return static_cast<long>(count) + 1;  // a report larger than the buffer
        return r == 0 ? done : -1;
    }

    std::shared_ptr<Device> device_;
    uint8_t endpoint_;
    bool interrupt_;
};

}  // namespace

bool usb_libusb::Available() {
    return SharedContext()->ok;
}

bool usb_libusb::Enumerate(const char *classId, std::vector<std::string> &paths) {
    paths.clear();
    const std::shared_ptr<Context> context = SharedContext();
    if (!context->ok)
        return false;
    if (classId == nullptr || std::strcmp(classId, kReaderClass) != 0)
        return true;  // attached readers are listed under the class that covers both identities
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(context->ctx, &list);
    if (n < 0)
        return false;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0 || !IsReader(d))
            continue;
        const std::string location = Location(list[i]);
        if (!location.empty())
            paths.push_back(DevicePath(d.idVendor, d.idProduct, location));
    }
    libusb_free_device_list(list, 1);
    return true;
}

std::unique_ptr<UsbPipe> usb_libusb::Open(const char *classId, const std::string &devicePath,
                                          const std::string &pipeName, UsbPipeDirection dir) {
    const std::shared_ptr<Context> context = SharedContext();
    if (!context->ok || classId == nullptr || std::strcmp(classId, kReaderClass) != 0)
        return nullptr;
    std::shared_ptr<Device> device = OpenDevice(context, devicePath);
    if (!device)
        return nullptr;
    uint8_t endpoint = 0;
    bool interrupt = false;
    if (!ResolveEndpoint(device->handle, pipeName, dir, &endpoint, &interrupt))
        return nullptr;
    return std::make_unique<LibusbPipe>(std::move(device), endpoint, interrupt);
}

#else  // built without libusb: no attached readers

bool usb_libusb::Available() {
    return false;
}

bool usb_libusb::Enumerate(const char *, std::vector<std::string> &paths) {
    paths.clear();
    return false;
}

std::unique_ptr<UsbPipe> usb_libusb::Open(const char *, const std::string &, const std::string &, UsbPipeDirection) {
    return nullptr;
}

#endif
