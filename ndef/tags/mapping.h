// A tag type's NDEF mapping: where the message lives on the card, and how it is read, written and
// the card formatted for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../result.h"

namespace ndef {

struct FormatOptions {
    bool writeTrailers = false;  // MIFARE Classic: allowed to write sector trailers (keys, access bits)
};

class TagMapping {
public:
    virtual ~TagMapping() = default;
    virtual const char *Name() const = 0;  // "Type 2", "MIFARE Classic", "Type 4", "Type 5"
    // The message bytes (empty for an empty tag); kNoNdef when the card has no NDEF area.
    virtual Result<Bytes> Read() = 0;
    // Replaces the message; checks size, locks and access before the first write.
    virtual Status Write(const Bytes &message) = 0;
    // Lays out an empty NDEF area on a blank card (on one already formatted: empties the message).
    // notes receives one line for each thing worth telling (trailers written, message emptied).
    virtual Status Format(const FormatOptions &options, std::vector<std::string> *notes) = 0;
};

// "what: result N" for a card access that failed.
Status CardFailed(const std::string &what, int32_t result);

}  // namespace ndef
