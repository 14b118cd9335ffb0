// SerialPort: one serial port, 8N1 raw, reading replies against the frame's own length byte.
//
// Port n is the device named by the environment variable QXAPI_COM<n> (read at each open); without it,
// /dev/ttyS<n-1>. A port opened by its device path uses that path instead. Each byte of a reply must
// arrive within 500 ms of the start of its read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/frame_format.h"

class SerialPort {
public:
    static constexpr int kOpenFailed = 69;
    static constexpr int kByteWaitMs = 500;

    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    int Open();                                       // 0, or 69 with Problem() telling why
    int Close();                                      // 0, or 69 when not open
    int Write(const uint8_t *bytes, uint16_t count);  // bytes written or -1
    // One reply frame after a write (its length, 0 on any failure), or, with no request outstanding,
    // every byte until 500 ms of silence, at most capacity bytes (serial_port_read.cpp).
    int Read(uint8_t *buffer, uint16_t capacity);
    // One more reply frame for the request that is out, after a frame that belonged to another one.
    int ReadAnotherReply(uint8_t *buffer, uint16_t capacity) {
        awaitingReply_ = 1;
        return Read(buffer, capacity);
    }

    bool IsOpen() const { return open_ != 0; }
    bool AwaitingReply() const { return awaitingReply_ != 0; }
    std::string DeviceName() const { return devicePath.empty() ? DevicePathForPort(portNumber) : devicePath; }
    static std::string DevicePathForPort(uint16_t port);
    static bool IsSupportedBaud(int32_t baud);
    // Why the last Open failed ("/dev/ttyUSB0: permission denied"), empty after a successful one.
    const std::string &Problem() const { return problem_; }
    // The reply the last framed read refused itself (no STX, wrong BCC): why, and its bytes; empty
    // reason when the last read refused none.
    const std::string &RejectedReason() const { return rejectedReason_; }
    const uint8_t *RejectedBytes() const { return rejected_; }
    size_t RejectedLength() const { return rejectedLength_; }

    uint16_t portNumber = 1;
    int32_t baudRate = 9600;
    char parity = 'n';
    uint16_t dataBits = 8;
    uint16_t stopBits = 1;
    std::string devicePath;  // set: the port is this device, whatever its number

private:
    // The device QXAPI_COMn names for a port number, or "" when the variable is not set.
    static std::string EnvironmentPathForPort(uint16_t port);
    bool Fill();  // waits for bytes and takes what the driver holds into rx_
    bool ReadExactly(uint8_t *bytes, size_t count);
    bool FindStx();
    int ReadReplyFrame(uint8_t *buffer, uint16_t capacity);
    void DropBuffered() { rxHead_ = rxTail_ = 0; }

    void Reject(const std::string &reason, const uint8_t *frame, size_t length);

    std::string problem_;
    std::string rejectedReason_;
    uint8_t rejected_[qx::kMaxReplyFrame] = {};
    size_t rejectedLength_ = 0;
    int fd_ = -1;
    uint8_t open_ = 0;
    uint8_t awaitingReply_ = 0;
    // Bytes already taken from the driver but not yet consumed by a read.
    uint8_t rx_[512];
    size_t rxHead_ = 0;
    size_t rxTail_ = 0;
};
