// Cards that speak ISO 14443-4 after their Type A activation (DESFire, MIFARE Plus): RATS opens
// the protocol with a CID and answers the card's ATS, PPS changes the bit rates, DESELECT ends it
// (the card then rests in HALT). The reader commands are 0xA0-0xA2.
#pragma once

#include "card.h"
#include "families.h"

namespace qxsim {

struct ReaderState;

class Layer4Card : public Card {
public:
    using Card::Card;

    virtual Bytes Ats() const = 0;
    bool Layer4() const { return layer4_; }
    uint8_t Cid() const { return cid_; }
    // RATS: false when the card does not take it (not ACTIVE, or already in the protocol).
    // fsdi: the frame size the reader takes (8: 256 bytes).
    bool OnRats(uint8_t cid, uint8_t fsdi = 8);
    void OnDeselect();
    // One ISO 14443-4 block (PCB, [CID], INF) through the transparent exchange while the card is in
    // the protocol: the card's block, or nothing for a block it does not take
    // (iso14443_4_blocks.cpp). The information of I-blocks goes to Exchange(), chained both ways.
    std::optional<Bytes> OnBlock(const Bytes &block);

protected:
    // The protocol ended (DESELECT, halt, new request, field off): drop what hangs on it.
    virtual void OnLayer4End() {}
    void OnSessionEnd() override;

private:
    Bytes SendPart(bool withCid);

    bool layer4_ = false;
    uint8_t cid_ = 0;
    // The block protocol as the card runs it.
    size_t fsd_ = 256;
    uint8_t block_number_ = 1;
    Bytes last_block_;  // for a retransmission
    Bytes command_;     // chained command parts received so far
    Bytes answer_;      // what is still to be sent of the answer
};

// The card of the reader's ISO 14443-4 link with this CID, if it is still in the field.
Layer4Card *Layer4(ReaderState &st, uint8_t cid);

// Request, select and RATS inside the reader for the high-level commands: the active card when it
// is in the protocol with this CID and `wanted`, else the first wanted card of the field, woken
// up, selected and given RATS with this CID. nullptr when there is none.
Layer4Card *Layer4OrActivate(ReaderState &st, uint8_t cid, bool (*wanted)(const Card &));

}  // namespace qxsim
