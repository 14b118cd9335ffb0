// The URI record (well-known type "U"): one prefix byte from the abbreviation table, then the rest.
#pragma once

#include <string>

#include "message.h"

namespace ndef {

// The record for uri, with the longest prefix of the table taken out. Fails for text that is not UTF-8.
Result<Record> MakeUri(const std::string &uri);

// The whole URI of a "U" record; fails for a prefix code beyond the table or text that is not UTF-8.
Result<std::string> ParseUri(const Record &record);

}  // namespace ndef
