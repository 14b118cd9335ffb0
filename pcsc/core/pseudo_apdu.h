// The PC/SC pseudo-APDUs of the contactless storage-card interface (class FF), answered by the
// driver itself: get data (FF CA: UID, historical bytes), load key (FF 82, into the driver's two
// volatile key slots), general authenticate (FF 86, and the older form FF 88), read binary (FF B0)
// and update binary (FF D6) on MIFARE Classic and Ultralight cards. Every failure is an ISO 7816
// status word; nothing reaches the card that the card could not take.
#pragma once

#include <array>
#include <optional>

#include "bytes.h"
#include "card_atr.h"

namespace qxpcsc {

using MifareKey = std::array<uint8_t, 6>;

// The outcome of one card operation behind a pseudo-APDU.
enum class CardOp {
    Ok,
    Refused,     // not authenticated for this block, or the access conditions forbid it
    AuthFailed,  // the key does not open the sector
    Failed,      // the card did not answer or the reader failed
};

// The card operations the pseudo-APDUs are built on (the reader's MIFARE commands).
class StorageCard {
public:
    virtual ~StorageCard() = default;
    virtual CardOp Authenticate(uint8_t block, uint8_t keyType, const MifareKey &key) = 0;
    // MIFARE Classic: count blocks of 16 bytes from block; Ultralight: the 16 bytes from page.
    virtual CardOp Read(uint8_t block, uint8_t count, Bytes *out) = 0;
    // MIFARE Classic: whole blocks; Ultralight: one page of 4 bytes.
    virtual CardOp Write(uint8_t block, const Bytes &data) = 0;
};

// What the pseudo-APDUs know of the card in the field.
struct CardView {
    CardKind kind = CardKind::Unknown;
    Bytes uid;
    std::optional<Bytes> historical;  // ISO 14443-4 cards: from the ATS
};

class PseudoApdus {
public:
    static bool Is(const Bytes &apdu) { return apdu.size() >= 4 && apdu[0] == 0xFF; }

    // The answer, status word last. card may be null for ISO 14443-4 cards.
    Bytes Handle(const Bytes &apdu, const CardView &view, StorageCard *card);

    // The key slots are volatile: they are lost when the reader goes away.
    void ForgetKeys() { keys_ = {}; }

private:
    Bytes GetData(const Bytes &apdu, const CardView &view) const;
    Bytes LoadKey(const Bytes &apdu);
    Bytes Authenticate(uint16_t block, uint8_t keyType, uint8_t keyNumber, const CardView &view, StorageCard *card);
    Bytes ReadBinary(const Bytes &apdu, const CardView &view, StorageCard *card);
    Bytes UpdateBinary(const Bytes &apdu, const CardView &view, StorageCard *card);

    std::array<std::optional<MifareKey>, 2> keys_;
};

}  // namespace qxpcsc
