// The least a host can do for one exchange on a serial line, the floor the library is measured
// against: one write of the request, then one blocking read, which returns the whole reply when the
// reader sent it at once (a further read only if it did not). No poll, no purge, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MinimalSerial {
public:
    explicit MinimalSerial(const std::string &path);  // raw 8N1 at 115200 baud, blocking reads
    ~MinimalSerial();
    MinimalSerial(const MinimalSerial &) = delete;
    MinimalSerial &operator=(const MinimalSerial &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The reply frame's length, or 0 when the write or a read failed or the reply would not fit.
    size_t Exchange(const uint8_t *request, size_t length, uint8_t *reply, size_t capacity);

private:
    int fd_ = -1;
};
