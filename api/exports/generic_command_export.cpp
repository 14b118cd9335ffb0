// Any command code with any payload, framed here rather than through Execute: the caller picks the
// frame's time byte, may send without waiting, and auto-read mode is left as it is.
#include <cstring>
#include <mutex>

#include "protocol/command_routine.h"
#include "qxapi.h"
#include "transport/communication.h"

namespace {
constexpr uint16_t kReplyTimeoutMs = 100;
// The block is 256 bytes: command code, (ignored) length, time byte, then at most 253 payload bytes.
constexpr int32_t kBlockPayloadOffset = 3;
constexpr int32_t kMaxLengthByte = 256 - kBlockPayloadOffset + 1;
}  // namespace

extern "C" QXAPI_EXPORT int32_t QXAPI_CALL GenericCMD(int32_t addr, uint8_t waitReply, uint8_t *block,
                                                      int32_t *length) {
    if (qx::AddressTooHigh(addr) || block == nullptr || length == nullptr)
        return qx::kFailed;
    if (*length < 1 || *length > kMaxLengthByte)
        return qx::kFailed;
    const auto payloadLen = static_cast<uint16_t>(*length - 1);

    qx::Reader &cmd = qx::CallerReader();
    uint8_t request[1024] = {};
    uint8_t reply[1024] = {};
    std::lock_guard<std::recursive_mutex> guard(cmd.Lock());
    try {
        uint16_t requestLen = 0;
        if (!cmd.BuildFrame(addr, block[0], payloadLen, block[2], block + kBlockPayloadOffset, request, &requestLen))
            return qx::kFailed;
        if (cmd.Link().SendFrame(request, requestLen) != 0)
            return qx::kFailed;
        if (waitReply == 0)
            return 0;
        uint16_t received = 0;
        if (cmd.Link().ReceiveFrame(reply, &received, kReplyTimeoutMs, nullptr) != 0) {
            *length = 0;
            return qx::kFailed;
        }
        uint16_t dataLen = 0;
        const int32_t r = cmd.CheckReply(reply, received, block, &dataLen);
        *length = r == 0 ? dataLen : 0;
        return r;
    } catch (...) {
        *length = 0;
        return qx::kFailed;
    }
}
