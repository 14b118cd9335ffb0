/*
 * Finds the one card to work on and pairs it with the mapping of its tag type. FindTag tries ISO
 * 14443-A first and branches on the ATQA; only when no such card activates does it look for an ISO
 * 15693 tag. Ultralight and DESFire cards need one more activation step before Found builds the
 * access object and the mapping together.
 */
#include "tag.h"

#include <qxapi.h>

#include "../tags/classic.h"
#include "../tags/type2.h"
#include "../tags/type4.h"
#include "../tags/type5.h"
#include "activate.h"
#include "qxapi_access.h"

namespace ndef {

namespace {

constexpr uint16_t kAtqaUltralight = 0x0044, kAtqa1k = 0x0004, kAtqa4k = 0x0002, kAtqaDesfire = 0x0344;
constexpr uint8_t kInventoryFlags = 0x06;  // high data rate, inventory

std::string AtqaText(uint16_t atqa) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[atqa >> shift & 15];
    return out;
}

template <class Access, class Mapping, class... Args>
Result<FoundTag> Found(const char *card, Args &&...args) {
    auto access = std::make_shared<Access>(std::forward<Args>(args)...);
    Result<FoundTag> r;
    r.value.card = card;
    // The mapping is built on *access, and ClassicMapping for one keeps a reference to it, so both
    // sit on the heap and travel in one FoundTag. There the mapping is declared after the access
    // and is therefore destroyed first.
    r.value.mapping = std::make_unique<Mapping>(*access);
    r.value.access = access;
    return r;
}

Result<FoundTag> FindIso15693(int32_t address, int32_t typeAResult) {
    int32_t count = 0;
    uint8_t uids[128] = {};
    const int32_t r = CMD_ISO15693_Inventory16(address, kInventoryFlags, 0, &count, uids);
    if (r != 0 || count == 0)
        return Result<FoundTag>::Fail(Code::kCard,
                                      "no card in the field (ISO 14443-A: result " + std::to_string(typeAResult) +
                                          ", ISO 15693: " + (r != 0 ? "result " + std::to_string(r) : "no tag") + ")");
    // QxType5 takes eight bytes of UID, so when several tags answer only the first in the buffer
    // is used.
    return Found<QxType5, Type5Mapping>("iso15693", address, uids);
}

}  // namespace

Result<FoundTag> FindTag(int32_t address) {
    int32_t result = 0;
    auto card = ActivateTypeA(address, &result);
    // Here result holds the code of the failed activation; it goes into the error text if no ISO
    // 15693 tag answers either.
    if (!card)
        return FindIso15693(address, result);
    switch (card->atqa) {
        case kAtqaUltralight:
            if ((result = ActivateUltralight(address)) != 0)
                return Result<FoundTag>::Fail(Code::kCard, "select the Ultralight: result " + std::to_string(result));
            return Found<QxType2, Type2Mapping>("ultralight", address);
        case kAtqa1k:
        case kAtqa4k:
            return Found<QxClassic, ClassicMapping>(card->atqa == kAtqa1k ? "mifare1k" : "mifare4k", address, card->uid,
                                                    card->atqa == kAtqa1k ? 16 : 40);
        case kAtqaDesfire: {
            uint8_t ats[256] = {};
            int32_t count = 0;
            if ((result = RATS(address, 0, 5, ats, &count)) != 0)
                return Result<FoundTag>::Fail(Code::kCard,
                                              "open ISO 14443-4 on the DESFire card: result " + std::to_string(result));
            // The link needs the card's frame size, which is taken from the answer to RATS, so
            // RATS has to succeed first.
            return Found<QxDesfire, Type4Mapping>("desfire", address, FrameSizeOfAts(ats, count));
        }
        default:
            break;
    }
    return Result<FoundTag>::Fail(Code::kUnsupported,
                                  "the card in the field (ATQA " + AtqaText(card->atqa) +
                                      ") is none of Ultralight, MIFARE Classic, DESFire EV1 or ISO 15693");
}

}  // namespace ndef
