// The reader's PN532 NFC controller and its own NFC commands.
//   0xF0 one PN532 command block (code and parameters); the reply is the response parameters
//        without the response code: GetFirmwareVersion (32 01 06 07), GetGeneralStatus,
//        SetParameters, SAMConfiguration, RFConfiguration, InListPassiveTarget (106 kbit/s Type A:
//        the cards of the field, ISO 14443-4 cards with their ATS), InDataExchange (one frame to a
//        listed target; PN532 status byte first), InSelect, InDeselect, InRelease. The target
//        commands (TgInitAsTarget, TgGetData, TgSetData) and the DEP jumps find no peer: status
//        0x01 (time-out) in the response, or reader status 0x11 for TgInitAsTarget.
//   0x3D the reader's own target listing (same target data), 0x3E select target n (from 1).
//   0xF1 with one byte: the NFC state (shared with the SAM, see shared_codes.cpp).
//   0xF2 peer-to-peer exchange between virtual readers of this process: mode 1 (receiver) offers
//        the data it will answer with and takes a message waiting for it (else 0x11); mode 0
//        (sender) hands its data to the receiver that listened last and gets the receiver's ID and
//        offered data back (else 0x11). The ID sent is the caller's own; the ID returned the peer's.
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "families.h"
#include "iso14443_4.h"

#include "../core/codes.h"
#include "../core/reader_state.h"
#include "type_a.h"

namespace qxsim {

namespace {

constexpr uint8_t kPnOk = 0x00;
constexpr uint8_t kPnTimeout = 0x01;
constexpr uint8_t kPnBadTarget = 0x27;  // wrong context: no such target

Bytes Reply(std::initializer_list<uint8_t> head, const Bytes &tail = {}) {
    return Joined(Bytes(head), tail);
}

// Target data of one Type A card: Tg, SENS_RES (2, as received), SEL_RES, NFCID length, NFCID,
// then the ATS of an ISO 14443-4 card.
Bytes TargetData(uint8_t tg, Card &card, uint8_t sak) {
    auto atqa = card.Atqa();
    Bytes t = Joined({tg, atqa[1], atqa[0], sak, uint8_t(card.Uid().size())}, card.Uid());
    if (auto *l4 = dynamic_cast<Layer4Card *>(&card)) {
        if (l4->OnRats(0)) {
            Bytes ats = l4->Ats();
            t.insert(t.end(), ats.begin(), ats.end());
        }
    }
    return t;
}

// Activates up to `max` Type A cards (a card found by `uid` first when given) and lists them.
// The last one listed stays selected in the reader.
Bytes ListTargets(ReaderState &st, uint8_t max, const Bytes &uid) {
    auto &pn = st.parts.pn532;
    pn.targets.clear();
    pn.selected_target = 0;
    Bytes data;
    uint8_t n = 0;
    if (max == 0 || max > 2)
        max = 2;
    std::vector<std::shared_ptr<Card>> order;
    for (auto &e : st.field)
        if (uid.empty() || e.card->Uid() == uid)
            order.push_back(e.card);
    for (auto &card : order) {
        if (n == max)
            break;
        Bytes serial = card->ShortSerial();
        auto active = ActivateCard(st, true, &serial);
        if (!active || active != card)
            continue;
        Bytes t = TargetData(uint8_t(n + 1), *card, card->FinalSak());
        data.insert(data.end(), t.begin(), t.end());
        pn.targets.push_back(card);
        pn.selected_target = ++n;
    }
    return Joined(Bytes{n}, data);
}

std::shared_ptr<Card> Target(ReaderState &st, uint8_t tg) {
    auto &t = st.parts.pn532.targets;
    if (tg == 0 || tg > t.size())
        return nullptr;
    auto card = t[tg - 1].lock();
    for (auto &e : st.field)
        if (e.card == card)
            return card;
    return nullptr;  // left the field
}

// Makes target tg the reader's selected card.
bool SelectTarget(ReaderState &st, uint8_t tg) {
    auto card = Target(st, tg);
    if (!card)
        return false;
    if (st.selected != card || card->GetState() != Card::State::Active) {
        Bytes serial = card->ShortSerial();
        if (ActivateCard(st, true, &serial) != card)
            return false;
    }
    st.parts.pn532.selected_target = tg;
    return true;
}

// --- PN532 commands: the response parameters (without the response code) to one command's
// arguments, nothing for arguments the controller refuses ---------------------------------------

using Pn532Command = std::optional<Bytes> (*)(ReaderState &st, uint8_t code, const Bytes &args);

std::optional<Bytes> GetFirmwareVersion(ReaderState &, uint8_t, const Bytes &) {
    return Bytes{0x32, 0x01, 0x06, 0x07};
}

// Err, Field, NbTg, per target (Tg, BrRx, BrTx, Type), SAM status.
std::optional<Bytes> GetGeneralStatus(ReaderState &st, uint8_t, const Bytes &) {
    auto &pn = st.parts.pn532;
    Bytes r{kPnOk, uint8_t(st.rf_field && pn.rf_on), 0};
    for (size_t i = 0; i < pn.targets.size(); ++i)
        if (Target(st, uint8_t(i + 1))) {
            ++r[2];
            r.insert(r.end(), {uint8_t(i + 1), 0x00, 0x00, 0x00});
        }
    r.push_back(0x00);
    return r;
}

std::optional<Bytes> SetParameters(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.size() != 1)
        return std::nullopt;
    st.parts.pn532.parameters = args[0];
    return Bytes{};
}

std::optional<Bytes> SamConfiguration(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.empty() || args[0] < 1 || args[0] > 4)
        return std::nullopt;
    st.parts.pn532.sam_mode = args[0];
    return Bytes{};
}

