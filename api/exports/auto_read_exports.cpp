// Auto-read mode: the reader reports cards by itself; a library worker hands every receive to the
// host's callbacks as hexadecimal text.
#include "protocol/reader.h"
#include "qxapi.h"

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoRead(OnAutoRead callback) {
    qx::CallerReader().SetOnAutoRead(callback);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoReadEx(OnAutoReadEx callback) {
    qx::CallerReader().SetOnAutoReadEx(callback);
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_SetOnAutoReadUser(QXAutoReadUser callback, void *user) {
    qx::CallerReader().SetOnAutoReadUser(callback, user);
    return 0;
}

QXAPI_EXPORT int32_t AutoRead_Run(void) {
    qx::CallerReader().AutoReadRun();
    return 0;
}

QXAPI_EXPORT int32_t AutoRead_Stop(void) {
    qx::CallerReader().AutoReadStop();
    return 0;
}

QXAPI_EXPORT int32_t IsAutoRead(void) {
    return qx::CallerReader().IsAutoRead() ? 1 : 0;
}

}  // extern "C"
