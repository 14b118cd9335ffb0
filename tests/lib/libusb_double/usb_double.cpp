/*
 * Replaces the libusb calls with a set of devices held in memory, which a test adds, unplugs and
 * scripts. The control functions and the exported libusb functions share one State, whose mutex
 * guards whatever can change after a device is added. An OUT transfer hands its bytes to the
 * responder and queues the replies on the device, and an IN transfer takes one queued report or
 * waits for it. Transfers are logged with their result for the test to inspect. Devices stay
 * allocated once added, so pointers and handles the library still holds remain valid after a reset
 * or an unplug.
 */
#include "usb_double.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

// C linkage and default visibility let these functions be found under libusb's plain names, even
// in a build that hides symbols.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

struct libusb_context {
    int unused = 0;
};

// A new device starts plugged in, with a kernel driver on its interface, so it cannot be claimed
// until that driver is detached.
struct libusb_device {
    int number = 0;
    usbdouble::DeviceLayout layout;
    bool plugged = true;
    bool driverActive = true;
    bool claimed = false;
    bool autoDetachOnClaim = false;  // set on a handle, kept here: one handle per device in use
    // Remembers that the claim took the driver off, so that the release gives back only a driver
    // removed that way.
    bool detachedByAuto = false;
    int handles = 0;
    // One entry is one report; a read takes a whole entry and does not join two.
    std::deque<usbdouble::Bytes> in;
    // Filled once when the device is added. Configuration descriptors point straight into it, so
    // it must not change afterwards.
    std::vector<libusb_endpoint_descriptor> endpoints;
};

// Claim and driver state live in the device, so two handles to one device see the same state.
struct libusb_device_handle {
    libusb_device *device;
};

namespace {

struct State {
    std::mutex mu;
    std::condition_variable cv;
    // Entries are not removed, so a device's number stays its index here, and the unique_ptr keeps
    // its address fixed while the vector grows.
    std::vector<std::unique_ptr<libusb_device>> devices;
    bool autoDetach = true;
    usbdouble::Responder responder;
    std::vector<usbdouble::Transfer> transfers;
};

State &S() {
    static State *s = new State;  // outlives every static object of the program
    return *s;
}

const libusb_endpoint_descriptor *FindEndpoint(libusb_device *d, unsigned char endpoint) {
    for (const auto &e : d->endpoints)
        if (e.bEndpointAddress == endpoint)
            return &e;
    return nullptr;
}

// Shared body of the bulk and interrupt calls. An unplugged device is reported first, then a wrong
// endpoint, type or missing claim. Log entries are added when a transfer ends, so they stand in
// order of completion.
int Transfer(libusb_device_handle *h, unsigned char endpoint, unsigned char *data, int length, int *transferred,
             unsigned int timeout, bool interrupt) {
    State &s = S();
    std::unique_lock<std::mutex> g(s.mu);
    libusb_device *d = h->device;
    if (transferred)
        *transferred = 0;
    // Must be called with the mutex held, since it appends to the shared log.
    auto record = [&](int result) {
        s.transfers.push_back({d->number, endpoint, interrupt, timeout, result});
        return result;
    };
    if (!d->plugged)
        return record(LIBUSB_ERROR_NO_DEVICE);
    const libusb_endpoint_descriptor *e = FindEndpoint(d, endpoint);
    const bool isInterrupt = e && (e->bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
    // The transfer type has to fit the endpoint: a bulk call on an interrupt endpoint fails just
    // like one on an unknown endpoint.
    if (e == nullptr || !d->claimed || isInterrupt != interrupt)
        return record(LIBUSB_ERROR_IO);
    if ((endpoint & LIBUSB_ENDPOINT_IN) == 0) {
        const usbdouble::Bytes request(data, data + length);
        // The responder is copied and then run without the mutex, because it may call Unplug or
        // Push, which lock the same mutex and would otherwise deadlock.
        const usbdouble::Responder responder = s.responder;
        g.unlock();
        std::vector<usbdouble::Bytes> replies;
        if (responder)
            replies = responder(d->number, request);
        g.lock();
        // The responder may have unplugged the device in the meantime. The write then fails, its
        // replies are dropped and the transferred count stays 0.
        if (!d->plugged)
            return record(LIBUSB_ERROR_NO_DEVICE);
        for (auto &r : replies)
            d->in.push_back(std::move(r));
        s.cv.notify_all();
        if (transferred)
            *transferred = length;
        return record(LIBUSB_SUCCESS);
    }
    // libusb reads a timeout of 0 as no limit; ten seconds stand for that here.
    const auto wait = std::chrono::milliseconds(timeout == 0 ? 10000 : timeout);
    // Returns at once if a report is already queued. The condition is false only when the time ran
    // out with the device still plugged in and nothing to read.
    if (!s.cv.wait_for(g, wait, [&] { return !d->in.empty() || !d->plugged; }))
        return record(LIBUSB_ERROR_TIMEOUT);
    // Unplugging wins over queued reports, which can no longer be read.
    if (!d->plugged)
        return record(LIBUSB_ERROR_NO_DEVICE);
    usbdouble::Bytes report = std::move(d->in.front());
    d->in.pop_front();
    // A report longer than the buffer is cut: with 64 bytes and room for 8, the first 8 are
    // copied, the rest are lost and the result is an overflow.
    const int n = std::min<int>(length, static_cast<int>(report.size()));
    std::memcpy(data, report.data(), static_cast<size_t>(n));
    if (transferred)
        *transferred = n;
    return record(static_cast<int>(report.size()) > length ? LIBUSB_ERROR_OVERFLOW : LIBUSB_SUCCESS);
}

}  // namespace

namespace usbdouble {

// Old devices are only marked unplugged, so numbering goes on: after a reset with one device
// present, the next Add returns 1. Tests must use the returned number. A read still waiting is
// woken and fails with no device.
void Reset(bool autoDetach) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    for (auto &d : s.devices)
        d->plugged = false;  // kept allocated: the library may still hold handles
    s.autoDetach = autoDetach;
    s.responder = nullptr;
    s.transfers.clear();
    s.cv.notify_all();
}

int Add(const DeviceLayout &layout) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    auto d = std::make_unique<libusb_device>();
    // Taken before the push, so the number equals the index the device is about to get.
    d->number = static_cast<int>(s.devices.size());
    d->layout = layout;
    for (const Endpoint &e : layout.endpoints) {
        libusb_endpoint_descriptor ed{};
        ed.bLength = LIBUSB_DT_ENDPOINT_SIZE;
        ed.bDescriptorType = LIBUSB_DT_ENDPOINT;
        ed.bEndpointAddress = e.address;
        ed.bmAttributes = e.attributes;
        ed.wMaxPacketSize = 64;
        ed.bInterval = (e.attributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT ? 1 : 0;
        d->endpoints.push_back(ed);
    }
    s.devices.push_back(std::move(d));
    return static_cast<int>(s.devices.size()) - 1;
}

// Wakes waiting reads so that they fail at once instead of running into their timeout. An unknown
// number throws from at(), here and in the other functions that take one.
void Unplug(int device) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    s.devices.at(static_cast<size_t>(device))->plugged = false;
    s.cv.notify_all();
}

