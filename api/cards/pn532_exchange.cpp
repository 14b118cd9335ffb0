// The PN532 block exchange shared by the PN532 exports and the generic PN532 and SAM exchanges.
#include "cards/pn532_exchange.h"

#include <cstring>

namespace qx::pn532 {

int32_t BlockExchange(qx::Reader &reader, int32_t address, uint8_t code, uint8_t *length, uint8_t *buffer) {
    if (AddressTooHigh(address) || length == nullptr || *length == 0 || buffer == nullptr)
        return qx::kFailed;
    Payload block;
    block.Bytes(buffer, *length);
    if (!block.Ok())
        return qx::kFailed;
    Reply reply;
    const int32_t result = Exchange(reader, address, code, block, reply);
    *length = 0;
    if (result != 0)
        return result;
    if (reply.len > 1)
        *length = static_cast<uint8_t>(reply.CopyResult(buffer));
    return reply.Status();
}

int32_t Run(qx::Reader &reader, int32_t address, const Payload &block, Response &response) {
    if (!block.Ok() || block.Size() == 0)
        return qx::kFailed;
    std::memcpy(response.bytes, block.Data(), block.Size());
    response.length = static_cast<uint8_t>(block.Size());
    return BlockExchange(reader, address, kPn532Command, &response.length, response.bytes);
}

}  // namespace qx::pn532
