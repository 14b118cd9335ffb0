#include "card_session.h"

#include <qxapi.h>

#include "session.h"

namespace qxctl {

std::string TypeACard::Kind() const {
    switch (atqa) {
        case 0x0004:
            return uid.size() == 4 ? "mifare1k" : "iso14443a";
        case 0x0002:
            return "mifare4k";
        case 0x0044:
            return "ultralight";
        case 0x0344:
            return "desfire";
        default:
            return "iso14443a";
    }
}

std::string TypeACard::AtqaText() const {
    const uint8_t bytes[2] = {uint8_t(atqa >> 8), uint8_t(atqa)};
    return Hex(bytes, 2);
}

std::optional<TypeACard> ActivateTypeA(int32_t address, bool idleOnly, int32_t *result) {
    using Anticoll = int32_t(QXAPI_CALL *)(int32_t, uint8_t *, uint8_t *);
    using Select = int32_t(QXAPI_CALL *)(int32_t, const uint8_t *);
    static const Anticoll kAnticoll[] = {MF_Anticoll, MF_Anticoll2, MF_Anticoll3};
    static const Select kSelect[] = {MF_Select, MF_Select2, MF_Select3};
    uint8_t atqa[254] = {};
    *result = MF_Request(address, idleOnly ? 1 : 0, atqa);
    if (*result != 0)
        return std::nullopt;
    TypeACard card;
    card.atqa = uint16_t(atqa[0] | atqa[1] << 8);
    for (int level = 0; level < 3; ++level) {
        uint8_t serial[5] = {}, extra = 0;
        if ((*result = kAnticoll[level](address, serial, &extra)) != 0)
            return std::nullopt;
        if ((*result = kSelect[level](address, serial)) != 0)
            return std::nullopt;
        const bool more = serial[0] == 0x88;  // the cascade tag: the UID goes on at the next level
        card.uid.insert(card.uid.end(), serial + (more ? 1 : 0), serial + 4);
        if (!more)
            return card;
    }
    return card;
}

std::optional<TypeACard> ActivateLayer4(int32_t address, uint8_t cid, std::vector<uint8_t> *ats, int32_t *result) {
    for (int n = 0; n < 8; ++n) {
        auto card = ActivateTypeA(address, n > 0, result);
        if (!card)
            return std::nullopt;
        uint8_t buffer[254] = {};
        int32_t count = 0;
        if ((*result = RATS(address, cid, 5, buffer, &count)) == 0) {
            ats->assign(buffer, buffer + count);
            return card;
        }
        MF_Halt(address, 0);
    }
    return std::nullopt;
}

}  // namespace qxctl