// Without a responder writes still succeed, but no reports are queued for them.
void SetResponder(Responder responder) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    s.responder = std::move(responder);
}

// Queues a report that no request asked for, as when input is already waiting before a command.
void Push(int device, const Bytes &report) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    s.devices.at(static_cast<size_t>(device))->in.push_back(report);
    s.cv.notify_all();
}

// Returns a copy, so a test can go through it while further transfers are logged.
std::vector<Transfer> Transfers() {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    return s.transfers;
}

bool KernelDriverActive(int device) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    return s.devices.at(static_cast<size_t>(device))->driverActive;
}

bool Claimed(int device) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    return s.devices.at(static_cast<size_t>(device))->claimed;
}

int OpenHandles(int device) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    return s.devices.at(static_cast<size_t>(device))->handles;
}

}  // namespace usbdouble

// ---- the libusb calls of the provider ----

DOUBLE_EXPORT int LIBUSB_CALL libusb_init(libusb_context **ctx) {
    if (ctx)
        *ctx = new libusb_context;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT void LIBUSB_CALL libusb_exit(libusb_context *ctx) {
    delete ctx;
}

DOUBLE_EXPORT ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context *, libusb_device ***list) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    std::vector<libusb_device *> plugged;
    for (auto &d : s.devices)
        if (d->plugged)
            plugged.push_back(d.get());
    // The extra zeroed entry is the null that ends the list, as in libusb. The list holds plugged
    // devices in the order they were added, and calloc pairs with the free below.
    auto **out = static_cast<libusb_device **>(std::calloc(plugged.size() + 1, sizeof(libusb_device *)));
    std::copy(plugged.begin(), plugged.end(), out);
    *list = out;
    return static_cast<ssize_t>(plugged.size());
}

// The second argument asks for the devices to be unreferenced; it is ignored because nothing here
// counts references.
DOUBLE_EXPORT void LIBUSB_CALL libusb_free_device_list(libusb_device **list, int) {
    std::free(list);
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) {
    *desc = {};
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->idVendor = dev->layout.vid;
    desc->idProduct = dev->layout.pid;
    desc->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device *dev) {
    return dev->layout.bus;
}

