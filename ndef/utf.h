// UTF-8 checks and UTF-16 conversion for the text fields of records.
#pragma once

#include <optional>
#include <string>

#include "result.h"

namespace ndef {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(const std::string &text);

// UTF-16 bytes (big-endian unless a byte order mark says otherwise; the mark is dropped) as UTF-8;
// nullopt for an odd length or an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const uint8_t *data, size_t size);

// Well-formed UTF-8 as big-endian UTF-16 without a byte order mark; nullopt for malformed UTF-8.
std::optional<Bytes> Utf8ToUtf16(const std::string &text);

}  // namespace ndef
