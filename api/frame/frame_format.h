// The frame format shared by the protocol (which lays out and checks frames) and the links (which find
// where a reply ends). Depends on nothing else of the library.
//
// Request: 02 | header | addr | cmd | len = N+1 | time | payload[N] | BCC | 03
// Reply:   02 | header | addr | L | data[L] | BCC | 03
// BCC = XOR from the header through the last payload/data byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint16_t kMaxPayload = 254;   // the length byte carries payload + 1 in 8 bits
constexpr uint16_t kFrameOverhead = 8;  // request bytes around the payload
constexpr uint16_t kReplyOverhead = 6;  // reply bytes around the data field
constexpr uint16_t kReplyLengthAt = 3;  // index of the reply's length byte L
constexpr uint16_t kMaxReplyFrame = 255 + kReplyOverhead;

// The check byte over count bytes starting at bytes (pass the frame from its header byte on).
constexpr uint8_t CheckByte(const uint8_t *bytes, size_t count) {
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

// The whole reply frame's length for its length byte L.
constexpr unsigned ReplyFrameLength(uint8_t lengthByte) {
    return lengthByte + static_cast<unsigned>(kReplyOverhead);
}
}  // namespace qx
