/*
 * Brings a card from the field into the selected state by request, then anticollision and select
 * at each cascade level. Every step depends on the one before, so the first non-zero result ends
 * the sequence and is handed to the caller.
 */
#include "activate.h"

#include <qxapi.h>

namespace ndef {

namespace {

constexpr uint8_t kCascadeTag = 0x88;

}  // namespace

std::optional<TypeA> ActivateTypeA(int32_t address, int32_t *result) {
    using Anticoll = int32_t(QXAPI_CALL *)(int32_t, uint8_t *, uint8_t *);
    using Select = int32_t(QXAPI_CALL *)(int32_t, const uint8_t *);
    static const Anticoll kAnticoll[] = {MF_Anticoll, MF_Anticoll2, MF_Anticoll3};
    static const Select kSelect[] = {MF_Select, MF_Select2, MF_Select3};
    uint8_t atqa[256] = {};
    if ((*result = MF_Request(address, 0, atqa)) != 0)
        return std::nullopt;
    TypeA card;
    card.atqa = uint16_t(atqa[0] | atqa[1] << 8);
    for (int level = 0; level < 3; ++level) {
        uint8_t serial[5] = {}, extra = 0;
        if ((*result = kAnticoll[level](address, serial, &extra)) != 0)
            return std::nullopt;
        if ((*result = kSelect[level](address, serial)) != 0)
            return std::nullopt;
        const bool more = serial[0] == kCascadeTag;
        // A leading 0x88 announces another level and is no UID byte. A 7-byte UID thus gathers 3
        // bytes, then 4; serial[4] is left out.
        card.uid.insert(card.uid.end(), serial + (more ? 1 : 0), serial + 4);
        if (!more)
            break;
    }
    return card;
}

int32_t ActivateUltralight(int32_t address) {
    uint8_t atqa[256] = {}, serial[4] = {}, check = 0;
    int32_t r = MF_Request(address, 0, atqa);
    if (r == 0)
        r = MF_UL_AnticollL1(address, serial, &check);
    // Select needs the check byte that the anticollision just delivered.
    if (r == 0)
        r = MF_UL_SelectL1(address, serial, check);
    if (r == 0)
        r = MF_UL_AnticollL2(address, serial, &check);
    if (r == 0)
        r = MF_UL_SelectL2(address, serial, check);
    return r;
}

}  // namespace ndef
