// Receives without sending: whatever the reader sends by itself (or late) within the link's wait.
// Nothing is sent and auto-read mode is left as it is. No receive writes past the caller's buffer.
#include <mutex>

#include "protocol/reader.h"
#include "qxapi.h"

namespace {
constexpr uint16_t kMaxRawBytes = 255;
constexpr uint16_t kReadCharTimeoutMs = 200;
constexpr uint16_t kReadCharsTimeoutMs = 100;

// Record: byte 0 = number of bytes received, bytes 1..255 the bytes.
int32_t ReceiveRecord(qx::Reader &reader, uint8_t *record, uint16_t timeoutMs) {
    if (record == nullptr)
        return qx::kFailed;
    uint16_t received = 0;
    reader.ReceiveRaw(timeoutMs, record + 1, kMaxRawBytes, &received, nullptr, nullptr, true);
    record[0] = static_cast<uint8_t>(received);
    return record[0] != 0 ? 0 : -1;
}
}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL ReadOriginalData(uint16_t timeoutMs, int32_t capacity, uint8_t *data, int32_t *count) {
    if (count != nullptr)
        *count = 0;
    if (data == nullptr || capacity < 0)
        return qx::kFailed;
    const uint16_t bound = capacity == 0 || capacity > kMaxRawBytes ? kMaxRawBytes : static_cast<uint16_t>(capacity);
    uint16_t received = 0;
    const int32_t r = qx::CallerReader().ReceiveRaw(timeoutMs, data, bound, &received, nullptr, nullptr, true);
    if (count != nullptr)
        *count = r == 0 ? received : 0;
    return r;
}

QXAPI_EXPORT int32_t QXAPI_CALL ReadChar(uint8_t *record) {
    return ReceiveRecord(qx::CallerReader(), record, kReadCharTimeoutMs);
}

QXAPI_EXPORT int32_t QXAPI_CALL ReadChars(int32_t /*addr*/, uint8_t *record) {
    return ReceiveRecord(qx::CallerReader(), record, kReadCharsTimeoutMs);
}

}  // extern "C"
