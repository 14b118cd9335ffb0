#include "card_session.h"

#include <qxapi.h>

#include "session.h"

namespace qxctl {

std::string TypeACard::Kind() const {
    if (sak & 0x20)  // ISO 14443-4 compliant (DESFire, MIFARE Plus in level 3, any APDU card)
        return "iso14443-4";
    switch (sak) {
        case 0x08:
            return "mifare1k";
        case 0x18:
            return "mifare4k";
        case 0x09:
            return "mifare-mini";
        case 0x10:
            return "mifare-plus-2k";
        case 0x11:
            return "mifare-plus-4k";
        case 0x00:  // Ultralight cards have 7-byte UIDs; others answering 00 (an SHC1102) stay generic
            return uid.size() == 7 ? "ultralight" : "iso14443a";
        default:
            return "iso14443a";
    }
}

std::string TypeACard::AtqaText() const {
    const uint8_t bytes[2] = {uint8_t(atqa >> 8), uint8_t(atqa)};
    return Hex(bytes, 2);
}

std::string TypeACard::SakText() const {
    return Hex(&sak, 1);
}

namespace {

constexpr int32_t kUnexpectedLength = 8;  // the library's code for a reply of the wrong length

// SELECT of one cascade level (93/95/97 70, the 4 bytes, their BCC) as a card frame with CRC, so that
// the card's SAK comes back.
int32_t Select(int32_t address, int level, const uint8_t serial[4], uint8_t *sak) {
    static const uint8_t kSelectCode[] = {0x93, 0x95, 0x97};
    uint8_t frame[254] = {kSelectCode[level],
                          0x70,
                          serial[0],
                          serial[1],
                          serial[2],
                          serial[3],
                          uint8_t(serial[0] ^ serial[1] ^ serial[2] ^ serial[3])};
    uint8_t length = 7;
    if (const int32_t result = SLE_Generic(address, 1, &length, frame); result != 0)
        return result;
    if (length != 1)
        return kUnexpectedLength;
    *sak = frame[0];
    return 0;
}

}  // namespace

std::optional<TypeACard> ActivateTypeA(int32_t address, bool idleOnly, int32_t *result) {
    using Anticoll = int32_t(QXAPI_CALL *)(int32_t, uint8_t *, uint8_t *);
    static const Anticoll kAnticoll[] = {MF_Anticoll, MF_Anticoll2, MF_Anticoll3};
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
        if ((*result = Select(address, level, serial, &card.sak)) != 0)
            return std::nullopt;
        const bool more = card.sak & 0x04;  // cascade bit: the UID goes on at the next level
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
