// Generic card frames through the reader's transparent exchange: the host lays out any card command,
// the reader adds (mode 1) or leaves out (mode 0) the CRC and hands back the card's answer.
#include "cards/card_exchange.h"
#include "qxapi.h"

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic(int32_t addr, uint8_t mode, uint8_t *length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    return qx::cards::CardFrame(reader, addr, mode, length, buffer);
}

QXAPI_EXPORT int32_t QXAPI_CALL SLE_GenericEx(int32_t addr, uint8_t mode, uint8_t timeout, uint8_t *length,
                                              uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    return reader.PassThrough(addr, qx::cards::kPassThroughTimed, mode, timeout, true, length, buffer);
}

}  // extern "C"
