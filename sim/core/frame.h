// Request frames as the reader receives them and reply frames as it sends them. This is the
// reader's own codec: it shares nothing with the host library's frame code.
//
// Request: STX, header (bit 7 set, bits 6-4 sequence, bits 3-0 address bits 8-11), address bits 0-7,
//          command, length (= 1 + payload length), time byte, payload, BCC (XOR header..payload), ETX.
// Reply:   STX, header (copied from the request), reader address bits 0-7, length L, L data bytes
//          (data[0] = status), BCC (XOR header..last data byte), ETX.
#pragma once

#include <chrono>
#include <optional>

#include "bytes.h"

namespace qxsim {

enum class FrameError { None, BadStx, BadHeader, BadLength, BadBcc, BadEtx };
const char *FrameErrorName(FrameError e);

struct Request {
    uint8_t header = 0;
    uint16_t address = 0;  // 12 bits: header bits 3-0 above the address byte
    uint8_t command = 0;
    uint8_t time = 0;
    Bytes payload;
};

uint8_t Xor(const uint8_t *data, size_t n);

// Checks one whole frame (exactly its bytes, nothing after it).
FrameError ParseRequest(const uint8_t *data, size_t n, Request *out);

// Builds a reply of `data` (status first, 1..255 bytes) for a request header.
Bytes BuildReply(uint8_t header, uint8_t address, const Bytes &data);

// Builds a request the way a host would (used by raw clients, tests and benchmarks).
Bytes BuildRequest(uint16_t address, uint8_t sequence, uint8_t command, const Bytes &payload, uint8_t time = 0);

// Cuts a byte stream (the serial line) into request candidates. Bytes before an STX are dropped;
// a candidate that fails its check is handed out as malformed and scanning resumes one byte after
// its STX, so a stray 0x02 cannot swallow the real frame behind it. A partial frame older than
// `stale` when the next byte arrives is dropped.
class RequestFramer {
public:
    struct Candidate {
        Bytes bytes;
        FrameError error = FrameError::None;
        Request request;  // valid when error is None
    };
    using Clock = std::chrono::steady_clock;

    explicit RequestFramer(std::chrono::milliseconds stale = std::chrono::milliseconds(300)) : stale_(stale) {}
    std::vector<Candidate> Feed(const uint8_t *data, size_t n, Clock::time_point now = Clock::now());
    void Reset() { buf_.clear(); }
    size_t Pending() const { return buf_.size(); }

private:
    std::vector<Candidate> Scan();
    Bytes buf_;
    Clock::time_point last_{};
    std::chrono::milliseconds stale_;
};

}  // namespace qxsim
