// Minimal hosts for the virtual reader that use plain system calls only: a serial client on the
// pseudo-terminal, a UDP client and a USB-pipe client. Tests and benchmarks use them as a baseline
// that owes nothing to the host library.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>

#include "core/bytes.h"

namespace qxsim {

class RawSerial {
public:
    // Opens the device raw at `baud` (9600 ... 115200). Throws std::runtime_error.
    RawSerial(const std::string &path, unsigned baud = 115200);
    ~RawSerial();
    RawSerial(const RawSerial &) = delete;
    RawSerial &operator=(const RawSerial &) = delete;

    bool Write(const Bytes &b);
    // Reads one reply frame by its length byte; each byte must come within `byte_ms`.
    std::optional<Bytes> ReadReply(int byte_ms = 500);
    // Everything that arrives until the line is quiet for `quiet_ms`.
    Bytes ReadQuiet(int quiet_ms);
    // Purges the input, writes, then reads the header and the rest of the reply separately.
    std::optional<Bytes> Exchange(const Bytes &request, int byte_ms = 500);
    // The least a host must do: one write, then reads of as much as has arrived into `reply` until
    // the frame is complete (normally one read); no purge, no allocation. The frame's length, or 0.
    size_t ExchangeMinimal(const uint8_t *request, size_t n, uint8_t *reply, size_t capacity, int wait_ms = 500);
    void SetBaud(unsigned baud);
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class RawUdp {
public:
    // Sends to 127.0.0.1:port (or `address`) from an ephemeral local port.
    explicit RawUdp(uint16_t port, const std::string &address = "127.0.0.1");
    ~RawUdp();
    RawUdp(const RawUdp &) = delete;
    RawUdp &operator=(const RawUdp &) = delete;

    bool Send(const Bytes &b);
    // One datagram, or nullopt after `timeout_ms`. `from_port` gets the sender's port.
    std::optional<Bytes> Receive(int timeout_ms, uint16_t *from_port = nullptr);
    std::optional<Bytes> Exchange(const Bytes &request, int timeout_ms = 500);
    uint16_t LocalPort() const;

private:
    int fd_ = -1;
    sockaddr_in to_{};
};

// A loopback UDP port nothing is bound to at the moment of the call (for a host's own socket).
uint16_t FreeUdpPort();

class RawUsb {
public:
    // Connects to the pipes of a device directory and says hello on both ('W', 'R').
    RawUsb(const std::string &device_dir, const std::string &write_pipe, const std::string &read_pipe);
    ~RawUsb();
    RawUsb(const RawUsb &) = delete;
    RawUsb &operator=(const RawUsb &) = delete;

    bool Write(const Bytes &request);
    // One packet (report), or nullopt after `timeout_ms`.
    std::optional<Bytes> ReadPacket(int timeout_ms);
    // A whole reply: packets until the frame's length is complete.
    std::optional<Bytes> ReadReply(int timeout_ms = 500);

private:
    int w_ = -1, r_ = -1, dirfd_ = -1;
};

}  // namespace qxsim
