/*
 * Moves the state of the reader's parts between JSON and memory. ConfigureParts lays a description
 * over an existing PartState: an absent key leaves its field alone, and malformed hex throws.
 * PartsToJson goes the other way, but gives a summary, with counters and other entries that
 * ConfigureParts does not read back.
 */
#include "part_state.h"

#include <stdexcept>

namespace qxsim {

namespace {

using nlohmann::json;

// Both bounds are inclusive. at() throws if the key is missing, so an optional key has to be
// tested for beforehand.
Bytes HexField(const json &j, const char *name, size_t min, size_t max) {
    auto b = FromHex(j.at(name).get<std::string>());
    if (!b || b->size() < min || b->size() > max)
        throw std::invalid_argument(std::string(name) + ": " + std::to_string(min) + "-" + std::to_string(max) +
                                    " bytes of hex expected");
    return *b;
}

template <size_t N>
void HexArray(const json &j, const char *name, std::array<uint8_t, N> &out) {
    if (!j.contains(name))
        return;
    // Passing N as both bounds demands exactly N bytes, so the copy fills the array and cannot run
    // past it.
    Bytes b = HexField(j, name, N, N);
    std::copy(b.begin(), b.end(), out.begin());
}

void ConfigureSlot(const json &j, SlotCard &s) {
    if (!j.is_object())
        throw std::invalid_argument("a slot card is a JSON object");
    s.present = j.value("present", s.present);
    if (j.contains("atr"))
        s.atr = HexField(j, "atr", 2, 33);
    if (j.contains("aids")) {
        // The given list replaces the old one, whereas the script entries below are added to those
        // already there.
        s.aids.clear();
        for (const auto &a : j["aids"]) {
            auto b = FromHex(a.get<std::string>());
            if (!b || b->empty() || b->size() > 16)
                throw std::invalid_argument("aids: 1-16 bytes of hex each");
            s.aids.push_back(*b);
        }
    }
    if (j.contains("script"))
        for (auto it = j["script"].begin(); it != j["script"].end(); ++it) {
            auto apdu = FromHex(it.key());
            auto resp = FromHex(it.value().get<std::string>());
            if (!apdu || !resp || resp->size() < 2 || resp->size() > 254)
                throw std::invalid_argument("script: APDU hex -> response hex with SW1 SW2");
            // The key is written again through ToHex, so "00 a4" and "00A4" both become "00A4" and
            // a lookup needs just one spelling.
            s.script[ToHex(*apdu)] = *resp;
        }
}

json SlotJson(const SlotCard &s) {
    json j;
    j["present"] = s.present;
    j["powered"] = s.powered;
    j["atr"] = ToHex(s.atr);
    // The member is left out, not set to null, while nothing is selected.
    if (s.selected)
        j["selected"] = ToHex(*s.selected);
    return j;
}

}  // namespace

Bytes DefaultAtr() {
    static const uint8_t kAtr[] = {0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00,
                                   0x03, 0x06, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6A};
    return Bytes(kAtr, kAtr + sizeof kAtr);
}

void ConfigureParts(const json &j, PartState &p) {
    if (!j.is_object())
        throw std::invalid_argument("parts: a JSON object expected");
    if (j.contains("sam"))
        ConfigureSlot(j["sam"], p.sam);
    if (j.contains("iso7816"))
        ConfigureSlot(j["iso7816"], p.iso7816);
    HexArray(j, "kite_key", p.kite.key);
    HexArray(j, "kite_key1", p.kite.key1);
    HexArray(j, "plus_auto_read", p.plus_auto_read);
    if (j.contains("fingerprint")) {
        const auto &f = j["fingerprint"];
        p.finger.present = f.value("present", p.finger.present);
        p.finger.info = f.value("info", p.finger.info);
        if (p.finger.info.size() > 250)
            throw std::invalid_argument("fingerprint info: at most 250 characters");
    }
    if (j.contains("xdata")) {
        for (auto it = j["xdata"].begin(); it != j["xdata"].end(); ++it) {
            // Base 0 lets the prefix decide: "0x10" and "16" both give 16, while "010" is octal
            // and gives 8.
            unsigned long a = std::stoul(it.key(), nullptr, 0);
            // Each xdata entry maps a start address to an object whose "bytes" member holds the
            // hex.
            Bytes b = HexField(it.value(), "bytes", 1, 65536);
            if (a + b.size() > p.memory.xdata.size())
                throw std::invalid_argument("xdata: beyond 64 KB");
            std::copy(b.begin(), b.end(), p.memory.xdata.begin() + long(a));
        }
    }
}

json PartsToJson(const PartState &p) {
    json j;
    j["sam"] = SlotJson(p.sam);
    j["iso7816"] = SlotJson(p.iso7816);
    j["kite_key"] = ToHex(p.kite.key.data(), p.kite.key.size());
    j["kite_key1"] = ToHex(p.kite.key1.data(), p.kite.key1.size());
    j["kite_successes"] = p.kite.successes;
    j["kite_failures"] = p.kite.failures;
    j["plus_auto_read"] = ToHex(p.plus_auto_read.data(), p.plus_auto_read.size());
    j["pn532_targets"] = p.pn532.targets.size();
    j["nfc_state"] = p.pn532.nfc_state;
    j["fingerprint_connected"] = p.finger.connected;
    json keys = json::array();
    // Lists the numbers of filled slots, not their keys: with slots 0 and 3 set the result is
    // [0,3].
    for (size_t i = 0; i < p.desfire.keys.size(); ++i)
        if (p.desfire.keys[i])
            keys.push_back(i);
    j["desfire_key_slots"] = keys;
    return j;
}

}  // namespace qxsim
