#include "type_a.h"

#include "../core/codes.h"
#include "iso14443_4.h"

namespace qxsim {

Card *ActiveCard(ReaderState &st) {
    if (!st.selected || st.selected->GetState() != Card::State::Active)
        return nullptr;
    for (auto &e : st.field)
        if (e.card == st.selected)
            return e.card.get();
    return nullptr;  // removed from the field
}

static bool FieldOn(const ReaderState &st) {
    return st.rf_field != 0;
}

// One request on the air: every card hears it; the first that answers (and has `serial`) is chosen.
static std::shared_ptr<Card> RequestOnce(ReaderState &st, bool wakeup, const Bytes *serial) {
    std::shared_ptr<Card> chosen;
    for (auto &e : st.field) {
        if (!e.card->OnRequest(wakeup))
            continue;
        if (!chosen && (!serial || e.card->ShortSerial() == *serial))
            chosen = e.card;
    }
    return chosen;
}

std::shared_ptr<Card> ActivateCard(ReaderState &st, bool wakeup, const Bytes *serial) {
    st.selected.reset();
    if (!FieldOn(st))
        return nullptr;
    // A card still READY or ACTIVE from an earlier command takes the first request for an error and
    // falls back; the reader asks a second time, as its firmware does when nothing answers.
    std::shared_ptr<Card> chosen = RequestOnce(st, wakeup, serial);
    if (!chosen)
        chosen = RequestOnce(st, wakeup, serial);
    if (!chosen)
        return nullptr;
    for (int level = 1; level <= chosen->CascadeLevels(); ++level) {
        Bytes uid4 = chosen->CascadeUid(level);
        for (auto &e : st.field)
            e.card->OnSelect(level, uid4);  // the others drop to IDLE
    }
    if (chosen->GetState() != Card::State::Active)
        return nullptr;
    st.selected = chosen;
    return chosen;
}

// One REQA or WUPA on the air; the ATQA of every card that answers, overlaid.
static std::optional<std::array<uint8_t, 2>> RequestAtqa(ReaderState &st, bool wakeup) {
    std::optional<std::array<uint8_t, 2>> atqa;
    for (auto &e : st.field) {
        if (!e.card->OnRequest(wakeup))
            continue;
        auto a = e.card->Atqa();
        if (!atqa)
            atqa = std::array<uint8_t, 2>{};
        (*atqa)[0] |= a[0];  // several cards: the answers overlay on the air
        (*atqa)[1] |= a[1];
    }
    return atqa;
}

static std::optional<Bytes> DoRequest(Context &c) {
    if (c.p().size() != 1 || (c.p()[0] != 0x26 && c.p()[0] != 0x52))
        return Status(status::ParamRange);
    c.st.selected.reset();
    if (!FieldOn(c.st))
        return Status(status::NoCard);
    bool wakeup = c.p()[0] == 0x52;
    // When nothing answers, the reader asks once more: a card left READY or ACTIVE by earlier
    // commands falls back on the first request and answers the second.
    auto atqa = RequestAtqa(c.st, wakeup);
    if (!atqa)
        atqa = RequestAtqa(c.st, wakeup);
    if (!atqa)
        return Status(status::NoCard);
    return Bytes{status::Ok, (*atqa)[0], (*atqa)[1]};
}

static Handler Anticoll(int level) {
    return [level](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        if (!FieldOn(c.st))
            return Status(status::NoCard);
        // The reader resolves collisions; it ends up with the first card (in field order) that answers.
        std::optional<Bytes> first;
        for (auto &e : c.st.field) {
            auto uid = e.card->OnAnticoll(level);
            if (uid && !first)
                first = uid;
        }
        if (!first)
            return Status(status::NoCard);
        Bytes r{status::Ok};
        r.insert(r.end(), first->begin(), first->end());
        return r;
    };
}

static Handler Select(int level) {
    return [level](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 4)
            return Status(status::ParamRange);
        if (!FieldOn(c.st))
            return Status(status::NoCard);
        std::optional<uint8_t> sak;
        std::shared_ptr<Card> card;
        for (auto &e : c.st.field) {
            if (auto s = e.card->OnSelect(level, c.p())) {
                sak = s;
                card = e.card;
            }
        }
        if (!sak)
            return Status(status::NoCard);
        if (card->GetState() == Card::State::Active)
            c.st.selected = card;
        return Bytes{status::Ok, *sak};
    };
}

