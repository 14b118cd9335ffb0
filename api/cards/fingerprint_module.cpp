// The TFM fingerprint module attached to some reader models: connect, disconnect and the module's
// data-conversion command, plus the table of the module's message texts.
#include "cards/card_exchange.h"
#include "cards/fingerprint_messages.h"
#include "qxapi.h"

namespace qx::finger {

const char kMessages[kMessageCount][kMessageSlot] = {
    "Image with acceptable quality was just scanned",
    "No finger detected",
    "Finger image is too light",
    "Finger is too dry",
    "Finger image is too dark",
    "Finger is too high",
    "Finger is too low",
    "Finger is too left",
    "Finger is too right",
    "Finger image is too small",
    "Finger image is too strange",
    "Finger has bad quality",
    "Put finger 1st time",
    "Put finger 2nd time",
    "Put finger 3rd time",
    "Remove finger",
    "Multiple enrollment failed",
    "Multiple enrollment succeed",
    "Clean the sensor",
    "Keep finger on the sensor",
    "GUI starts now",
    "GUI starts now for verify operation",
    "GUI starts now for enroll operation",
    "GUI starts now for detect finger operation",
    "GUI ends now",
    "GUI ends now after success",
    "GUI ends now after failure",
    "GUI starts now for sensor calibration",
    "Too fast finger swipe",
    "Too skewed finger swipe",
    "Too short finger swipe",
    "Touch the sensor. Used on strip sensor to distinguish from",
    "Finger image passed preliminary check and now is about to enter template extraction, which takes approx.1 sec.",
    "Finger was detected and is about to be scanned.",
    "Finger backward movement detected (strip sensor only)",
    "Swipe across a finger joint (strip sensor only)",
    "Check that the finger is horizontally centered and press harder during swipe(strip sensor only)",
    "Receiving fingerprint data......",
    "Done !",
    "Fail !",
    "Sending fingerprint data......",
    "Connecting FM......",
    "Connected FM OK",
    "Connected FM fail",
    "Initializing......",
};

}  // namespace qx::finger

namespace {

using qx::Payload;
using qx::cards::SendAndCopy;
using qx::cards::SendForStatus;

constexpr uint8_t kDataConverter = 0xE0, kConnect = 0xE1, kDisconnect = 0xE2;

}  // namespace

extern "C" {

// The first length bytes of data go to the module as they are; the module's answer comes back.
QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_DataConverter(int32_t addr, const uint8_t *data, int32_t length,
                                                      uint8_t *result) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr) || length < 0 || length > qx::kMaxPayload)
        return qx::kFailed;
    return SendAndCopy(reader, addr, kDataConverter, Payload().Bytes(data, static_cast<size_t>(length)), result);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_Connection(int32_t addr, uint8_t *info) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendAndCopy(reader, addr, kConnect, Payload(), info);
}

QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_Disconnection(int32_t addr) {
    qx::Reader &reader = qx::CallerReader();
    if (qx::AddressTooHigh(addr))
        return qx::kFailed;
    return SendForStatus(reader, addr, kDisconnect, Payload());
}

}  // extern "C"
