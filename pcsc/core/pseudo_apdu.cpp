/*
 * Answers class FF commands without passing them to the card as APDUs. Handle dispatches on the
 * instruction byte; each handler checks lengths, parameters and card kind before it calls the
 * StorageCard, whose outcome SwFor turns into a status word. Keys loaded by LoadKey stay in the
 * object's slots, where Authenticate finds them by number, so a load must come before an
 * authenticate. Reading and writing do not check for authentication here: that refusal comes back
 * from the card operation.
 */
#include "pseudo_apdu.h"

namespace qxpcsc {

namespace {

// The status word goes last, high byte first, after any data.
Bytes Sw(uint16_t sw, Bytes data = {}) {
    data.push_back(uint8_t(sw >> 8));
    data.push_back(uint8_t(sw));
    return data;
}

constexpr uint16_t kOk = 0x9000;
constexpr uint16_t kEndOfData = 0x6282;
constexpr uint16_t kFailed = 0x6300;
constexpr uint16_t kWrongLength = 0x6700;
constexpr uint16_t kSecurityNotSatisfied = 0x6982;
constexpr uint16_t kReaderKeyNotSupported = 0x6983;
constexpr uint16_t kSecuredNotSupported = 0x6985;
constexpr uint16_t kNonVolatileNotAvailable = 0x6987;
constexpr uint16_t kKeyNumberInvalid = 0x6988;
constexpr uint16_t kNotSupported = 0x6A81;
constexpr uint16_t kWrongP1P2 = 0x6B00;
constexpr uint16_t kInsNotSupported = 0x6D00;

uint16_t SwFor(CardOp op) {
    switch (op) {
        case CardOp::Ok:
            return kOk;
        case CardOp::Refused:
            return kSecurityNotSatisfied;
        case CardOp::AuthFailed:
        case CardOp::Failed:
            return kFailed;
    }
    return kFailed;
}

// A short APDU split into its parts: Lc data and Le, as ISO 7816-4 cases 1 to 4.
struct Parts {
    bool ok = false;
    Bytes data;
    std::optional<size_t> le;  // 0 in the APDU means 256
};

// Only short lengths are understood. With Lc = 5, ten bytes are header, Lc and data, and an
// eleventh is Le. A longer APDU with Lc 0 or any other total leaves ok false, so callers must test
// ok before using the data.
Parts Split(const Bytes &apdu) {
    Parts p;
    if (apdu.size() == 4) {
        p.ok = true;
    } else if (apdu.size() == 5) {
        p.ok = true;
        p.le = apdu[4] ? apdu[4] : 256;
    } else if (apdu.size() > 5) {
        const size_t lc = apdu[4];
        if (lc == 0)
            return p;
        if (apdu.size() == 5 + lc) {
            p.ok = true;
        } else if (apdu.size() == 6 + lc) {
            p.ok = true;
            p.le = apdu.back() ? apdu.back() : 256;
        } else {
            return p;
        }
        p.data.assign(apdu.begin() + 5, apdu.begin() + 5 + long(lc));
    }
    return p;
}

// Highest block number, not a count: 1K has blocks 0 to 63, and Ultralight is addressed in pages 0
// to 15.
unsigned LastBlock(CardKind k) {
    switch (k) {
        case CardKind::MifareClassic1K:
            return 63;
        case CardKind::MifareClassic4K:
            return 255;
        case CardKind::MifareMini:
            return 19;
        case CardKind::Ultralight:
            return 15;
        default:
            return 0;
    }
}

bool IsClassic(CardKind k) {
    return k == CardKind::MifareClassic1K || k == CardKind::MifareClassic4K || k == CardKind::MifareMini;
}

}  // namespace

Bytes PseudoApdus::Handle(const Bytes &apdu, const CardView &view, StorageCard *card) {
    // Reads the instruction without a length check, so Is() must have accepted the APDU first.
    switch (apdu[1]) {
        case 0xCA:
            return GetData(apdu, view);
        case 0x82:
            return LoadKey(apdu);
        case 0x86: {
            // General authenticate: Lc 05, version 01, block MSB, block LSB, key type, key number.
            const Parts p = Split(apdu);
            if (!p.ok || p.data.size() != 5 || p.le)
                return Sw(kWrongLength);
            if (apdu[2] != 0 || apdu[3] != 0 || p.data[0] != 0x01)
                return Sw(kWrongP1P2);
            return Authenticate(uint16_t(p.data[1] << 8 | p.data[2]), p.data[3], p.data[4], view, card);
        }
        case 0x88:  // the older authenticate: P2 block, data-less, Le-less: FF 88 00 block type number
            // The last two bytes are key type and key number, not Lc and data, so Split cannot be
            // used on this form.
            if (apdu.size() != 6)
                return Sw(kWrongLength);
            if (apdu[2] != 0)
                return Sw(kWrongP1P2);
            return Authenticate(apdu[3], apdu[4], apdu[5], view, card);
        case 0xB0:
            return ReadBinary(apdu, view, card);
        case 0xD6:
            return UpdateBinary(apdu, view, card);
        default:
            return Sw(kInsNotSupported);
    }
}

Bytes PseudoApdus::GetData(const Bytes &apdu, const CardView &view) const {
    const Parts p = Split(apdu);
    if (!p.ok || !p.data.empty())
        return Sw(kWrongLength);
    if (apdu[3] != 0 || apdu[2] > 1)
        return Sw(kWrongP1P2);
    Bytes data;
    if (apdu[2] == 0) {
        data = view.uid;
    } else {
        if (!view.historical)
            return Sw(kNotSupported);
        data = *view.historical;
    }
    // A missing Le counts as 256, which means whatever length there is. For a 4-byte UID, Le 2
    // answers 6C04 to name the right length, and Le 8 returns the UID with 6282.
    const size_t le = p.le.value_or(256);
    if (le == 256 || le == data.size())
        return Sw(kOk, data);
    if (le < data.size())
        return Sw(uint16_t(0x6C00 | data.size()));
    return Sw(kEndOfData, data);
}

Bytes PseudoApdus::LoadKey(const Bytes &apdu) {
    const Parts p = Split(apdu);
    if (!p.ok || p.data.size() != 6 || p.le)
        return Sw(kWrongLength);
    // The key structure (P1): b8 reader key, b7 secured transmission, b6 non-volatile memory, the
    // rest reserved. Only card keys, in plain, into the volatile slots are taken.
    const uint8_t structure = apdu[2];
    // The flags are tested from the top bit down, so P1 = 0xC0 is reported as a reader key.
    if (structure & 0x80)
        return Sw(kReaderKeyNotSupported);
    if (structure & 0x40)
        return Sw(kSecuredNotSupported);
    if (structure & 0x20)
        return Sw(kNonVolatileNotAvailable);
    if (structure != 0x00)
        return Sw(kWrongP1P2);
    // Checked before the slot is touched: a refused load leaves the earlier key in place.
    if (apdu[3] >= keys_.size())
        return Sw(kKeyNumberInvalid);
    MifareKey key;
    std::copy(p.data.begin(), p.data.end(), key.begin());
    keys_[apdu[3]] = key;
    return Sw(kOk);
}

Bytes PseudoApdus::Authenticate(uint16_t block, uint8_t keyType, uint8_t keyNumber, const CardView &view,
                                StorageCard *card) {
    if (!IsClassic(view.kind) || !card)
        return Sw(kNotSupported);
    if (keyType != 0x60 && keyType != 0x61)
        return Sw(kWrongP1P2);
    // A valid slot number that holds no key gets the same answer as a number out of range.
    if (keyNumber >= keys_.size() || !keys_[keyNumber])
        return Sw(kKeyNumberInvalid);
    // Must come before the narrowing to uint8_t, or block 0x0104 would turn into block 4.
    if (block > LastBlock(view.kind))
        return Sw(kWrongP1P2);
    return Sw(SwFor(card->Authenticate(uint8_t(block), keyType, *keys_[keyNumber])));
}

Bytes PseudoApdus::ReadBinary(const Bytes &apdu, const CardView &view, StorageCard *card) {
    if (!IsStorageCard(view.kind) || !card)
        return Sw(kNotSupported);
    const Parts p = Split(apdu);
    if (!p.ok || !p.data.empty())
        return Sw(kWrongLength);
    const unsigned block = unsigned(apdu[2]) << 8 | apdu[3];
    if (block > LastBlock(view.kind))
        return Sw(kWrongP1P2);
    const bool classic = IsClassic(view.kind);
    const size_t unit = classic ? 16 : 4;
    // Without Le one unit is read: 16 bytes on Classic, 4 on Ultralight. Le 00, which Split gives
    // as 256, means 16 on both.
    size_t le = p.le.value_or(unit);
    if (le == 256)
        le = 16;
    Bytes out;
    if (classic) {
        // At most four whole blocks per read; any other length is answered with 6C10, which
        // proposes 16.
        if (le % 16 != 0 || le > 64)
            return Sw(uint16_t(0x6C10));
        // Le 48 from block 61 ends at 61 + 3 - 1 = 63, the last block of a 1K card; from block 62
        // it is refused.
        if (block + le / 16 - 1 > LastBlock(view.kind))
            return Sw(kWrongP1P2);
        const CardOp op = card->Read(uint8_t(block), uint8_t(le / 16), &out);
        if (op != CardOp::Ok)
            return Sw(SwFor(op));
    } else {
        if (le > 16)
            return Sw(uint16_t(0x6C10));
        // The card operation returns 16 bytes from the page whatever Le is; the surplus is cut off
        // below.
        const CardOp op = card->Read(uint8_t(block), 1, &out);
        if (op != CardOp::Ok)
            return Sw(SwFor(op));
    }
    // Keeps resize from padding a short answer with zeros that would look like card data.
    if (out.size() < le)
        return Sw(kFailed);
    out.resize(le);
    return Sw(kOk, out);
}

Bytes PseudoApdus::UpdateBinary(const Bytes &apdu, const CardView &view, StorageCard *card) {
    if (!IsStorageCard(view.kind) || !card)
        return Sw(kNotSupported);
    const Parts p = Split(apdu);
    if (!p.ok || p.data.empty() || p.le)
        return Sw(kWrongLength);
    const unsigned block = unsigned(apdu[2]) << 8 | apdu[3];
    const bool classic = IsClassic(view.kind);
    const size_t unit = classic ? 16 : 4;
    // Ultralight takes at most four pages of 4 bytes in one command.
    if (p.data.size() % unit != 0 || (!classic && p.data.size() > 16))
        return Sw(kWrongLength);
    const size_t units = p.data.size() / unit;
    // The whole range is checked before the first write, and Ultralight pages 0 and 1 are never
    // written.
    if (block + units - 1 > LastBlock(view.kind) || (!classic && block < 2))
        return Sw(kWrongP1P2);
    if (classic)
        return Sw(SwFor(card->Write(uint8_t(block), p.data)));
    // Ultralight writes go page by page and stop at the first failure, with the pages before it
    // already written.
    for (size_t i = 0; i < units; ++i) {
        const CardOp op =
            card->Write(uint8_t(block + i), Bytes(p.data.begin() + long(4 * i), p.data.begin() + long(4 * i + 4)));
        if (op != CardOp::Ok)
            return Sw(SwFor(op));
    }
    return Sw(kOk);
}

}  // namespace qxpcsc