static std::optional<Bytes> DoHalt(Context &c) {
    if (c.p().size() != 1)
        return Status(status::ParamRange);
    // HALT has no card answer by design, so the reader reports success whether or not a card heard it.
    // Every card in the field hears it (a READY one takes it for an error).
    if (FieldOn(c.st))
        for (auto &e : c.st.field)
            e.card->OnHalt();
    c.st.selected.reset();
    return Status(status::Ok);
}

static std::optional<Bytes> DoPassThrough(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 2 || p[0] > 1)
        return Status(status::ParamRange);
    if (!FieldOn(c.st))
        return Status(status::NoCard);
    Bytes frame(p.begin() + 1, p.end());
    bool crc = p[0] == 1;
    if (frame.size() == 2 && frame[0] == 0x50 && frame[1] == 0x00) {
        std::optional<CardAnswer> ack;  // a few cards acknowledge their halt
        for (auto &e : c.st.field)
            if (auto a = e.card->Transceive(frame, crc); a && !ack)
                ack = a;
        c.st.selected.reset();
        Bytes r{status::Ok};
        if (ack)
            r.insert(r.end(), ack->bytes.begin(), ack->bytes.end());
        return r;
    }
    // A card in the ISO 14443-4 protocol takes blocks (the anticollision frames still restart it).
    if (auto *layer4 = dynamic_cast<Layer4Card *>(ActiveCard(c.st));
        layer4 && layer4->Layer4() && crc && frame[0] != 0x93 && frame[0] != 0x95 && frame[0] != 0x97) {
        auto block = layer4->OnBlock(frame);
        if (!block)
            return Status(status::NoCard);
        Bytes r{status::Ok};
        r.insert(r.end(), block->begin(), block->end());
        return r;
    }
    std::optional<CardAnswer> answer;
    for (auto &e : c.st.field) {
        auto a = e.card->Transceive(frame, crc);
        if (a && !answer)
            answer = a;
        if (a && e.card->GetState() == Card::State::Active)
            c.st.selected = e.card;
    }
    if (!answer)
        return Status(status::NoCard);
    // A 4-bit NAK: card reply error, with the NAK code behind it.
    if (answer->four_bit && answer->bytes[0] != Card::kAck)
        return Bytes{status::CardError, answer->bytes[0]};
    Bytes r{status::Ok};
    r.insert(r.end(), answer->bytes.begin(), answer->bytes.end());
    return r;
}

static std::optional<Bytes> DoHLRequest(Context &c) {
    if (c.p().size() != 1)
        return Status(status::ParamRange);
    auto card = ActivateCard(c.st, c.p()[0] & 1, nullptr);
    if (!card)
        return Status(status::NoCard);
    Bytes r{status::Ok};
    r.insert(r.end(), card->Uid().begin(), card->Uid().end());
    return r;
}

void RegisterTypeA(CommandTable &t) {
    const std::string f = "iso14443a";
    t.Add(cmd::Request, "MF_Request", f, DoRequest);
    t.Add(cmd::Anticoll, "MF_Anticoll", f, Anticoll(1));
    t.Add(cmd::Anticoll2, "MF_Anticoll2", f, Anticoll(2));
    t.Add(cmd::Anticoll3, "MF_Anticoll3", f, Anticoll(3));
    t.Add(cmd::Select, "MF_Select", f, Select(1));
    t.Add(cmd::Select2, "MF_Select2", f, Select(2));
    t.Add(cmd::Select3, "MF_Select3", f, Select(3));
    t.Add(cmd::Halt, "MF_Halt", f, DoHalt);
    t.Add(cmd::ReaderHalt, "MF_ReaderHalt", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 1)
            return Status(status::ParamRange);
        return Status(status::Ok);
    });
    t.Add(cmd::PassThrough, "PassThrough", f, DoPassThrough);
    t.Add(cmd::HLRequest, "MF_HLRequest", f, DoHLRequest);
}

}  // namespace qxsim