std::optional<Bytes> RfConfiguration(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.empty())
        return std::nullopt;
    auto &pn = st.parts.pn532;
    pn.rf_config[args[0]] = Bytes(args.begin() + 1, args.end());
    if (args[0] == 0x01 && args.size() >= 2)
        pn.rf_on = args[1] & 0x01;
    return Bytes{};
}

std::optional<Bytes> InListPassiveTarget(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.size() < 2)
        return std::nullopt;
    if (args[1] != 0x00 || !st.rf_field || !st.parts.pn532.rf_on)
        return Bytes{0x00};  // only 106 kbit/s Type A
    return ListTargets(st, args[0], Bytes(args.begin() + 2, args.end()));
}

std::optional<Bytes> InDataExchange(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.empty())
        return std::nullopt;
    if (!SelectTarget(st, args[0]))
        return Bytes{kPnBadTarget};
    auto a = st.selected->Transceive(Bytes(args.begin() + 1, args.end()), true);
    if (!a)
        return Bytes{kPnTimeout};
    return Reply({kPnOk}, a->bytes);
}

std::optional<Bytes> InSelect(ReaderState &st, uint8_t, const Bytes &args) {
    if (args.size() != 1)
        return std::nullopt;
    return Bytes{SelectTarget(st, args[0]) ? kPnOk : kPnBadTarget};
}

// Deselect (0x44) halts the target; release (0x52) also forgets it.
std::optional<Bytes> InDeselectOrRelease(ReaderState &st, uint8_t code, const Bytes &args) {
    if (args.size() != 1)
        return std::nullopt;
    auto &pn = st.parts.pn532;
    uint8_t tg = args[0];
    if (tg != 0 && !Target(st, tg))
        return Bytes{kPnBadTarget};
    if (Card *card = ActiveCard(st))
        card->OnHalt();
    st.selected.reset();
    pn.selected_target = 0;
    if (code == 0x52) {
        if (tg == 0)
            pn.targets.clear();
        else
            pn.targets[tg - 1].reset();
    }
    return Bytes{kPnOk};
}

// Jumps to a peer (0x56, 0x46) and target-mode data (0x86, 0x8E): nobody answers.
std::optional<Bytes> NoPeer(ReaderState &, uint8_t, const Bytes &) {
    return Bytes{kPnTimeout};
}

