/* The NDEF tag in the reader's field as a plain C interface (for the Python binding): find the tag,
 * then read, write or format it through the library QXAPIV01. Every call returns 0 or one of the
 * QXNDEF_ codes; tagType (out, 32 bytes) names the tag type found ("" when none), text (out, 4096
 * bytes) holds the error, or the notes of a format one per line. Buffers belong to the caller. */
#ifndef QXNDEF_H
#define QXNDEF_H

#include <stdint.h>

#if defined(__GNUC__)
#define QXNDEF_API __attribute__((visibility("default")))
#else
#define QXNDEF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QXNDEF_OK = 0,
    QXNDEF_MALFORMED = 1,
    QXNDEF_INVALID = 2,
    QXNDEF_NO_NDEF = 3,
    QXNDEF_TOO_BIG = 4,
    QXNDEF_READ_ONLY = 5,
    QXNDEF_NOT_BLANK = 6,
    QXNDEF_UNSUPPORTED = 7,
    QXNDEF_CARD = 8,
    QXNDEF_NEEDS_CONSENT = 9,
    QXNDEF_SMALL_BUFFER = 10 /* the message is longer than capacity; length says how long */
};

/* message (out): capacity bytes; length (out): the message's length (0 for an empty tag). */
QXNDEF_API int32_t QXNDEF_Read(int32_t addr, uint8_t *message, int32_t capacity, int32_t *length, char *tagType,
                               char *text);
/* message: length bytes, an encoded NDEF message (length 0 empties the tag). */
QXNDEF_API int32_t QXNDEF_Write(int32_t addr, const uint8_t *message, int32_t length, char *tagType, char *text);
/* writeTrailers: non-zero allows a MIFARE Classic format to write the sector trailers. */
QXNDEF_API int32_t QXNDEF_Format(int32_t addr, int32_t writeTrailers, char *tagType, char *text);

#ifdef __cplusplus
}
#endif

#endif
