// Two command-code exports kept so that hosts built against them still link: they send nothing and
// write nothing, even with no link open.
#include "qxapi.h"

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL WriteCommandCode(int32_t, uint8_t *, int32_t *) {
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL ReadCommandCode(int32_t, uint8_t *, int32_t *) {
    return 0;
}

}  // extern "C"
