// Waking and selecting ISO 14443-A cards, shared by scan and the card commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxctl {

struct TypeACard {
    std::vector<uint8_t> uid;  // 4, 7 or 10 bytes
    // The answer to the request that found the card, first byte low: with several cards in the field
    // their answers overlay, so this is the OR of them all, and the card's type comes from its SAK.
    uint16_t atqa = 0;
    uint8_t sak = 0;  // the card's own answer to its last select
    // "mifare1k", "mifare4k", "mifare-mini", "mifare-plus-2k", "mifare-plus-4k", "ultralight",
    // "iso14443-4" or "iso14443a", from the SAK.
    std::string Kind() const;
    std::string AtqaText() const;  // "0004", most significant byte first
    std::string SakText() const;   // "08"
};

// Request (all cards, or idle ones only), anticollision and select over the cascade levels; each
// select goes through the reader's transparent exchange so that the card's SAK comes back.
// result receives the library's result of the step that failed.
std::optional<TypeACard> ActivateTypeA(int32_t address, bool idleOnly, int32_t *result);

// The first card in the field that answers RATS (cards that do not are halted on the way).
std::optional<TypeACard> ActivateLayer4(int32_t address, uint8_t cid, std::vector<uint8_t> *ats, int32_t *result);

}  // namespace qxctl
