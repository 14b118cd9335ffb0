// One reader of the family as the driver sees it, through the library's public exports on the reader
// object of its channel (the IFD handler makes it current around every call): the card in its field (presence poll,
// activation with ATR, the ISO 14443-4 link and the MIFARE operations behind the pseudo-APDUs) and the APDU path to the
// card.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "../core/block_protocol.h"
#include "../core/card_atr.h"
#include "../core/pseudo_apdu.h"
#include "slot.h"

namespace qxpcsc {

// The contactless slot.
class QxReader : public Slot, private FrameLink, private StorageCard {
public:
    // The reader at this device address on the link of the calling thread's library reader object.
    explicit QxReader(int address);
    ~QxReader() override;

    // Whether the reader answers at all (its firmware version).
    bool Alive();

    // Polls the field. A powered card that is in use is not disturbed: it is checked only when it
    // has been idle for a while, and then restored (ISO 14443-4: R(NAK) presence check; MIFARE:
    // reactivated and authenticated again as before). A card in use is checked by its operations.
    Presence Poll() override;

    // Activates the card: ATR, or nullopt when no usable card answers.
    std::optional<Bytes> PowerUp() override;
    void PowerDown() override;
    bool Powered() const override { return powered_; }
    const Bytes &Atr() const override { return atr_; }

    TransmitResult Transmit(const Bytes &apdu, Bytes *response) override;

private:
    FrameAnswer Exchange(const Bytes &block, unsigned waitMs) override;
    CardOp Authenticate(uint8_t block, uint8_t keyType, const MifareKey &key) override;
    CardOp Read(uint8_t block, uint8_t count, Bytes *out) override;
    CardOp Write(uint8_t block, const Bytes &data) override;

    // Request all, anticollision and select over the cascade levels: UID, ATQA and SAK.
    bool Select(Bytes *uid, uint8_t atqa[2], uint8_t *sak);
    bool Reactivate();
    // The card is no longer in the field: the slot is empty until the next power-up.
    void MarkGone();
    // Looks for the powered card now (ISO 14443-4: R(NAK); MIFARE: reactivated as before).
    bool StillPresent();
    // An operation that got no answer from the card looks for it at once.
    CardOp Checked(CardOp op);
    void Touch() { lastUse_ = std::chrono::steady_clock::now(); }

    int addr_ = 0;
    bool powered_ = false;
    CardView view_;
    Bytes atr_;
    Bytes seenUid_;  // the card the last poll saw
    // When an operation found the card gone: polls see the slot empty for a while.
    std::optional<std::chrono::steady_clock::time_point> goneAt_;
    PseudoApdus pseudo_;
    std::unique_ptr<BlockProtocol> blocks_;
    struct Auth {
        uint8_t block;
        uint8_t keyType;
        MifareKey key;
    };
    std::optional<Auth> auth_;  // the sector the card is authenticated for
    std::chrono::steady_clock::time_point lastUse_{};
};

}  // namespace qxpcsc
