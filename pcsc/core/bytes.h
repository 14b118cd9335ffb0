// Byte strings as the driver passes them between pcscd, the protocol layers and the reader.
#pragma once

#include <cstdint>
#include <vector>

namespace qxpcsc {

using Bytes = std::vector<uint8_t>;

}  // namespace qxpcsc
