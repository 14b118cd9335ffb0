/*
 * Converts between hex text and bytes, and takes apart and builds the frames that the scripted
 * readers exchange with the library. ParseRequest checks a whole frame before it fills a Request;
 * ReplyTo then takes header and address from that Request and lets ReplyFrame add length and check
 * byte.
 */
#include "support/frames.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace qxtest {

Bytes Hex(const std::string &text) {
    Bytes out;
    // The first digit of a pair, or -1 when none is waiting. Spaces may even split a pair: "0 2"
    // gives 02.
    int hi = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("not hex: " + text);
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<uint8_t>(hi * 16 + v));
            hi = -1;
        }
    }
    if (hi >= 0)
        throw std::invalid_argument("odd hex: " + text);
    return out;
}

std::string ToHex(const Bytes &bytes) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A space, two digits and the terminator fill buf exactly.
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

Bytes Seq(size_t n, uint8_t first) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool ParseRequest(const Bytes &f, Request &out) {
    if (f.size() < 8 || f[0] != 0x02 || f.back() != 0x03)
        return false;
    // The length byte counts the time byte too, so 1 means no payload and 0 stands for 256, a
    // payload of 255.
    const size_t n = f[4] == 0 ? 255 : f[4] - 1u;
    if (f.size() != n + 8)
        return false;
    uint8_t x = 0;
    for (size_t i = 1; i < f.size() - 2; ++i)
        x ^= f[i];
    if (x != f[f.size() - 2])
        return false;
    out.raw = f;
    out.header = f[1];
    out.address = f[2];
    out.command = f[3];
    out.timeByte = f[5];
    out.payload.assign(f.begin() + 6, f.begin() + 6 + static_cast<long>(n));
    return true;
}

// The length is one byte, so data may hold at most 255 bytes.
Bytes ReplyFrame(uint8_t header, uint8_t address, const Bytes &data) {
    Bytes f;
    f.reserve(data.size() + 6);
    for (const uint8_t b : {uint8_t{0x02}, header, address, static_cast<uint8_t>(data.size())})
        f.push_back(b);
    for (const uint8_t b : data)
        f.push_back(b);
    uint8_t x = 0;
    for (size_t i = 1; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    f.push_back(0x03);
    return f;
}

Bytes ReplyTo(const Request &request, const Bytes &data) {
    return ReplyFrame(request.header, request.address, data);
}

}  // namespace qxtest
