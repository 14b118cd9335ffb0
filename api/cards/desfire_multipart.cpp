// The multi-part DESFire read: one request, then continuation requests while the reader has more.
#include <algorithm>
#include <cstring>

#include "cards/desfire_routine.h"
#include "protocol/reader.h"

namespace qx::desfire {

int32_t ReadInParts(qx::Reader &reader, int32_t address, uint8_t code, const Payload &first, uint16_t firstTimeoutMs,
                    PartMarker marker, uint8_t *out, int32_t *count) {
    *count = 0;
    reader.ForgetCancel();  // a cancel asked for before this read began is not meant for it
    Reply reply;
    int32_t result = Exchange(reader, address, code, first, reply, firstTimeoutMs);
    for (;;) {
        if (result != 0)
            return result;
        if (marker == PartMarker::AnyNonZero && reply.len == 1) {
            *count = 0;
            return reply.Status();
        }
        if (reply.len < 2)
            return kUnexpectedReply;
        if (reply.Status() != 0)
            return reply.Status();

        const int32_t part = reply.len - 2;
        const int32_t taken = std::min(part, kReadCapacity - *count);
        std::memcpy(out + *count, reply.data + 2, static_cast<size_t>(taken));
        *count += taken;
        if (taken < part)
            return kUnexpectedReply;  // the reader holds more than the output can take

        const uint8_t more = reply.data[1];
        if (more == 0)
            return reply.Status();
        if (marker == PartMarker::OnlyFF && more != 0xFF) {
            *count = 0;
            return kUnexpectedReply;
        }
        if (reader.CancelRequested())
            return kCancelled;
        reply = Reply{};
        result = Exchange(reader, address, kContinuation, Payload(), reply);
    }
}

}  // namespace qx::desfire
