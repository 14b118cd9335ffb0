// What a contactless card looks like to PC/SC: its kind (from ATQA and SAK), the parameters of its
// ATS, and the ATR that stands for it (contactless cards have no ATR of their own).
#pragma once

#include <optional>

#include "bytes.h"

namespace qxpcsc {

enum class CardKind {
    Iso14443_4,  // speaks ISO 14443-4 (SAK bit 0x20): APDUs through the block protocol
    MifareClassic1K,
    MifareClassic4K,
    MifareMini,
    Ultralight,
    Unknown,  // a Type A card without ISO 14443-4 that we cannot drive
};

CardKind KindFromSak(uint8_t sak, const uint8_t atqa[2]);
bool IsStorageCard(CardKind k);

// The ATS (length byte first) as far as the block protocol needs it.
struct AtsParams {
    size_t fsc = 32;
    unsigned fwi = 4;
    bool cidSupported = false;
    bool nadSupported = false;
    Bytes historical;
};
// nullopt for an ATS whose length byte does not match or whose interface bytes run past it.
std::optional<AtsParams> ParseAts(const Bytes &ats);

// The card's frame waiting time in milliseconds (at least 1).
unsigned FwtMs(unsigned fwi);

// 3B 8n 80 01 <historical bytes> TCK: the ATR of an ISO 14443-4 card (at most 15 historical
// bytes are taken).
Bytes AtrFromHistorical(const Bytes &historical);
// The storage-card ATR: 3B 8F 80 01 80 4F 0C A0 00 00 03 06 <standard> <card name> 00 00 00 00 TCK.
Bytes StorageCardAtr(CardKind k);

}  // namespace qxpcsc
