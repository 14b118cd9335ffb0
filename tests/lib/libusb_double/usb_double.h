// A stand-in for the libusb calls of the library's USB provider: a shared library with libusb's own
// symbols, linked ahead of the real one into the test that uses it. It presents the devices a test
// adds, with their descriptors, a kernel driver holding each interface, and transfers that reach a
// scripted reader. The control functions below are the test's side.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace usbdouble {

using Bytes = std::vector<uint8_t>;

struct Endpoint {
    uint8_t address;     // bit 7 set: IN
    uint8_t attributes;  // 2 bulk, 3 interrupt
};

struct DeviceLayout {
    uint16_t vid;
    uint16_t pid;
    uint8_t bus;
    std::vector<uint8_t> ports;
    std::vector<Endpoint> endpoints;  // of interface 0, in descriptor order
};

// What one transfer asked for and what it got.
struct Transfer {
    int device;
    uint8_t endpoint;
    bool interrupt;
    unsigned timeoutMs;
    int result;  // a libusb result code
};

// The reports a reader sends back for one request written to device.
using Responder = std::function<std::vector<Bytes>(int device, const Bytes &request)>;

// Forgets every device and record. autoDetach: whether the system supports libusb's auto-detach.
void Reset(bool autoDetach);
// Plugs a device in (at the end of the device list); returns its number.
int Add(const DeviceLayout &layout);
// Unplugs a device: its transfers fail at once (a waiting read is woken) and it leaves the list.
void Unplug(int device);
void SetResponder(Responder responder);
// Queues a report on the device's IN endpoints as if the reader had sent it by itself.
void Push(int device, const Bytes &report);

std::vector<Transfer> Transfers();
bool KernelDriverActive(int device);
bool Claimed(int device);
int OpenHandles(int device);

}  // namespace usbdouble
