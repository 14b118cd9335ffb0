// Result codes of the library and their log messages, section "Messages" of
// the language file. Codes without a row have no message.
#pragma once

#include <QString>

namespace qxtool {

struct ResultMessage {
    int code;
    const char *key;
    const char *builtIn;
};

// The row of a code, or nullptr.
const ResultMessage *FindResultMessage(int code);

}  // namespace qxtool
