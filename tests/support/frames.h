// Frame helpers for tests, written independently of the library's codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

using Bytes = std::vector<uint8_t>;

// Parses "02 80 00" or "028000" into bytes.
Bytes Hex(const std::string &text);
std::string ToHex(const Bytes &bytes);

// n bytes counting up from first; a followed by b.
Bytes Seq(size_t n, uint8_t first = 0);
Bytes Cat(Bytes a, const Bytes &b);

// A request frame as the reader sees it.
struct Request {
    Bytes raw;
    uint8_t header = 0;
    uint8_t address = 0;
    uint8_t command = 0;
    uint8_t timeByte = 0;
    Bytes payload;
    uint8_t Sequence() const { return (header >> 4) & 0x07; }
};

// Splits a complete request frame; returns false when it is not one.
bool ParseRequest(const Bytes &frame, Request &out);

// A reply frame: 02 header address L data BCC 03.
Bytes ReplyFrame(uint8_t header, uint8_t address, const Bytes &data);
// Reply to a request with the given data field (status first), from the request's address.
Bytes ReplyTo(const Request &request, const Bytes &data);

}  // namespace qxtest
