// The Smart Poster record (well-known type "Sp"): a nested message of one URI record, titles as text
// records, and the optional action ("act"), size ("s") and type ("t") records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "message.h"
#include "text.h"

namespace ndef {

struct SmartPoster {
    std::string uri;
    std::vector<Text> titles;
    std::optional<uint8_t> action;  // 0 do the action, 1 save for later, 2 open for editing
    std::optional<uint32_t> size;   // of what the URI refers to
    std::string type;               // its media type
    Message other;                  // records kept as they are (icons, ...)
};

Result<Record> MakeSmartPoster(const SmartPoster &poster);
// Fails unless the nested message decodes and holds exactly one URI record.
Result<SmartPoster> ParseSmartPoster(const Record &record);

}  // namespace ndef
