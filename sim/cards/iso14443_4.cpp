/*
 * Opens, looks up and ends the ISO 14443-4 session of the reader's active card. RATS must come
 * first: it puts the card in the protocol under a CID, and PPS and DESELECT then find it only by
 * that CID. High-level commands can instead have the card activated on demand.
 */
#include "iso14443_4.h"

#include "../core/codes.h"
#include "../core/reader_state.h"
#include "type_a.h"

namespace qxsim {

bool Layer4Card::OnRats(uint8_t cid, uint8_t fsdi) {
    if (GetState() != State::Active || layer4_)
        return false;
    static constexpr size_t kFsd[] = {16, 24, 32, 40, 48, 64, 96, 128, 256};
    layer4_ = true;
    cid_ = cid;
    // FSDI 5 gives 64 bytes, so SendPart fits 61 information bytes, or 60 with a CID; codes above
    // 8 count as 256.
    fsd_ = kFsd[fsdi < 9 ? fsdi : 8];
    // OnBlock toggles before answering, so the first I-block is answered with number 0.
    block_number_ = 1;
    last_block_.clear();
    command_.clear();
    answer_.clear();
    return true;
}

void Layer4Card::OnDeselect() {
    OnHalt();  // a deselected card rests in HALT
}

void Layer4Card::OnSessionEnd() {
    // The hook runs while layer4_ is still set, and not for a card that never took RATS.
    if (layer4_)
        OnLayer4End();
    layer4_ = false;
}

Layer4Card *Layer4(ReaderState &st, uint8_t cid) {
    auto *card = dynamic_cast<Layer4Card *>(ActiveCard(st));
    if (!card || !card->Layer4() || card->Cid() != cid)
        return nullptr;
    return card;
}

Layer4Card *Layer4OrActivate(ReaderState &st, uint8_t cid, bool (*wanted)(const Card &)) {
    if (Layer4Card *card = Layer4(st, cid); card && wanted(*card))
        return card;
    if (!st.rf_field)
        return nullptr;
    for (auto &e : st.field) {
        if (!wanted(*e.card))
            continue;
        Bytes serial = e.card->ShortSerial();
        auto *card = dynamic_cast<Layer4Card *>(ActivateCard(st, true, &serial).get());
        if (card && card->OnRats(cid))
            return card;
        // A wanted card that fails activation ends the search; later cards are not tried.
        return nullptr;
    }
    return nullptr;
}

namespace {

std::optional<Bytes> Rats(Context &c) {
    if (c.p().size() != 2 || c.p()[0] > 14 || c.p()[1] > 8)
        return Status(status::ParamRange);
    auto *card = dynamic_cast<Layer4Card *>(ActiveCard(c.st));
    // A card without the protocol (MIFARE Classic, Ultralight) stays silent.
    if (!card || !card->OnRats(c.p()[0], c.p()[1]))
        return Status(status::NoCard);
    Bytes r{status::Ok};
    Bytes ats = card->Ats();
    r.insert(r.end(), ats.begin(), ats.end());
    return r;
}

std::optional<Bytes> Pps(Context &c) {
    if (c.p().size() != 3 || c.p()[0] > 14)
        return Status(status::ParamRange);
    // Checked before the lookup, so a bad rate code gives ParamRange even without a card.
    if (c.p()[1] > 3 || c.p()[2] > 3)
        return Status(status::ParamRange);
    if (!Layer4(c.st, c.p()[0]))
        return Status(status::NoCard);
    return Status(status::Ok);
}

std::optional<Bytes> Deselect(Context &c) {
    if (c.p().size() != 1 || c.p()[0] > 14)
        return Status(status::ParamRange);
    Layer4Card *card = Layer4(c.st, c.p()[0]);
    if (!card)
        return Status(status::NoCard);
    // The card pointer does not own the card, so its last use precedes the reset.
    card->OnDeselect();
    c.st.selected.reset();
    return Status(status::Ok);
}

}  // namespace

void RegisterIso14443_4(CommandTable &t) {
    const std::string f = "iso14443-4";
    t.Add(0xA0, "RATS", f, Rats);
    t.Add(0xA1, "PPS", f, Pps);
    t.Add(0xA2, "DESELECT", f, Deselect);
}

}  // namespace qxsim
