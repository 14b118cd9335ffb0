// The transparent card exchange: the reader forwards a raw card frame (with or without CRC) and hands
// back the card's answer. The Ultralight, SHC1102 and generic card-frame exports are built on it.
#include <cstring>

#include "protocol/command_routine.h"
#include "protocol/reader.h"

int32_t qx::Reader::PassThrough(int32_t address, uint8_t command, uint8_t mode, uint8_t second, bool sendSecond,
                                uint8_t *length, uint8_t *data) {
    if (qx::AddressTooHigh(address) || length == nullptr || data == nullptr)
        return qx::kFailed;
    const uint8_t requestLen = *length;

    qx::Payload payload;
    payload.U8(mode);
    if (sendSecond)
        payload.U8(second);
    payload.Bytes(data, requestLen);
    if (!payload.Ok())
        return qx::kFailed;

    std::memset(data, 0, requestLen);
    qx::Reply reply;
    const int32_t r =
        Execute(address, command, payload.Size(), 0, payload.Data(), reply.data, &reply.len, qx::kDefaultTimeoutMs, 1);
    if (r != 0)
        return r;
    *length = static_cast<uint8_t>(reply.ResultLen());
    reply.CopyResult(data);
    return reply.Status();
}
