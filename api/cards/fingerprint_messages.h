// The texts of the TFM fingerprint module's guidance and status messages, in the module's order, each
// in a fixed slot of 150 characters.
#pragma once

#include <cstddef>

namespace qx::finger {

constexpr size_t kMessageCount = 45;
constexpr size_t kMessageSlot = 150;

extern const char kMessages[kMessageCount][kMessageSlot];

}  // namespace qx::finger
