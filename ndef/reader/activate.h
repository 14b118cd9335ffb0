// Waking and selecting the card in the field through the library's exports.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ndef {

struct TypeA {
    std::vector<uint8_t> uid;
    uint16_t atqa = 0;  // first byte low, as the reader hands it over
};

// Request (all cards), anticollision and select over the cascade levels; result: the failed step's.
std::optional<TypeA> ActivateTypeA(int32_t address, int32_t *result);

// The same for an Ultralight through its own anticollision and select (two cascade levels).
int32_t ActivateUltralight(int32_t address);

}  // namespace ndef
