// FrameCodec: lays out request frames and checks reply frames.
//
// The layout is in frame/frame_format.h; header = 0x80 | seq<<4 | address bits 8-11.
#pragma once

#include <cstdint>

#include "frame/frame_format.h"
#include "protocol/result_codes.h"

namespace qx {
constexpr uint8_t kCmdSetDeviceAddress = 0x06;
}  // namespace qx

class FrameCodec {
public:
    // Lays out one request. Returns false (outputs untouched) when payload is null with a non-zero length,
    // an output is null, or the payload is longer than the length byte can describe. frame receives
    // payloadLen + 8 bytes and must not overlap payload.
    bool BuildFrame(int32_t address, uint8_t command, uint16_t payloadLen, uint8_t timeByte, const uint8_t *payload,
                    uint8_t *frame, uint16_t *frameLen);

    // Checks a reply against the most recent request. On success copies the data field (status first) and
    // its length. Results: 0 valid, -1 null/empty, 4 length byte 0, 2 no STX, 5 header, 8 address, 7 BCC,
    // 3 no ETX. Bytes past receivedLen read as zero (a short reply fails the BCC or ETX check).
    int32_t CheckReply(const uint8_t *reply, uint16_t receivedLen, uint8_t *data, uint16_t *dataLen) const;

    uint8_t HeaderByte() const { return header_; }
    uint8_t SequenceCounter() const { return sequence_; }
    uint8_t ExpectedReplyAddress() const { return expectedAddress_; }

protected:
    uint8_t header_ = 0;
    uint8_t sequence_ = 0;
    uint8_t expectedAddress_ = 0;
};
