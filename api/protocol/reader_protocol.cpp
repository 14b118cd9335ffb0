#include "protocol/reader_protocol.h"

bool TReader_Protocol::BuildFrame(int32_t address, uint8_t command, uint16_t payloadLen, uint8_t timeByte,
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

    uint16_t position = 0;
    uint8_t bcc = 0;
    auto append = [&](uint8_t b) {
        frame[position++] = b;
        bcc ^= b;
    };
    frame[position++] = qx::kStx;
    append(header_);
    append(addressByte);
    append(command);
    append(static_cast<uint8_t>(payloadLen + 1));
    append(timeByte);
    for (uint16_t i = 0; i < payloadLen; ++i)
        append(payload[i]);
    frame[position++] = bcc;
    frame[position++] = qx::kEtx;
    *frameLen = position;
    return true;
}

int32_t TReader_Protocol::CheckReply(const uint8_t *reply, uint16_t receivedLen, uint8_t *data,
                                     uint16_t *dataLen) const {
    if (reply == nullptr || data == nullptr || dataLen == nullptr || receivedLen == 0)
        return -1;
    *dataLen = 0;
    auto at = [&](unsigned i) -> uint8_t { return i < receivedLen ? reply[i] : 0; };

    const unsigned total = at(3) + 6u;
    if (total <= 6)
        return 4;
    if (at(0) != qx::kStx)
        return 2;
    if (at(1) != header_)
        return 5;
    if (at(2) != expectedAddress_ && expectedAddress_ != 0)
        return 8;
    uint8_t x = 0;
    for (unsigned i = 1; i <= total - 3; ++i)
        x ^= at(i);
    if (at(total - 2) != x)
        return 7;
    if (at(total - 1) != qx::kEtx)
        return 3;

    const uint16_t len = at(3);
    for (uint16_t i = 0; i < len; ++i)
        data[i] = at(4u + i);
    *dataLen = len;
    return 0;
}
