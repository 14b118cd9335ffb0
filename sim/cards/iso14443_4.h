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
    bool OnRats(uint8_t cid);
    void OnDeselect();

protected:
    // The protocol ended (DESELECT, halt, new request, field off): drop what hangs on it.
    virtual void OnLayer4End() {}
    void OnSessionEnd() override;

private:
    bool layer4_ = false;
    uint8_t cid_ = 0;
};

// The card of the reader's ISO 14443-4 link with this CID, if it is still in the field.
Layer4Card *Layer4(ReaderState &st, uint8_t cid);

// Request, select and RATS inside the reader for the high-level commands: the active card when it
// is in the protocol with this CID and `wanted`, else the first wanted card of the field, woken
// up, selected and given RATS with this CID. nullptr when there is none.
Layer4Card *Layer4OrActivate(ReaderState &st, uint8_t cid, bool (*wanted)(const Card &));

}  // namespace qxsim
