// The Text record (well-known type "T"): a status byte (UTF-16 flag, language code length), the
// language code, then the text in UTF-8 or UTF-16.
#pragma once

#include <string>

#include "message.h"

namespace ndef {

struct Text {
    std::string language;  // "en", "de-CH"; ASCII, 1-63 characters
    std::string text;      // UTF-8
    bool utf16 = false;    // how it is stored
};

Result<Record> MakeText(const Text &text);
// Text decoded to UTF-8 whichever way it is stored.
Result<Text> ParseText(const Record &record);

}  // namespace ndef
