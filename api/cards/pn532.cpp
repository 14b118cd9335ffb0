// PN532 commands: each export builds one PN532 command block and runs it through the PN532 block
// exchange. Responses are copied to the caller only as far as the controller answered.
#include <cstring>

#include "cards/pn532_exchange.h"
#include "qxapi.h"

using namespace qx;
using namespace qx::pn532;

namespace {

// Copies the response from byte `from` on to out and its length to count.
void CopyResponse(const Response &response, uint8_t from, uint8_t *out, uint8_t *count) {
    const uint8_t n = response.length > from ? static_cast<uint8_t>(response.length - from) : 0;
    if (count != nullptr)
        *count = n;
    if (out != nullptr && n > 0)
        std::memcpy(out, response.bytes + from, n);
}

// A response that is the PN532 status alone: its error code; any other length gives -1.
int32_t StatusResponse(int32_t result, const Response &response) {
    if (result != 0)
        return result;
    return response.length == 1 ? response.ErrorCode() : -1;
}

// A response of the PN532 status followed by data: count is set to 0, then the data (when there
// is any) go to out/count; the error code is returned. An empty response carries no status: -1.
int32_t StatusAndData(int32_t result, const Response &response, uint8_t *out, uint8_t *count) {
    if (count != nullptr)
        *count = 0;
    if (result != 0)
        return result;
    if (response.length == 0)
        return qx::kFailed;
    if (response.length > 1 && count != nullptr)
        CopyResponse(response, 1, out, count);
    return response.ErrorCode();
}

// Data bytes that follow the configuration item in an RFConfiguration block.
uint16_t RfItemDataLength(uint8_t item) {
    switch (item) {
        case 1:
        case 4:
            return 1;
        case 2:
        case 5:
        case 12:
            return 3;
        case 10:
            return 11;
        case 11:
            return 8;
        case 13:
            return 9;
        default:
            return 0;
    }
}

// InJumpForDEP and InJumpForPSL: the inputs present are flagged in the next-byte.
int32_t InJump(qx::Reader &reader, int32_t addr, uint8_t code, uint8_t activePassive, uint8_t baudRate,
               const uint8_t *passiveInitiatorData, uint8_t passiveInitiatorLength, const uint8_t *nfcid3i,
               uint8_t nfcid3iLength, const uint8_t *generalBytes, uint8_t generalBytesLength, uint8_t *data,
               uint8_t *count) {
    const uint8_t next = static_cast<uint8_t>((passiveInitiatorLength != 0 ? 0x01 : 0) |
                                              (nfcid3iLength != 0 ? 0x02 : 0) | (generalBytesLength != 0 ? 0x04 : 0));
    Payload block;
    block.U8(code).U8(activePassive).U8(baudRate).U8(next);
    block.Bytes(passiveInitiatorData, passiveInitiatorLength).Bytes(nfcid3i, nfcid3iLength);
    block.Bytes(generalBytes, generalBytesLength);
    Response response;
    const int32_t result = Run(reader, addr, block, response);
    return StatusAndData(result, response, data, count);
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL PN532_GetFirmwareVersion(int32_t addr, uint8_t *ic, uint8_t *version, uint8_t *revision,
                                                         uint8_t *support) {
    qx::Reader &reader = qx::CallerReader();
    if (ic == nullptr || version == nullptr || revision == nullptr || support == nullptr)
        return qx::kFailed;
    Response response;
    if (Run(reader, addr, Payload().U8(0x02), response) != 0 || response.length != 4)
        return qx::kFailed;
    *ic = response.bytes[0];
    *version = response.bytes[1];
    *revision = response.bytes[2];
    *support = response.bytes[3];
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_GetGeneralStatus(int32_t addr, uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (data == nullptr || count == nullptr)
        return qx::kFailed;
    Response response;
    if (Run(reader, addr, Payload().U8(0x04), response) != 0 || response.length == 0)
        return qx::kFailed;
    CopyResponse(response, 0, data, count);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_SetParameters(int32_t addr, uint8_t flags) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return Run(reader, addr, Payload().U8(0x12).U8(flags), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_SAMConfiguration(int32_t addr, uint8_t mode, uint8_t /*timeout*/,
                                                       uint8_t /*irq*/) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return Run(reader, addr, Payload().U8(0x14).U8(mode), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_RFConfiguration(int32_t addr, uint8_t item, const uint8_t *itemData) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return Run(reader, addr, Payload().U8(0x32).U8(item).Bytes(itemData, RfItemDataLength(item)), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InListPassiveTarget(int32_t addr, uint8_t maxTargets, uint8_t baudRate,
                                                          const uint8_t *initiatorData, uint8_t initiatorLength,
                                                          uint8_t *targetCount, uint8_t *targetData,
                                                          uint8_t *targetDataLength) {
    qx::Reader &reader = qx::CallerReader();
    if (targetCount == nullptr || targetData == nullptr || targetDataLength == nullptr)
        return qx::kFailed;
    *targetCount = 0;
    *targetDataLength = 0;
    Payload block;
    block.U8(0x4A).U8(maxTargets).U8(baudRate);
    if (initiatorData != nullptr)
        block.Bytes(initiatorData, initiatorLength);
    Response response;
    const int32_t result = Run(reader, addr, block, response);
    if (result == 0 && response.length > 0) {
        *targetCount = response.bytes[0];
        CopyResponse(response, 1, targetData, targetDataLength);
    }
    return result;
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InJumpForDEP(int32_t addr, uint8_t activePassive, uint8_t baudRate,
                                                   const uint8_t *passiveInitiatorData, uint8_t passiveInitiatorLength,
                                                   const uint8_t *nfcid3i, uint8_t nfcid3iLength,
                                                   const uint8_t *generalBytes, uint8_t generalBytesLength,
                                                   uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    return InJump(reader, addr, 0x56, activePassive, baudRate, passiveInitiatorData, passiveInitiatorLength, nfcid3i,
                  nfcid3iLength, generalBytes, generalBytesLength, data, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InJumpForPSL(int32_t addr, uint8_t activePassive, uint8_t baudRate,
                                                   const uint8_t *passiveInitiatorData, uint8_t passiveInitiatorLength,
                                                   const uint8_t *nfcid3i, uint8_t nfcid3iLength,
                                                   const uint8_t *generalBytes, uint8_t generalBytesLength,
                                                   uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    return InJump(reader, addr, 0x46, activePassive, baudRate, passiveInitiatorData, passiveInitiatorLength, nfcid3i,
                  nfcid3iLength, generalBytes, generalBytesLength, data, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InDataExchange(int32_t addr, uint8_t target, const uint8_t *data, uint8_t length,
                                                     uint8_t *response, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (response == nullptr || count == nullptr)
        return qx::kFailed;
    *count = 0;
    Response r;
    const int32_t result = Run(reader, addr, Payload().U8(0x40).U8(target).Bytes(data, length), r);
    return StatusAndData(result, r, response, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InSelect(int32_t addr, uint8_t target) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return StatusResponse(Run(reader, addr, Payload().U8(0x54).U8(target), response), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InDeselect(int32_t addr, uint8_t target) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return StatusResponse(Run(reader, addr, Payload().U8(0x44).U8(target), response), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_InRelease(int32_t addr, uint8_t target) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return StatusResponse(Run(reader, addr, Payload().U8(0x52).U8(target), response), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgInitAsTarget(int32_t addr, uint8_t *mode, const uint8_t *mifareParams,
                                                     const uint8_t *felicaParams, const uint8_t *nfcid3t,
                                                     uint8_t generalBytesLength, const uint8_t *generalBytes,
                                                     uint8_t historicalBytesLength, const uint8_t *historicalBytes,
                                                     uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (mode == nullptr || data == nullptr || count == nullptr)
        return qx::kFailed;
    Payload block;
    block.U8(0x8C).U8(*mode).Bytes(mifareParams, 6).Bytes(felicaParams, 18).Bytes(nfcid3t, 10);
    block.U8(generalBytesLength).Bytes(generalBytes, generalBytesLength);
    block.U8(historicalBytesLength).Bytes(historicalBytes, historicalBytesLength);
    Response response;
    if (const int32_t result = Run(reader, addr, block, response))
        return result;
    if (response.length == 0)
        return qx::kFailed;
    *mode = response.bytes[0];
    CopyResponse(response, 1, data, count);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgGetData(int32_t addr, uint8_t *data, uint8_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (data == nullptr || count == nullptr)
        return qx::kFailed;
    *count = 0;
    Response response;
    return StatusAndData(Run(reader, addr, Payload().U8(0x86), response), response, data, count);
}

QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgSetData(int32_t addr, const uint8_t *data, uint8_t length) {
    qx::Reader &reader = qx::CallerReader();
    Response response;
    return StatusResponse(Run(reader, addr, Payload().U8(0x8E).Bytes(data, length), response), response);
}

QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic_PN532(int32_t addr, uint8_t *length, uint8_t *buffer) {
    qx::Reader &reader = qx::CallerReader();
    return BlockExchange(reader, addr, kPn532Command, length, buffer);
}

}  // extern "C"
