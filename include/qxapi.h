/* qxapi.h - public interface of QXAPIV01 (placeholder; the full declaration list follows) */
#ifndef QXAPI_H
#define QXAPI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define QXAPI_CALL __stdcall
#else
#define QXAPI_CALL
#endif

#if defined(_WIN32)
#if defined(QXAPI_BUILDING)
#define QXAPI_EXPORT __declspec(dllexport)
#else
#define QXAPI_EXPORT __declspec(dllimport)
#endif
#else
#define QXAPI_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

QXAPI_EXPORT int32_t QXAPI_CALL GetVersionAPI(char *version);

#ifdef __cplusplus
}
#endif

#endif
