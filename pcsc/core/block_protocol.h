// The ISO 14443-4 half-duplex block protocol as the reader side (PCD) runs it: an APDU goes out as
// I-blocks (chained when it does not fit the card's frame size), the answer comes back as I-blocks
// (chained by the card and acknowledged with R(ACK)), waiting-time extensions are granted, the CID
// is carried when the card takes one, and a lost or damaged block is recovered with R(NAK) / R(ACK)
// and retransmission. Every loop is bounded: a mute or babbling card ends in an error, never a hang;
// one exchange is bounded by its number of blocks and by time.
//
// The frames travel over a FrameLink: the reader adds and checks the CRC, so a block here is PCB,
// [CID], INF.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "bytes.h"

namespace qxpcsc {

// What the reader brought back for one block.
struct FrameAnswer {
    enum class Kind {
        Data,       // the card's block (without CRC)
        NoAnswer,   // nothing, or nothing usable (timeout, CRC error): a lost block
        LinkError,  // the reader itself cannot be reached
    };
    Kind kind = Kind::NoAnswer;
    Bytes data;
};

class FrameLink {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameLink() = default;
    // Sends one block and waits up to waitMs for the card's block. A link may give up earlier (the
    // reader's own wait for the card): the block protocol keeps listening until waitMs has passed.
    virtual FrameAnswer Exchange(const Bytes &block, unsigned waitMs) = 0;
    // The clock the waits are measured by.
    virtual Clock::time_point Now() { return Clock::now(); }
};

struct BlockParams {
    size_t fsc = 32;                 // the card's frame size, CRC included (from the ATS)
    size_t maxFrame = 253;           // the largest block (without CRC) the reader's exchange carries
    std::optional<uint8_t> cid;      // sent in every block when the card takes a CID
    unsigned fwtMs = 5;              // the card's frame waiting time
    int maxRetries = 3;              // attempts to recover one lost or damaged block
    int maxWtx = 32;                 // waiting-time extensions granted in one exchange
    size_t maxResponse = 65538;      // the longest answer accepted (data and status word)
    int maxBlocks = 4096;            // blocks sent in one exchange, every kind counted
    unsigned maxExchangeMs = 20000;  // one exchange from its first block to the card's last
};

enum class BlockError {
    None,
    LinkError,  // the reader cannot be reached
    NoAnswer,   // the card stays silent after every retry: it has left the field
    Protocol,   // the card answers blocks that make no sense, or asks for waits without end
    TooLong,    // the answer exceeds maxResponse
    Overrun,    // the card keeps the exchange going past maxBlocks or maxExchangeMs
};

const char *BlockErrorText(BlockError e);

class BlockProtocol {
public:
    BlockProtocol(FrameLink &link, BlockParams params);

    // A new activation (RATS): the block number starts at 0 again.
    void Reset() { bn_ = 0; }
    const BlockParams &Params() const { return p_; }

    // Sends apdu, gives the card's whole answer in *response.
    BlockError Transmit(const Bytes &apdu, Bytes *response);
    // S(DESELECT); true when the card confirmed it.
    bool Deselect();
    // R(NAK) with the current block number between exchanges: a card in the field answers R(ACK)
    // and keeps its state. false when it stays silent after every retry.
    bool PresenceCheck();

private:
    struct Block;
    struct Flow;
    // What one received block (or its loss) does to the exchange: nullopt, go on with flow.out.
    using Step = std::optional<BlockError>;
    Step OnWtx(Flow &f, const Block &b);
    Step OnAck(Flow &f, const Block &b);
    Step OnIBlock(Flow &f, const Block &b, Bytes *response);
    Step OnLost(Flow &f, bool damaged);
    Bytes NextIBlock(Flow &f) const;
    // Sends block next; the card's answer is due waitMs from now.
    void Expect(Flow &f, Bytes block, unsigned waitMs);
    // How long the link is to wait for the answer due (at least 1 ms).
    unsigned WaitFor(const Flow &f);
    Bytes IBlock(const Bytes &apdu, size_t from, size_t length, bool chain) const;
    Bytes RBlock(bool nak) const;
    Bytes SBlock(uint8_t pcb, std::optional<uint8_t> inf) const;
    bool Parse(const FrameAnswer &a, Block *b) const;
    bool Probe(const Bytes &block, int expected);

    FrameLink &link_;
    BlockParams p_;
    uint8_t bn_ = 0;
};

}  // namespace qxpcsc