// Returns the number of ports written, or an overflow without writing when the caller's array is
// too small.
DOUBLE_EXPORT int LIBUSB_CALL libusb_get_port_numbers(libusb_device *dev, uint8_t *ports, int len) {
    if (static_cast<int>(dev->layout.ports.size()) > len)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(dev->layout.ports.begin(), dev->layout.ports.end(), ports);
    return static_cast<int>(dev->layout.ports.size());
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_open(libusb_device *dev, libusb_device_handle **handle) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    if (!dev->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    ++dev->handles;
    *handle = new libusb_device_handle{dev};
    return LIBUSB_SUCCESS;
}

// Lowers the handle count and nothing else: a claim or a detached driver stays as it is, so the
// interface has to be released before closing.
DOUBLE_EXPORT void LIBUSB_CALL libusb_close(libusb_device_handle *handle) {
    State &s = S();
    {
        std::lock_guard<std::mutex> g(s.mu);
        --handle->device->handles;
    }
    delete handle;
}

DOUBLE_EXPORT libusb_device *LIBUSB_CALL libusb_get_device(libusb_device_handle *handle) {
    return handle->device;
}

// Just stores the wish; the driver comes off when the interface is claimed. With auto-detach
// turned off in Reset this reports not supported, and the caller has to detach by hand.
DOUBLE_EXPORT int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle *handle, int enable) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    if (!s.autoDetach)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    handle->device->autoDetachOnClaim = enable != 0;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle *handle, int interface) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    if (!handle->device->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    return interface == 0 && handle->device->driverActive ? 1 : 0;
}

// Leaves detachedByAuto alone, so a driver removed here does not return on release and must be
// attached explicitly.
DOUBLE_EXPORT int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle *handle, int interface) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    if (interface != 0 || !handle->device->driverActive)
        return LIBUSB_ERROR_NOT_FOUND;
    handle->device->driverActive = false;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle *handle, int interface) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    // A claimed interface refuses the driver, so the release has to come before the attach.
    if (interface != 0 || handle->device->driverActive || handle->device->claimed)
        return LIBUSB_ERROR_BUSY;
    handle->device->driverActive = true;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_claim_interface(libusb_device_handle *handle, int interface) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    libusb_device *d = handle->device;
    if (!d->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (interface != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    // This must precede the busy check, which would otherwise refuse the claim because of the very
    // driver that auto-detach is meant to remove.
    if (d->driverActive && d->autoDetachOnClaim) {
        d->driverActive = false;
        d->detachedByAuto = true;
    }
    if (d->driverActive || d->claimed)
        return LIBUSB_ERROR_BUSY;
    d->claimed = true;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_release_interface(libusb_device_handle *handle, int interface) {
    State &s = S();
    std::lock_guard<std::mutex> g(s.mu);
    libusb_device *d = handle->device;
    if (interface != 0 || !d->claimed)
        return LIBUSB_ERROR_NOT_FOUND;
    d->claimed = false;
    // The driver returns even if the device was unplugged; the return value then still reports the
    // missing device.
    if (d->detachedByAuto) {
        d->detachedByAuto = false;
        d->driverActive = true;
    }
    return d->plugged ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

// Builds one configuration with one interface and one setting from three allocations, to be freed
// by the function below. The endpoint array is borrowed from the device.
DOUBLE_EXPORT int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device *dev,
                                                                  libusb_config_descriptor **config) {
    auto *alt = new libusb_interface_descriptor{};
    alt->bLength = LIBUSB_DT_INTERFACE_SIZE;
    alt->bDescriptorType = LIBUSB_DT_INTERFACE;
    alt->bNumEndpoints = static_cast<uint8_t>(dev->endpoints.size());
    alt->endpoint = dev->endpoints.data();
    auto *intf = new libusb_interface{};
    intf->altsetting = alt;
    intf->num_altsetting = 1;
    auto *c = new libusb_config_descriptor{};
    c->bLength = LIBUSB_DT_CONFIG_SIZE;
    c->bDescriptorType = LIBUSB_DT_CONFIG;
    c->bNumInterfaces = 1;
    c->interface = intf;
    *config = c;
    return LIBUSB_SUCCESS;
}

DOUBLE_EXPORT void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor *config) {
    if (config == nullptr)
        return;
    // Freed from the inside out, because the inner pointers are reached through the outer structs.
    // The endpoints belong to the device and are left alone.
    delete config->interface->altsetting;
    delete config->interface;
    delete config;
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle *h, unsigned char endpoint, unsigned char *data,
                                                   int length, int *transferred, unsigned int timeout) {
    // The last argument is the type Transfer compares with the endpoint's own, and it is also what
    // the log records.
    return Transfer(h, endpoint, data, length, transferred, timeout, false);
}

DOUBLE_EXPORT int LIBUSB_CALL libusb_interrupt_transfer(libusb_device_handle *h, unsigned char endpoint,
                                                        unsigned char *data, int length, int *transferred,
                                                        unsigned int timeout) {
    return Transfer(h, endpoint, data, length, transferred, timeout, true);
}
