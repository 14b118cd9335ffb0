#include "protocol/frame_codec.h"

#include <cstring>

bool FrameCodec::BuildFrame(int32_t address, uint8_t command, uint16_t payloadLen, uint8_t timeByte,
                            const uint8_t *payload, uint8_t *frame, uint16_t *frameLen) {
    if ((payload == nullptr && payloadLen != 0) || frame == nullptr || frameLen == nullptr)
        return false;
    if (payloadLen > qx::kMaxPayload)
        return false;

    const uint8_t seq = sequence_ % 8;
    header_ = static_cast<uint8_t>(0x80 | (seq << 4) | ((address >> 8) & 0x0F));
    sequence_ = static_cast<uint8_t>(seq + 1);
    const uint8_t addressByte = static_cast<uint8_t>(address & 0xFF);
    // The reader answers a new device address from that address.
    expectedAddress_ = command == qx::kCmdSetDeviceAddress && payloadLen >= 2 ? payload[1] : addressByte;

    frame[0] = qx::kStx;
    frame[1] = header_;
    frame[2] = addressByte;
    frame[3] = command;
    frame[4] = static_cast<uint8_t>(payloadLen + 1);
    frame[5] = timeByte;
    if (payloadLen != 0)
        std::memcpy(frame + 6, payload, payloadLen);
    uint16_t position = static_cast<uint16_t>(6 + payloadLen);
    frame[position] = qx::CheckByte(frame + 1, position - 1u);
    frame[position + 1] = qx::kEtx;
    position = static_cast<uint16_t>(position + 2);
    *frameLen = position;
    return true;
}

int32_t FrameCodec::CheckReply(const uint8_t *reply, uint16_t receivedLen, uint8_t *data, uint16_t *dataLen) const {
    if (reply == nullptr || data == nullptr || dataLen == nullptr || receivedLen == 0)
        return qx::kFailed;
    *dataLen = 0;
    // Bytes past receivedLen read as zero: a short reply is checked on a zero-padded copy.
    uint8_t padded[qx::kMaxReplyFrame] = {};
    const uint8_t lengthByte = receivedLen > qx::kReplyLengthAt ? reply[qx::kReplyLengthAt] : 0;
    const unsigned total = qx::ReplyFrameLength(lengthByte);
    const uint8_t *frame = reply;
    if (receivedLen < total) {
        std::memcpy(padded, reply, receivedLen);
        frame = padded;
    }

    if (lengthByte == 0)
        return qx::kZeroLength;
    if (frame[0] != qx::kStx)
        return qx::kNoStx;
    if (frame[1] != header_)
        return qx::kBadHeader;
    if (frame[2] != expectedAddress_ && expectedAddress_ != 0)
        return qx::kUnexpectedReply;
    if (frame[total - 2] != qx::CheckByte(frame + 1, total - 3))
        return qx::kBadCheckByte;
    if (frame[total - 1] != qx::kEtx)
        return qx::kNoEtx;

    std::memcpy(data, frame + 4, lengthByte);
    *dataLen = lengthByte;
    return qx::kOk;
}
