// Records whose type is a media type (TNF media) or an external type name ("example.com:thing").
#pragma once

#include <string>

#include "message.h"

namespace ndef {

// type: "type/subtype" in printable ASCII without blanks.
Result<Record> MakeMime(const std::string &type, Bytes payload);
// type: "domain:name" in printable ASCII without blanks.
Result<Record> MakeExternal(const std::string &type, Bytes payload);

}  // namespace ndef