// One PN532 command block; returns the response parameters (without the response code).
std::optional<Bytes> Pn532(ReaderState &st, const Bytes &b) {
    static const std::map<uint8_t, Pn532Command> kCommands = {
        {0x02, GetFirmwareVersion},
        {0x04, GetGeneralStatus},
        {0x12, SetParameters},
        {0x14, SamConfiguration},
        {0x32, RfConfiguration},
        {0x4A, InListPassiveTarget},
        {0x40, InDataExchange},
        {0x54, InSelect},
        {0x44, InDeselectOrRelease},
        {0x52, InDeselectOrRelease},
        {0x56, NoPeer},
        {0x46, NoPeer},
        {0x86, NoPeer},
        {0x8E, NoPeer},
    };
    auto it = kCommands.find(b[0]);
    if (it == kCommands.end())
        return std::nullopt;
    return it->second(st, b[0], Bytes(b.begin() + 1, b.end()));
}

// --- Peer-to-peer air shared by the readers of this process ---------------------------------

struct Listener {
    Bytes id;
    Bytes offer;                                // what the receiver answers the next sender with
    std::deque<std::pair<Bytes, Bytes>> inbox;  // sender ID, data
    std::chrono::steady_clock::time_point seen;
};

std::mutex g_air_mu;
std::map<uint64_t, Listener> g_listeners;
std::atomic<uint64_t> g_next_peer{1};

constexpr auto kListenFor = std::chrono::seconds(5);

std::optional<Bytes> Exchange(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 13 || p[0] > 1)
        return Status(status::ParamRange);
    auto &pn = c.st.parts.pn532;
    if (pn.peer_id == 0)
        pn.peer_id = g_next_peer++;
    Bytes id(p.begin() + 3, p.begin() + 13), data(p.begin() + 13, p.end());
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(g_air_mu);
    if (p[0] == 1) {  // receiver
        Listener &me = g_listeners[pn.peer_id];
        me.id = id;
        me.offer = data;
        me.seen = now;
        if (me.inbox.empty())
            return Status(status::NoCard);
        auto [from, got] = me.inbox.front();
        me.inbox.pop_front();
        Bytes r{status::Ok};
        r.insert(r.end(), from.begin(), from.end());
        r.insert(r.end(), got.begin(), got.end());
        return r;
    }
    Listener *peer = nullptr;
    for (auto &[rid, l] : g_listeners)
        if (rid != pn.peer_id && now - l.seen < kListenFor && (!peer || l.seen > peer->seen))
            peer = &l;
    if (!peer)
        return Status(status::NoCard);
    peer->inbox.emplace_back(id, data);
    Bytes r{status::Ok};
    r.insert(r.end(), peer->id.begin(), peer->id.end());
    r.insert(r.end(), peer->offer.begin(), peer->offer.end());
    peer->offer.clear();
    return r;
}

}  // namespace

std::optional<Bytes> Pn532SetNfcState(Context &c) {
    c.st.parts.pn532.nfc_state = c.p()[0];
    return Status(status::Ok);
}

void RegisterPn532(CommandTable &t) {
    const std::string f = "pn532";
    t.Add(0xF0, "SLE_Generic_PN532", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().empty())
            return Status(status::ParamRange);
        if (c.p()[0] == 0x8C)
            return Status(status::NoCard);  // TgInitAsTarget: no initiator came
        auto r = Pn532(c.st, c.p());
        if (!r)
            return Status(status::UnknownCommand);
        Bytes out{status::Ok};
        out.insert(out.end(), r->begin(), r->end());
        return out;
    });
    t.Add(0x3D, "PN_InListPassiveTarget", f, [](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() < 3 || p[1] == 0 || p[2] > 3)
            return Status(status::ParamRange);
        if (!c.st.rf_field)
            return Status(status::NoCard);
        if (p[2] != 0)
            return Bytes{status::Ok, 0x00};  // only 106 kbit/s Type A cards are listed
        Bytes list = ListTargets(c.st, p[1], Bytes(p.begin() + 3, p.end()));
        if (list[0] == 0)
            return Status(status::NoCard);
        Bytes r{status::Ok};
        r.insert(r.end(), list.begin(), list.end());
        return r;
    });
    t.Add(0x3E, "PN_SelectTarget", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 1)
            return Status(status::ParamRange);
        return Status(SelectTarget(c.st, c.p()[0]) ? status::Ok : status::NoCard);
    });
    t.Add(0xF2, "PN_ExchangeData", f, Exchange);
}

}  // namespace qxsim
