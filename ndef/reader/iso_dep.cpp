#include "iso_dep.h"

#include <qxapi.h>

#include <algorithm>

namespace ndef {

namespace {

constexpr uint8_t kWithCrc = 1;
constexpr uint8_t kChaining = 0x10;
constexpr uint8_t kIBlock = 0x02, kRAck = 0xA2, kSWtx = 0xF2;
constexpr int32_t kProtocolError = 8;
constexpr size_t kHeaderAndCrc = 3;      // PCB and CRC: no CID, no NAD
constexpr size_t kLargestAnswer = 4096;  // chained answers beyond this are refused
constexpr int kMostWaits = 32;           // waiting-time extensions granted to one block
const size_t kFrameSizes[] = {16, 24, 32, 40, 48, 64, 96, 128, 256};

bool IsI(uint8_t pcb) {
    return (pcb & 0xE2) == kIBlock;
}
bool IsAck(uint8_t pcb) {
    return (pcb & 0xF6) == kRAck;
}
bool IsWtx(uint8_t pcb) {
    return (pcb & 0xF7) == kSWtx;
}

}  // namespace

size_t FrameSizeOfAts(const uint8_t *ats, int32_t count) {
    if (count < 2 || ats[0] < 2)
        return 32;
    const size_t fsci = ats[1] & 0x0F;
    return fsci < std::size(kFrameSizes) ? kFrameSizes[fsci] : 256;
}

IsoDepLink::IsoDepLink(int32_t address, size_t fsc)
    : address_(address), room_(std::min<size_t>(fsc, 254) - kHeaderAndCrc) {}

// One block out, one block back; waiting-time extensions are answered in the meantime.
int32_t IsoDepLink::Send(std::vector<uint8_t> block, std::vector<uint8_t> *reply) {
    for (int waits = 0; waits <= kMostWaits; ++waits) {
        uint8_t buffer[256] = {};
        std::copy(block.begin(), block.end(), buffer);
        auto length = uint8_t(block.size());
        if (int32_t r = SLE_Generic(address_, kWithCrc, &length, buffer); r != 0)
            return r;
        if (length == 0 || length > 254)
            return kProtocolError;
        reply->assign(buffer, buffer + length);
        if (!IsWtx((*reply)[0]))
            return 0;
        if (reply->size() != 2)
            return kProtocolError;
        block = *reply;  // the extension is granted by sending it back
    }
    return kProtocolError;
}

int32_t IsoDepLink::Transceive(const std::vector<uint8_t> &command, std::vector<uint8_t> *answer) {
    answer->clear();
    std::vector<uint8_t> reply;
    for (size_t done = 0;;) {
        const size_t n = std::min(room_, command.size() - done);
        const bool more = done + n < command.size();
        std::vector<uint8_t> block{uint8_t(kIBlock | block_ | (more ? kChaining : 0))};
        block.insert(block.end(), command.begin() + long(done), command.begin() + long(done + n));
        if (int32_t r = Send(block, &reply); r != 0)
            return r;
        done += n;
        if (!more)
            break;
        if (reply.size() != 1 || !IsAck(reply[0]))
            return kProtocolError;
        block_ = uint8_t((reply[0] & 1) ^ 1);
    }
    // The answer, part by part: each chained part is acknowledged to fetch the next.
    for (;;) {
        if (!IsI(reply[0]) || (reply[0] & 0x0C) != 0)
            return kProtocolError;  // a CID or NAD we never asked for
        answer->insert(answer->end(), reply.begin() + 1, reply.end());
        block_ = uint8_t((reply[0] & 1) ^ 1);
        if (!(reply[0] & kChaining))
            return 0;
        if (answer->size() > kLargestAnswer)
            return kProtocolError;
        if (int32_t r = Send({uint8_t(kRAck | block_)}, &reply); r != 0)
            return r;
    }
}

}  // namespace ndef
