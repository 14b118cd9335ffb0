// The ISO 14443-4 half-duplex block protocol as the reader side (PCD) runs it: an APDU goes out as
// I-blocks (chained when it does not fit the card's frame size), the answer comes back as I-blocks
// (chained by the card and acknowledged with R(ACK)), waiting-time extensions are granted, the CID
// is carried when the card takes one, and a lost or damaged block is recovered with R(NAK) / R(ACK)
// and retransmission. Every loop is bounded: a mute or babbling card ends in an error, never a hang.
//
// The frames travel over a FrameLink: the reader adds and checks the CRC, so a block here is PCB,
// [CID], INF.
#pragma once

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
    virtual ~FrameLink() = default;
    // Sends one block and waits up to waitMs for the card's block.
    virtual FrameAnswer Exchange(const Bytes &block, unsigned waitMs) = 0;
};

struct BlockParams {
    size_t fsc = 32;              // the card's frame size, CRC included (from the ATS)
    size_t max_frame = 253;       // the largest block (without CRC) the reader's exchange carries
    std::optional<uint8_t> cid;   // sent in every block when the card takes a CID
    unsigned fwt_ms = 5;          // the card's frame waiting time
    int max_retries = 3;          // attempts to recover one lost or damaged block
    int max_wtx = 32;             // waiting-time extensions granted in one exchange
    size_t max_response = 65538;  // the longest answer accepted (data and status word)
};

enum class BlockError {
    None,
    LinkError,  // the reader cannot be reached
    NoAnswer,   // the card stays silent after every retry: it has left the field
    Protocol,   // the card answers blocks that make no sense, or asks for waits without end
    TooLong,    // the answer exceeds max_response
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
