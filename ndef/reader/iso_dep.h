// The reader's side of the ISO 14443-4 block protocol over the library's transparent exchange
// (SLE_Generic with CRC), for commands the library has no export of: one APDU in, one answer out,
// I-blocks chained both ways in parts of the card's frame size, waiting-time extensions granted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ndef {

class IsoDepLink {
public:
    // fsc: the card's largest frame (from its ATS), PCB and CRC included.
    IsoDepLink(int32_t address, size_t fsc);
    // 0, or the library's result; 8 for a block that breaks the protocol.
    int32_t Transceive(const std::vector<uint8_t> &command, std::vector<uint8_t> *answer);

private:
    int32_t Send(std::vector<uint8_t> block, std::vector<uint8_t> *reply);

    int32_t address_;
    size_t room_;        // information bytes in one block
    uint8_t block_ = 0;  // the block number of the next I-block or R(ACK)
};

// The card's frame size from its ATS (length byte first); 32 when the ATS does not say.
size_t FrameSizeOfAts(const uint8_t *ats, int32_t count);

}  // namespace ndef
