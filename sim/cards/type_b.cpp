// ISO 14443 Type B cards: a 4-byte PUPI, the ATQB, READY / ACTIVE / HALT states, and 16 blocks of
// 4 bytes reached through the generic exchanges (frame 08 block: read 4 bytes; 09 block d0-d3:
// write, no answer). Reader commands 0x60-0x67:
//   0x60 request (AFI, parameter byte; bit 3 of it = wake-up): the ATQB of the one card that
//        answers; 0x12 when several answer at once (use 0x61)
//   0x61 anticollision: number of cards that answered, then the ATQB of the first
//   0x62 attribute select (PUPI, 4 parameters)       0x63 halt (PUPI)       0x64 Type B mode
//   0x66 request A then B: 0 and the UID of a Type A card, or 1 and the ATQB of a Type B card
//   0x65 / 0x67 one frame to the selected card (0x67: mode and timeout byte first)
#include <stdexcept>

#include "families.h"

#include "../core/codes.h"
#include "../core/json_number.h"
#include "../core/reader_state.h"
#include "type_a.h"

namespace qxsim {

namespace {

constexpr uint8_t kCollision = 0x12;

// Keeps its own mode instead of the Card state used for Type A. The mode, AFI and blocks are
// public because the command handlers and MakeTypeB change them directly. Its two-argument
// OnRequest is separate from the one-argument call that the Type A code makes through Card
// pointers.
class TypeBCard : public Card {
public:
    // An answered request leads to Ready, a select takes Ready to Active, and a halt, or the
    // select of another card, leads to Halt. SaveJson uses these values as indexes, so their order
    // matters.
    enum class Mode { Idle, Ready, Active, Halt };
    explicit TypeBCard(Bytes pupi) : Card(std::move(pupi), OtherAir{}) {
        // Find and the halt command compare four bytes from the start of the UID without checking
        // its length, so a shorter one must never get this far.
        if (Uid().size() != 4)
            throw std::invalid_argument("a PUPI has 4 bytes");
    }
    std::string Type() const override { return "typeb"; }
    std::array<uint8_t, 2> Atqa() const override { return {0, 0}; }
    uint8_t FinalSak() const override { return 0; }

    // Twelve bytes: 0x50, the 4-byte PUPI, 4 bytes of application data starting with the AFI, and
    // 3 of protocol info.
    Bytes Atqb() const {
        // Application data, protocol info.
        return Joined(Bytes{0x50}, Uid(), {afi, 0x00, 0x00, 0x00, 0x00, 0x81, 0x71});
    }
    bool OnRequest(uint8_t reqAfi, bool wakeup) {
        // An active card stays silent even on a wake-up and has to be halted first. A halted one
        // needs the wake-up, while a READY card answers again, so 0x61 still counts cards that
        // 0x60 has already made READY.
        if (mode == Mode::Active || (mode == Mode::Halt && !wakeup))
            return false;
        // Request AFI 0 addresses all families. A card with AFI 0x20 answers requests for 0x00 and
        // 0x20 but not 0x30, and a card that doesn't match keeps its mode.
        if (reqAfi != 0 && reqAfi != afi)
            return false;
        mode = Mode::Ready;
        return true;
    }
    // An empty result and nullopt mean different things: empty is a write that was carried out,
    // nullopt a frame the card ignores. Exchange turns the first into a bare Ok and the second
    // into NoCard. Block 0x0F is the last one, so 08 10 is ignored.
    std::optional<Bytes> Frame(const Bytes &f) {
        if (f.size() == 2 && f[0] == 0x08 && f[1] < blocks.size())
            return Bytes(blocks[f[1]].begin(), blocks[f[1]].end());
        if (f.size() == 6 && f[0] == 0x09 && f[1] < blocks.size()) {
            std::copy(f.begin() + 2, f.end(), blocks[f[1]].begin());
            return Bytes{};  // written; the card does not answer
        }
        return std::nullopt;
    }
    void SaveJson(nlohmann::json &j) const override {
        // Must list the names in the order of the Mode enumerators, since the mode is the index.
        static const char *kModes[] = {"idle", "ready", "active", "halt"};
        j["mode"] = kModes[int(mode)];
        Bytes all;
        for (const auto &b : blocks)
            all.insert(all.end(), b.begin(), b.end());
        j["blocks"] = ToHex(all);
    }

