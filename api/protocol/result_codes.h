// The library's own result codes, beside the reader's status bytes that exports also return. The
// public header names the same values for callers (QXAPI_OK, QXAPI_ERR_...).
#pragma once

#include <cstdint>

#include "qxapi.h"

namespace qx {

enum ResultCode : int32_t {
    kOk = 0,
    kFailed = -1,        // bad argument, link not open, send failure or nothing received
    kCancelled = -2,     // a multi-part read stopped on its reader's cancel request
    kArgumentError = 1,  // the DESFire EV1, MIFARE Plus, Ultralight and ISO 14443-4 exports' argument error
    kNoStx = 2,
    kNoEtx = 3,
    kZeroLength = 4,
    kBadHeader = 5,
    kBadCheckByte = 7,
    kUnexpectedReply = 8,  // wrong address, unexpected length, or data larger than the caller's buffer
};

static_assert(kOk == QXAPI_OK && kFailed == QXAPI_ERR_FAILED && kArgumentError == QXAPI_ERR_ARGUMENT &&
                  kNoStx == QXAPI_ERR_NO_STX && kNoEtx == QXAPI_ERR_NO_ETX && kZeroLength == QXAPI_ERR_ZERO_LENGTH &&
                  kBadHeader == QXAPI_ERR_HEADER && kBadCheckByte == QXAPI_ERR_CHECK_BYTE &&
                  kUnexpectedReply == QXAPI_ERR_UNEXPECTED_REPLY && kCancelled == QXAPI_ERR_CANCELLED,
              "the public names carry the same values");

}  // namespace qx
