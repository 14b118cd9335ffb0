// Auto-read mode: the reader reports cards by itself; a library worker hands every receive to the
// host's callbacks as hexadecimal text.
#include "protocol/reader_cmd.h"
#include "qxapi.h"

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoRead(OnAutoRead callback) {
    qx::Command().SetOnAutoRead(callback);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoReadEx(OnAutoReadEx callback) {
    qx::Command().SetOnAutoReadEx(callback);
    return 0;
}

QXAPI_EXPORT int32_t AutoRead_Run(void) {
    qx::Command().AutoReadRun();
    return 0;
}

QXAPI_EXPORT int32_t AutoRead_Stop(void) {
    qx::Command().AutoReadStop();
    return 0;
}

QXAPI_EXPORT int32_t IsAutoRead(void) {
    return qx::Command().IsAutoRead() ? 1 : 0;
}

}  // extern "C"
