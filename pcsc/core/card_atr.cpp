/*
 * Classifies a Type A card and builds what stands for it in PC/SC. The SAK decides the kind, and
 * only SAK 00 needs the ATQA as well. ParseAts yields the frame size, the waiting-time exponent
 * and the historical bytes, which are the input AtrFromHistorical takes. Storage cards get a fixed
 * ATR in which only the card name and the check byte vary. The functions keep no state between
 * calls.
 */
#include "card_atr.h"

namespace qxpcsc {

CardKind KindFromSak(uint8_t sak, const uint8_t atqa[2]) {
    if (sak & 0x20)
        return CardKind::Iso14443_4;
    switch (sak & 0x1F) {
        case 0x08:
            return CardKind::MifareClassic1K;
        case 0x18:
            return CardKind::MifareClassic4K;
        case 0x09:
            return CardKind::MifareMini;
        case 0x00:
            // Ultralight family: ATQA 00 44 (either byte order as the reader delivers it).
            if ((atqa[0] == 0x44 && atqa[1] == 0x00) || (atqa[0] == 0x00 && atqa[1] == 0x44))
                return CardKind::Ultralight;
            return CardKind::Unknown;
        default:
            return CardKind::Unknown;
    }
}

bool IsStorageCard(CardKind k) {
    return k != CardKind::Iso14443_4 && k != CardKind::Unknown;
}

std::optional<AtsParams> ParseAts(const Bytes &ats) {
    if (ats.empty() || ats[0] != ats.size())
        return std::nullopt;
    AtsParams p;
    // An ATS of just its length byte is valid: the defaults stay, fsc 32 and fwi 4.
    if (ats.size() == 1)
        return p;
    static constexpr size_t kFsc[] = {16, 24, 32, 40, 48, 64, 96, 128, 256};
    const uint8_t t0 = ats[1];
    // The low nibble indexes the table: 5 gives 64 and 8 gives 256. Values 9 to 15 lie past the
    // table and are held at 256.
    p.fsc = (t0 & 0x0F) < 9 ? kFsc[t0 & 0x0F] : 256;
    size_t at = 2;
    auto take = [&](uint8_t bit) -> std::optional<uint8_t> {
        if (!(t0 & bit))
            return std::nullopt;
        if (at >= ats.size())
            return std::nullopt;
        return ats[at++];
    };
    // Counted before any byte is taken, so a truncated ATS is refused whole. T0 = 0x78 announces
    // TA, TB and TC, so at least 5 bytes are needed.
    const size_t needed = 2 + ((t0 >> 4) & 1) + ((t0 >> 5) & 1) + ((t0 >> 6) & 1);
    if (needed > ats.size())
        return std::nullopt;
    take(0x10);  // TA: bit rates, not changed here
    if (auto tb = take(0x20)) {
        p.fwi = *tb >> 4;
        if (p.fwi == 15)
            p.fwi = 4;  // reserved value: the default
    }
    if (auto tc = take(0x40)) {
        p.nadSupported = *tc & 0x01;
        p.cidSupported = *tc & 0x02;
    }
    // The takes above moved the index past each interface byte present, TA included, so the rest
    // is historical.
    p.historical.assign(ats.begin() + long(at), ats.end());
    return p;
}

unsigned FwtMs(unsigned fwi) {
    // FWT = 256 * 16 / fc * 2^FWI, fc = 13.56 MHz: about 0.302 ms * 2^FWI.
    const unsigned long us = (302UL << fwi);
    return unsigned(us / 1000) + 1;
}

namespace {

Bytes WithTck(Bytes atr) {
    uint8_t tck = 0;
    // Starts at T0, since TS is not part of the check byte.
    for (size_t i = 1; i < atr.size(); ++i)
        tck ^= atr[i];
    atr.push_back(tck);
    return atr;
}

}  // namespace

Bytes AtrFromHistorical(const Bytes &historical) {
    // The count must fit the low nibble of T0.
    const size_t n = historical.size() > 15 ? 15 : historical.size();
    Bytes atr{0x3B, uint8_t(0x80 | n), 0x80, 0x01};
    atr.insert(atr.end(), historical.begin(), historical.begin() + long(n));
    return WithTck(atr);
}

Bytes StorageCardAtr(CardKind k) {
    uint8_t name = 0x00;
    switch (k) {
        case CardKind::MifareClassic1K:
            name = 0x01;
            break;
        case CardKind::MifareClassic4K:
            name = 0x02;
            break;
        case CardKind::Ultralight:
            name = 0x03;
            break;
        case CardKind::MifareMini:
            name = 0x26;
            break;
        default:
            break;
    }
    // RID A0 00 00 03 06 of the PC/SC storage-card registration, standard 03 = ISO 14443 A part 3.
    return WithTck({0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00, 0x03, 0x06, 0x03, 0x00, name, 0x00,
                    0x00, 0x00, 0x00});
}

}  // namespace qxpcsc
