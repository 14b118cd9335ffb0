// The NDEF tag in the reader's field: found, activated, and handed to its tag type's mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tags/mapping.h"

namespace ndef {

struct FoundTag {
    std::string card;              // "ultralight", "mifare1k", "mifare4k", "desfire", "iso15693"
    std::shared_ptr<void> access;  // the card access the mapping works on (kept alive with it)
    std::unique_ptr<TagMapping> mapping;
};

// The first card that answers: an ISO 14443-A card (by its ATQA) or else an ISO 15693 tag.
// kUnsupported for a card of another kind, kCard when nothing answers.
Result<FoundTag> FindTag(int32_t address);

}  // namespace ndef
