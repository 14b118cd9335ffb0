// The reader's ISO 7816 slot (contact card or SAM, by the reader's selector) through the library's
// ISO 7816 exports: the card's own ATR and APDUs passed through unchanged.
#pragma once

#include "slot.h"

namespace qxpcsc {

class ContactSlot : public Slot {
public:
    ContactSlot(int address, int selector) : addr_(address), selector_(selector) {}

    // An unpowered slot is probed with an answer to reset; a powered card is not disturbed.
    Presence Poll() override;
    std::optional<Bytes> PowerUp() override;
    void PowerDown() override;
    bool Powered() const override { return powered_; }
    const Bytes &Atr() const override { return atr_; }
    TransmitResult Transmit(const Bytes &apdu, Bytes *response) override;

private:
    std::optional<Bytes> AnswerToReset();

    int addr_;
    int selector_;
    bool powered_ = false;
    Bytes atr_;
};

}  // namespace qxpcsc
