// The ISO 14443-4 half-duplex block protocol on the card's side, for blocks that reach a card in
// the protocol through the transparent exchange (0x34 with CRC): I-blocks with chaining both ways
// (the card acknowledges command parts with R(ACK) and sends long answers in parts of its frame
// size, each fetched with R(ACK)), the block number that toggles with every I-block received,
// R(NAK) and R(ACK) that bring back a lost block, and S(DESELECT). A block that carries a CID other
// than the card's, or none while the card's CID is not 0, is not for this card: no answer.
#include "iso14443_4.h"

namespace qxsim {

namespace {

constexpr uint8_t kCidFollows = 0x08;
constexpr uint8_t kNadFollows = 0x04;
constexpr uint8_t kChaining = 0x10;
constexpr uint8_t kNak = 0x10;
constexpr size_t kCrc = 2;

}  // namespace

Bytes Layer4Card::SendPart(bool withCid) {
    const size_t header = 1 + (withCid ? 1 : 0);
    const size_t room = fsd_ - kCrc - header;
    const size_t n = std::min(room, answer_.size());
    const bool more = n < answer_.size();
    Bytes b{uint8_t(0x02 | block_number_ | (more ? kChaining : 0) | (withCid ? kCidFollows : 0))};
    if (withCid)
        b.push_back(cid_);
    b.insert(b.end(), answer_.begin(), answer_.begin() + long(n));
    answer_.erase(answer_.begin(), answer_.begin() + long(n));
    last_block_ = b;
    return b;
}

std::optional<Bytes> Layer4Card::OnBlock(const Bytes &block) {
    if (!layer4_ || block.empty())
        return std::nullopt;
    const uint8_t pcb = block[0];
    const bool withCid = pcb & kCidFollows;
    size_t at = 1;
    if (withCid) {
        if (block.size() < 2 || (block[1] & 0x0F) != cid_)
            return std::nullopt;
        at = 2;
    } else if (cid_ != 0) {
        return std::nullopt;
    }

    if ((pcb & 0xE2) == 0x02) {  // I-block
        if (pcb & kNadFollows)
            ++at;
        if (at > block.size())
            return std::nullopt;
        block_number_ ^= 1;
        answer_.clear();
        command_.insert(command_.end(), block.begin() + long(at), block.end());
        if (pcb & kChaining) {
            last_block_ = {uint8_t(0xA2 | block_number_ | (withCid ? kCidFollows : 0))};
            if (withCid)
                last_block_.push_back(cid_);
            return last_block_;
        }
        Bytes command = std::move(command_);
        command_.clear();
        auto answer = Exchange(command, true);
        if (!answer)
            return std::nullopt;  // the card has nothing to say to it
        answer_ = std::move(answer->bytes);
        return SendPart(withCid);
    }
    if ((pcb & 0xE6) == 0xA2 && block.size() == at) {  // R-block
        const uint8_t bn = pcb & 1;
        if (bn == block_number_) {
            if (last_block_.empty())
                return std::nullopt;
            return last_block_;  // the reader missed our last block
        }
        if (pcb & kNak) {  // the reader missed a block of ours that we never sent: acknowledge
            Bytes ack{uint8_t(0xA2 | block_number_ | (withCid ? kCidFollows : 0))};
            if (withCid)
                ack.push_back(cid_);
            return ack;
        }
        if (answer_.empty())
            return std::nullopt;
        block_number_ ^= 1;  // the reader asks for the next part of our answer
        return SendPart(withCid);
    }
    if ((pcb & 0xF7) == 0xC2 && block.size() == at) {  // S(DESELECT)
        Bytes confirm(block.begin(), block.end());
        OnDeselect();
        return confirm;
    }
    return std::nullopt;
}

}  // namespace qxsim
