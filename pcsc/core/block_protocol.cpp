#include "block_protocol.h"

#include <algorithm>

namespace qxpcsc {

namespace {

constexpr uint8_t kCidFollows = 0x08;
constexpr uint8_t kNadFollows = 0x04;
constexpr uint8_t kChaining = 0x10;
constexpr uint8_t kNak = 0x10;
constexpr uint8_t kSDeselect = 0xC2;
constexpr uint8_t kSWtx = 0xF2;
constexpr size_t kCrcLength = 2;

}  // namespace

const char *BlockErrorText(BlockError e) {
    switch (e) {
        case BlockError::None:
            return "no error";
        case BlockError::LinkError:
            return "the reader does not answer";
        case BlockError::NoAnswer:
            return "the card does not answer";
        case BlockError::Protocol:
            return "the card breaks the block protocol";
        case BlockError::TooLong:
            return "the card's answer is too long";
    }
    return "unknown error";
}

struct BlockProtocol::Block {
    enum class Kind { I, RAck, RNak, SWtx, SDeselect } kind = Kind::I;
    uint8_t bn = 0;
    bool chain = false;
    Bytes inf;
};

BlockProtocol::BlockProtocol(FrameLink &link, BlockParams params) : link_(link), p_(params) {
    if (p_.max_retries < 0)
        p_.max_retries = 0;
}

Bytes BlockProtocol::IBlock(const Bytes &apdu, size_t from, size_t length, bool chain) const {
    Bytes b{uint8_t(0x02 | bn_ | (chain ? kChaining : 0) | (p_.cid ? kCidFollows : 0))};
    if (p_.cid)
        b.push_back(*p_.cid & 0x0F);
    b.insert(b.end(), apdu.begin() + long(from), apdu.begin() + long(from + length));
    return b;
}

Bytes BlockProtocol::RBlock(bool nak) const {
    Bytes b{uint8_t(0xA2 | bn_ | (nak ? kNak : 0) | (p_.cid ? kCidFollows : 0))};
    if (p_.cid)
        b.push_back(*p_.cid & 0x0F);
    return b;
}

Bytes BlockProtocol::SBlock(uint8_t pcb, std::optional<uint8_t> inf) const {
    Bytes b{uint8_t(pcb | (p_.cid ? kCidFollows : 0))};
    if (p_.cid)
        b.push_back(*p_.cid & 0x0F);
    if (inf)
        b.push_back(*inf);
    return b;
}

// A block is valid when its PCB is one of the three kinds, its CID field matches what we sent,
// and its length fits its kind.
bool BlockProtocol::Parse(const FrameAnswer &a, Block *b) const {
    if (a.kind != FrameAnswer::Kind::Data || a.data.empty())
        return false;
    const Bytes &d = a.data;
    const uint8_t pcb = d[0];
    size_t at = 1;
    if (bool(pcb & kCidFollows) != p_.cid.has_value())
        return false;
    if (pcb & kCidFollows) {
        if (d.size() < 2 || (d[1] & 0x0F) != (*p_.cid & 0x0F))
            return false;
        at = 2;
    }
    if ((pcb & 0xE2) == 0x02) {  // I-block
        if (pcb & kNadFollows) {
            if (d.size() <= at)
                return false;
            ++at;
        }
        b->kind = Block::Kind::I;
        b->bn = pcb & 1;
        b->chain = pcb & kChaining;
        b->inf.assign(d.begin() + long(at), d.end());
        return true;
    }
    if ((pcb & 0xE6) == 0xA2) {  // R-block: no information field
        if (d.size() != at)
            return false;
        b->kind = (pcb & kNak) ? Block::Kind::RNak : Block::Kind::RAck;
        b->bn = pcb & 1;
        return true;
    }
    if ((pcb & 0xF7) == kSWtx) {
        // WTXM 1-59 in the low six bits; the power-level bits above them are ignored.
        if (d.size() != at + 1 || (d[at] & 0x3F) == 0 || (d[at] & 0x3F) > 59)
            return false;
        b->kind = Block::Kind::SWtx;
        b->inf = {uint8_t(d[at] & 0x3F)};
        return true;
    }
    if ((pcb & 0xF7) == kSDeselect && d.size() == at) {
        b->kind = Block::Kind::SDeselect;
        return true;
    }
    return false;
}

BlockError BlockProtocol::Transmit(const Bytes &apdu, Bytes *response) {
    response->clear();
    const size_t header = 1 + (p_.cid ? 1 : 0);
    const size_t frame = std::min(p_.fsc > kCrcLength ? p_.fsc - kCrcLength : 0, p_.max_frame);
    if (frame <= header)
        return BlockError::Protocol;
    const size_t chunk = frame - header;
    const size_t chunks = std::max<size_t>(1, (apdu.size() + chunk - 1) / chunk);

    size_t sent = 0;  // chunks sent so far, the one in flight included
    auto nextIBlock = [&]() {
        const size_t from = sent * chunk;
        const size_t length = std::min(chunk, apdu.size() - from);
        ++sent;
        return IBlock(apdu, from, length, sent < chunks);
    };

    Bytes lastI = nextIBlock();
    Bytes out = lastI;
    unsigned wait = p_.fwt_ms;
    bool receiving = false;  // the card is chaining its answer to us
    int errors = 0;
    int wtx = 0;
    BlockError lastFailure = BlockError::NoAnswer;

    for (;;) {
        const FrameAnswer a = link_.Exchange(out, wait);
        wait = p_.fwt_ms;
        if (a.kind == FrameAnswer::Kind::LinkError)
            return BlockError::LinkError;

        Block b;
        bool valid = Parse(a, &b);
        if (valid) {
            switch (b.kind) {
                case Block::Kind::SWtx:
                    if (++wtx > p_.max_wtx)
                        return BlockError::Protocol;
                    out = SBlock(kSWtx, b.inf[0]);
                    wait = p_.fwt_ms * b.inf[0];
                    continue;
                case Block::Kind::RAck:
                    if (receiving) {
                        valid = false;
                        break;
                    }
                    if (b.bn == bn_) {
                        if (sent == chunks) {  // nothing left to chain: the card is confused
                            valid = false;
                            break;
                        }
                        bn_ ^= 1;
                        lastI = nextIBlock();
                        out = lastI;
                        errors = 0;
                        continue;
                    }
                    // The card did not get our last I-block: send it again.
                    if (++errors > p_.max_retries)
                        return BlockError::NoAnswer;
                    out = lastI;
                    continue;
                case Block::Kind::I:
                    if (sent < chunks || b.bn != bn_) {
                        valid = false;
                        break;
                    }
                    bn_ ^= 1;
                    if (response->size() + b.inf.size() > p_.max_response)
                        return BlockError::TooLong;
                    response->insert(response->end(), b.inf.begin(), b.inf.end());
                    errors = 0;
                    if (!b.chain)
                        return BlockError::None;
                    receiving = true;
                    out = RBlock(false);
                    continue;
                case Block::Kind::RNak:
                case Block::Kind::SDeselect:
                    valid = false;
                    break;
            }
        }
        // A lost or damaged block: R(NAK), or R(ACK) while the card chains its answer.
        lastFailure = a.kind == FrameAnswer::Kind::Data ? BlockError::Protocol : BlockError::NoAnswer;
        if (++errors > p_.max_retries)
            return lastFailure;
        out = RBlock(!receiving);
    }
}

// One S(DESELECT) or R(NAK) exchange, retried; true when the card answers with the block kind
// that confirms it.
bool BlockProtocol::Probe(const Bytes &block, int expected) {
    for (int attempt = 0; attempt <= p_.max_retries; ++attempt) {
        const FrameAnswer a = link_.Exchange(block, p_.fwt_ms);
        if (a.kind == FrameAnswer::Kind::LinkError)
            return false;
        Block b;
        if (Parse(a, &b) && int(b.kind) == expected)
            return true;
    }
    return false;
}

bool BlockProtocol::Deselect() {
    return Probe(SBlock(kSDeselect, std::nullopt), int(Block::Kind::SDeselect));
}

bool BlockProtocol::PresenceCheck() {
    return Probe(RBlock(true), int(Block::Kind::RAck));
}

}  // namespace qxpcsc
