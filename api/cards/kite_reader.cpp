// Host and reader authentication of the Kite readers with 8-byte DES blocks. The reader holds the keys
// and does the cryptography on its side; the library only carries the blocks.
#include "cards/card_exchange.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::cards::SendAndCopy;
using qx::cards::SendForByte;

constexpr uint8_t kSetKey = 0x9A, kGetRandom = 0x9B, kAuthenticate = 0x9C, kSetKey1 = 0x9D;
constexpr uint8_t kGetDesKey = 0x9E, kGetAuthCount = 0x9F;
constexpr uint8_t kDesBlockSize = 8;

Payload Block(const uint8_t *block) {
    return Payload().Bytes(block, kDesBlockSize);
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SetKiteReaderKey(int32_t addr, const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return qx::cards::SendForStatus(reader, addr, kSetKey, Block(key));
}

QXAPI_EXPORT int32_t QXAPI_CALL SetKiteReaderKey1(int32_t addr, const uint8_t *key) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return qx::cards::SendForStatus(reader, addr, kSetKey1, Block(key));
}

// The reader's random block, for the host to encrypt under the key.
QXAPI_EXPORT int32_t QXAPI_CALL GetKiteReaderRandomNUM(int32_t addr, uint8_t *random) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendAndCopy(reader, addr, kGetRandom, Payload(), random);
}

// The host's encryption of the random block; the reader answers a count (8 when accepted).
QXAPI_EXPORT int32_t QXAPI_CALL AuthenticationKiteDESKey(int32_t addr, const uint8_t *block, int32_t *result) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForByte(reader, addr, kAuthenticate, Block(block), result);
}

// A host random block; the reader answers its encryption, for the host to compare.
QXAPI_EXPORT int32_t QXAPI_CALL GetKiteDesKey(int32_t addr, const uint8_t *block, uint8_t *result) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendAndCopy(reader, addr, kGetDesKey, Block(block), result);
}

QXAPI_EXPORT int32_t QXAPI_CALL GetKiteAuthTimeCount(int32_t addr, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForByte(reader, addr, kGetAuthCount, Payload(), count);
}

}  // extern "C"
