/*
 * Checks and unpacks a MAD, which is a CRC byte, an info byte and two bytes for each sector it
 * describes, and builds one. Parse and Build share Crc, run over every byte but the first.
 */
#include "mad.h"

#include <string>

namespace ndef::mad {

// CRC-8 with polynomial 0x1D and start value 0xC7, highest bit first.
uint8_t Crc(const uint8_t *data, size_t size) {
    uint8_t crc = 0xC7;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x1D : crc << 1);
    }
    return crc;
}

Result<std::vector<std::array<uint8_t, 2>>> Parse(const Bytes &blocks) {
    using R = Result<std::vector<std::array<uint8_t, 2>>>;
    if (blocks.size() != 32 && blocks.size() != 48)
        return R::Fail(Code::kMalformed, "a MAD is 2 or 3 blocks long");
    const uint8_t crc = Crc(blocks.data() + 1, blocks.size() - 1);
    if (crc != blocks[0])
        return R::Fail(Code::kMalformed,
                       "the MAD's CRC is " + std::to_string(blocks[0]) + ", its bytes give " + std::to_string(crc));
    R r;
    // Entries start after the CRC and info bytes: 32 bytes give 15 of them, 48 give 23.
    for (size_t at = 2; at + 1 < blocks.size(); at += 2)
        r.value.push_back({blocks[at], blocks[at + 1]});
    return r;
}

Bytes Build(uint8_t info, const std::vector<std::array<uint8_t, 2>> &aids) {
    Bytes out{0, info};
    for (const auto &aid : aids)
        out.insert(out.end(), aid.begin(), aid.end());
    out[0] = Crc(out.data() + 1, out.size() - 1);
    return out;
}

}  // namespace ndef::mad