    Mode mode = Mode::Idle;
    uint8_t afi = 0;
    std::array<std::array<uint8_t, 4>, 16> blocks{};
};

// The pointers are borrowed from the field entries and are only good while those cards stay there.
// With the RF field off the list is empty, which makes the lookups below end in NoCard. Field
// order is kept, and it decides which card counts as the first.
std::vector<TypeBCard *> Cards(ReaderState &st) {
    std::vector<TypeBCard *> v;
    if (!st.rf_field)
        return v;
    for (auto &e : st.field)
        if (auto *b = dynamic_cast<TypeBCard *>(e.card.get()))
            v.push_back(b);
    return v;
}

// The caller must supply at least 4 bytes at pupi. A card with the right PUPI in another mode is
// not found.
TypeBCard *Find(ReaderState &st, const uint8_t *pupi, TypeBCard::Mode mode) {
    for (auto *b : Cards(st))
        if (b->mode == mode && std::equal(pupi, pupi + 4, b->Uid().begin()))
            return b;
    return nullptr;
}

TypeBCard *Active(ReaderState &st) {
    for (auto *b : Cards(st))
        if (b->mode == TypeBCard::Mode::Active)
            return b;
    return nullptr;
}

// This changes state as well as collecting answers: each card returned is now READY, including
// when the caller goes on to report a collision.
std::vector<TypeBCard *> RequestB(ReaderState &st, uint8_t afi, bool wakeup) {
    std::vector<TypeBCard *> answered;
    for (auto *b : Cards(st))
        if (b->OnRequest(afi, wakeup))
            answered.push_back(b);
    return answered;
}

// Puts the status byte in front of the data; with empty data the answer is the status alone.
Bytes With(uint8_t st, const Bytes &data) {
    Bytes r(data.size() + 1);
    r[0] = st;
    std::copy(data.begin(), data.end(), r.begin() + 1);
    return r;
}

std::optional<Bytes> Exchange(ReaderState &st, const Bytes &frame) {
    TypeBCard *b = Active(st);
    if (!b || frame.empty())
        return Status(status::NoCard);
    auto a = b->Frame(frame);
    if (!a)
        return Status(status::NoCard);
    return With(status::Ok, *a);
}

}  // namespace

void RegisterTypeB(CommandTable &t) {
    const std::string f = "iso14443b";
    t.Add(0x60, "RequestType_B", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 2)
            return Status(status::ParamRange);
        // Only bit 3 of the parameter byte is looked at.
        auto cards = RequestB(c.st, c.p()[0], c.p()[1] & 0x08);
        if (cards.empty())
            return Status(status::NoCard);
        if (cards.size() > 1)
            return Status(kCollision);
        return With(status::Ok, cards[0]->Atqb());
    });
    t.Add(0x61, "AntiType_B", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        // AFI 0 without wake-up: halted cards are not counted, whatever their family.
        auto cards = RequestB(c.st, 0, false);
        if (cards.empty())
            return Status(status::NoCard);
        Bytes r{status::Ok, uint8_t(cards.size())};
        Bytes a = cards[0]->Atqb();
        r.insert(r.end(), a.begin(), a.end());
        return r;
    });
    t.Add(0x62, "SelectType_B", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 8)
            return Status(status::ParamRange);
        // Only a READY card can be selected, so a request has to come first. The last 4 of the 8
        // parameter bytes are not looked at.
        TypeBCard *b = Find(c.st, c.p().data(), TypeBCard::Mode::Ready);
        if (!b)
            return Status(status::NoCard);
        // Done only once the new card is found, so a select that fails leaves the old card active.
        // Halting the old one matters because Active returns the first active card in field order,
        // which could otherwise be the wrong one.
        if (TypeBCard *old = Active(c.st))
            old->mode = TypeBCard::Mode::Halt;
        b->mode = TypeBCard::Mode::Active;
        return Status(status::Ok);
    });
    t.Add(0x63, "Halt_B", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 4)
            return Status(status::ParamRange);
        // READY and ACTIVE cards can be halted, and halting a halted card again also succeeds. An
        // idle card is passed over, as it has not answered a request yet.
        for (auto *b : Cards(c.st))
            if (b->mode != TypeBCard::Mode::Idle && std::equal(c.p().begin(), c.p().end(), b->Uid().begin())) {
                b->mode = TypeBCard::Mode::Halt;
                return Status(status::Ok);
            }
        return Status(status::NoCard);
    });
    t.Add(0x64, "SetTypeB", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        return Status(status::Ok);
    });
    t.Add(0x65, "Generic_B", f, [](Context &c) { return Exchange(c.st, c.p()); });
    t.Add(0x66, "Request_AB", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        // Type A goes first and wins when both kinds are present; the Type B cards are then not
        // asked by RequestB. Both requests are wake-ups, so halted cards are reached too.
        if (auto a = ActivateCard(c.st, true, nullptr))
            return With(status::Ok, [&] {
                Bytes r{0x00};
                r.insert(r.end(), a->Uid().begin(), a->Uid().end());
                return r;
            }());
        auto cards = RequestB(c.st, 0, true);
        if (cards.empty())
            return Status(status::NoCard);
        // The answer is Ok, 0x01 and the 12-byte ATQB, 14 bytes in all. When several Type B cards
        // answer, the first is reported, without the collision status that 0x60 gives.
        Bytes r{0x01};
        Bytes q = cards[0]->Atqb();
        r.insert(r.end(), q.begin(), q.end());
        return With(status::Ok, r);
    });
    t.Add(0x67, "Generic_BEx", f, [](Context &c) -> std::optional<Bytes> {
        // Three bytes are the least: mode, timeout and one byte of frame. The mode must be 0 or 1,
        // but neither leading byte affects the exchange.
        if (c.p().size() < 3 || c.p()[0] > 1)
            return Status(status::ParamRange);
        return Exchange(c.st, Bytes(c.p().begin() + 2, c.p().end()));
    });
}

std::shared_ptr<Card> MakeTypeB(const nlohmann::json &cfg) {
    auto pupi = FromHex(cfg.value("uid", "B1B2B3B4"));
    if (!pupi || pupi->size() != 4)
        throw std::invalid_argument("uid: the 4-byte PUPI in hex");
    auto card = std::make_shared<TypeBCard>(*pupi);
    card->afi = JsonWhole<uint8_t>(cfg, "afi", 0, 0, 255);
    if (cfg.contains("blocks")) {
        auto b = FromHex(cfg["blocks"].get<std::string>());
        // Whole blocks only: 10 bytes are refused because 2 are left over, and 68 because they
        // exceed the 64 the card holds. This bound also keeps the copy below inside the array.
        if (!b || b->size() % 4 || b->size() > 64)
            throw std::invalid_argument("blocks: up to 16 blocks of 4 bytes");
        // Byte 6 lands in block 1, byte 2. Blocks beyond a shorter text stay zero.
        for (size_t i = 0; i < b->size(); ++i)
            card->blocks[i / 4][i % 4] = (*b)[i];
    }
    return card;
}

}  // namespace qxsim
