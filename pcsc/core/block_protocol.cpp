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
        case BlockError::Overrun:
            return "the card's exchange runs past its bounds";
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
    p_.maxRetries = std::max(p_.maxRetries, 0);
    p_.maxBlocks = std::max(p_.maxBlocks, 1);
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

// One exchange in progress: the APDU's parts, the block to send next and when the card's answer to
// the block in flight is due.
struct BlockProtocol::Flow {
    explicit Flow(const Bytes &a) : apdu(a) {}
    const Bytes &apdu;
    size_t chunk = 0;        // information bytes per I-block
    size_t chunks = 0;       // I-blocks the APDU takes
    size_t sent = 0;         // I-blocks sent so far, the one in flight included
    Bytes lastI;             // our last I-block, sent again when the card did not get it
    Bytes out;               // the next block to send
    bool receiving = false;  // the card is chaining its answer to us
    int errors = 0;          // recovery attempts for the current block
    int wtx = 0;
    FrameLink::Clock::time_point due;
};

Bytes BlockProtocol::NextIBlock(Flow &f) const {
    const size_t from = f.sent * f.chunk;
    const size_t length = std::min(f.chunk, f.apdu.size() - from);
    ++f.sent;
    return IBlock(f.apdu, from, length, f.sent < f.chunks);
}

void BlockProtocol::Expect(Flow &f, Bytes block, unsigned waitMs) {
    f.out = std::move(block);
    f.due = link_.Now() + std::chrono::milliseconds(waitMs);
}

unsigned BlockProtocol::WaitFor(const Flow &f) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(f.due - link_.Now()).count();
    return left > 0 ? unsigned(left) : 1;
}

BlockError BlockProtocol::Transmit(const Bytes &apdu, Bytes *response) {
    response->clear();
    const size_t header = 1 + (p_.cid ? 1 : 0);
    const size_t frame = std::min(p_.fsc > kCrcLength ? p_.fsc - kCrcLength : 0, p_.maxFrame);
    if (frame <= header)
        return BlockError::Protocol;
    Flow f(apdu);
    f.chunk = frame - header;
    f.chunks = std::max<size_t>(1, (apdu.size() + f.chunk - 1) / f.chunk);
    f.lastI = NextIBlock(f);
    Expect(f, f.lastI, p_.fwtMs);
    const auto limit = link_.Now() + std::chrono::milliseconds(p_.maxExchangeMs);

    for (int blocks = 1;; ++blocks) {
        const FrameAnswer a = link_.Exchange(f.out, WaitFor(f));
        if (a.kind == FrameAnswer::Kind::LinkError)
            return BlockError::LinkError;
        Block b;
        Step step;
        if (!Parse(a, &b))
            step = OnLost(f, a.kind == FrameAnswer::Kind::Data);
        else if (b.kind == Block::Kind::SWtx)
            step = OnWtx(f, b);
        else if (b.kind == Block::Kind::RAck)
            step = OnAck(f, b);
        else if (b.kind == Block::Kind::I)
            step = OnIBlock(f, b, response);
        else
            step = OnLost(f, true);  // R(NAK) or S(DESELECT) from the card: nothing it may send here
        if (step)
            return *step;
        // A card that keeps the exchange going (empty chained blocks, endless recoveries) is cut off.
        if (blocks >= p_.maxBlocks || link_.Now() >= limit)
            return BlockError::Overrun;
    }
}

BlockProtocol::Step BlockProtocol::OnWtx(Flow &f, const Block &b) {
    if (++f.wtx > p_.maxWtx)
        return BlockError::Protocol;
    Expect(f, SBlock(kSWtx, b.inf[0]), p_.fwtMs * b.inf[0]);
    return std::nullopt;
}

BlockProtocol::Step BlockProtocol::OnAck(Flow &f, const Block &b) {
    if (f.receiving)
        return OnLost(f, true);
    if (b.bn == bn_) {
        if (f.sent == f.chunks)  // nothing left to chain: the card is confused
            return OnLost(f, true);
        bn_ ^= 1;
        f.lastI = NextIBlock(f);
        f.errors = 0;
        Expect(f, f.lastI, p_.fwtMs);
        return std::nullopt;
    }
    // The card did not get our last I-block: send it again.
    if (++f.errors > p_.maxRetries)
        return BlockError::NoAnswer;
    Expect(f, f.lastI, p_.fwtMs);
    return std::nullopt;
}

BlockProtocol::Step BlockProtocol::OnIBlock(Flow &f, const Block &b, Bytes *response) {
    if (f.sent < f.chunks || b.bn != bn_)
        return OnLost(f, true);
    bn_ ^= 1;
    if (response->size() + b.inf.size() > p_.maxResponse)
        return BlockError::TooLong;
    response->insert(response->end(), b.inf.begin(), b.inf.end());
    f.errors = 0;
    if (!b.chain)
        return BlockError::None;
    f.receiving = true;
    Expect(f, RBlock(false), p_.fwtMs);
    return std::nullopt;
}

// A lost or damaged block: R(NAK), or R(ACK) while the card chains its answer. Silence before the
// card's answer is due is no error: the card is still at work (it may have asked for more time) and
// is asked again, without counting it, until its time is up.
BlockProtocol::Step BlockProtocol::OnLost(Flow &f, bool damaged) {
    if (!damaged && link_.Now() < f.due) {
        f.out = RBlock(!f.receiving);
        return std::nullopt;
    }
    if (++f.errors > p_.maxRetries)
        return damaged ? BlockError::Protocol : BlockError::NoAnswer;
    Expect(f, RBlock(!f.receiving), p_.fwtMs);
    return std::nullopt;
}

// One S(DESELECT) or R(NAK) exchange, retried; true when the card answers with the block kind
// that confirms it.
bool BlockProtocol::Probe(const Bytes &block, int expected) {
    for (int attempt = 0; attempt <= p_.maxRetries; ++attempt) {
        const FrameAnswer a = link_.Exchange(block, p_.fwtMs);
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
