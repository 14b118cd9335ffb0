// Waking and selecting ISO 14443-A cards, shared by scan and the card commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxctl {

struct TypeACard {
    std::vector<uint8_t> uid;  // 4, 7 or 10 bytes
    uint16_t atqa = 0;         // as sent, first byte low
    std::string Kind() const;
    std::string AtqaText() const;  // "0004", most significant byte first  // "mifare1k", "mifare4k", "ultralight",
                                   // "iso14443-4 (7-byte UID)" ...
};

// Request (all cards, or idle ones only), anticollision and select over the cascade levels.
// result receives the library's result of the step that failed.
std::optional<TypeACard> ActivateTypeA(int32_t address, bool idleOnly, int32_t *result);

// The first card in the field that answers RATS (cards that do not are halted on the way).
std::optional<TypeACard> ActivateLayer4(int32_t address, uint8_t cid, std::vector<uint8_t> *ats, int32_t *result);

}  // namespace qxctl
