// The reader's firmware version text.
#include "exports/command_routine.h"
#include "qxapi.h"

extern "C" QXAPI_EXPORT int32_t QXAPI_CALL GetVersionNum(int32_t address, char *version)
{
    qx::Reply reply;
    const int32_t r = qx::Exchange(address, 0x0A, qx::Payload(), reply);
    if (r != 0)
        return r;
    if (version != nullptr) {
        const uint16_t n = reply.CopyResult(version);
        version[n] = '\0';
    }
    return reply.Status();
}
