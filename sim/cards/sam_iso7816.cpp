// The SAM slot and the ISO 7816 contact slot. Each holds a small scripted card: an ATR, SELECT by
// name (the names it knows, or any name when it knows none) and by file identifier (3F00 only),
// GET CHALLENGE, and answers scripted per APDU in the reader description.
//
// Codes: 0x70 answer to reset of the SAM and 0x72 SAM APDU with a length byte (both shared with
// ISO 15693, see shared_codes.cpp), 0xF1 SAM APDU alone (shared with SetNFCState), 0xE5 ATR and
// 0xE6 APDU of a slot chosen by a selector byte: 0 the contact slot, 1 the SAM slot.
#include "families.h"

#include "../core/codes.h"

namespace qxsim {

namespace {

constexpr uint8_t kSamReplyError = 0x09;  // the SAM answered something unusable
constexpr uint8_t kNoSam = 0x10;          // no SAM card reply

Bytes Sw(Bytes data, uint8_t sw1, uint8_t sw2) {
    const uint8_t sw[2] = {sw1, sw2};
    data.insert(data.end(), sw, sw + 2);
    return data;
}

// The card's answer to one command APDU (data followed by SW1 SW2).
Bytes Respond(SlotCard &card, const Bytes &apdu) {
    auto it = card.script.find(ToHex(apdu));
    if (it != card.script.end())
        return it->second;
    if (apdu.size() < 4)
        return Sw({}, 0x67, 0x00);
    const uint8_t cla = apdu[0], ins = apdu[1], p1 = apdu[2];
    if (cla != 0x00 && cla != 0x80)
        return Sw({}, 0x6E, 0x00);
    if (ins == 0xA4) {  // SELECT
        if (apdu.size() < 5 || apdu.size() < size_t(5 + apdu[4]))
            return Sw({}, 0x67, 0x00);
        Bytes name(apdu.begin() + 5, apdu.begin() + 5 + apdu[4]);
        if (p1 == 0x04) {
            bool known = card.aids.empty();
            for (const auto &a : card.aids)
                known = known || a == name;
            if (!known)
                return Sw({}, 0x6A, 0x82);
            card.selected = name;
            return Sw({}, 0x90, 0x00);
        }
        if (p1 == 0x00 && name == Bytes{0x3F, 0x00}) {
            card.selected = name;
            return Sw({}, 0x90, 0x00);
        }
        return Sw({}, 0x6A, 0x82);
    }
    if (ins == 0x84) {  // GET CHALLENGE
        size_t n = apdu.size() >= 5 && apdu[4] ? apdu[4] : 8;
        if (n > 32)
            return Sw({}, 0x67, 0x00);
        Bytes r;
        uint32_t x = 0x9E3779B9u * ++card.challenges;
        for (size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            r.push_back(uint8_t(x));
        }
        return Sw(r, 0x90, 0x00);
    }
    return Sw({}, 0x6D, 0x00);
}

Bytes Reply(uint8_t st, const Bytes &data) {
    Bytes r(data.size() + 1);
    r[0] = st;
    std::copy(data.begin(), data.end(), r.begin() + 1);
    return r;
}

std::optional<Bytes> Atr(SlotCard &card, uint8_t absent) {
    if (!card.present)
        return Status(absent);
    card.powered = true;
    card.selected.reset();
    return Reply(status::Ok, card.atr);
}

std::optional<Bytes> Apdu(SlotCard &card, const Bytes &apdu, uint8_t absent) {
    if (!card.present)
        return Status(absent);
    if (!card.powered)
        return Status(kSamReplyError);  // no reset yet: the card does not talk
    if (apdu.empty())
        return Status(status::ParamRange);
    return Reply(status::Ok, Respond(card, apdu));
}

SlotCard *Slot(ReaderState &st, uint8_t selector) {
    if (selector == 0)
        return &st.parts.iso7816;
    if (selector == 1)
        return &st.parts.sam;
    return nullptr;
}

}  // namespace

std::optional<Bytes> SamAnswerToReset(Context &c) {
    if (!c.p().empty())
        return Status(status::ParamRange);
    return Atr(c.st.parts.sam, kNoSam);
}

std::optional<Bytes> SamGeneric(Context &c) {
    const Bytes &p = c.p();
    if (p.empty() || p[0] != p.size() - 1)
        return Status(status::ParamRange);
    return Apdu(c.st.parts.sam, Bytes(p.begin() + 1, p.end()), kNoSam);
}

std::optional<Bytes> SamApdu(Context &c) {
    return Apdu(c.st.parts.sam, c.p(), kNoSam);
}

void RegisterSamIso7816(CommandTable &t) {
    const std::string f = "sam-iso7816";
    t.Add(0xE5, "ISO7816_ATR", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 2)
            return Status(status::ParamRange);
        SlotCard *s = Slot(c.st, c.p()[0]);
        if (!s)
            return Status(status::ParamRange);
        return Atr(*s, c.p()[0] == 1 ? kNoSam : status::NoCard);
    });
    t.Add(0xE6, "ISO7816_APDU_Exchange", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().empty())
            return Status(status::ParamRange);
        SlotCard *s = Slot(c.st, c.p()[0]);
        if (!s)
            return Status(status::ParamRange);
        return Apdu(*s, Bytes(c.p().begin() + 1, c.p().end()), c.p()[0] == 1 ? kNoSam : status::NoCard);
    });
}

}  // namespace qxsim
