/*
 * Ties the card families together with two tables, one from type names to card factories and one
 * of functions that fill the command table. MakeCard checks the description, looks up its type and
 * hands the whole description to the factory, turning JSON and range errors into
 * std::invalid_argument. The type lists come from the same table, so help and error texts follow
 * it by themselves.
 */
#include "registry.h"

#include <stdexcept>

#include "families.h"
#include "mifare_classic.h"
#include "reader_services.h"
#include "type_a.h"
#include "ultralight.h"

namespace qxsim {

namespace {

using Factory = std::shared_ptr<Card> (*)(const nlohmann::json &);

// Two names may share a factory, as mifare1k and mifare4k do; the factory receives the full
// description.
struct CardKind {
    const char *type;
    Factory make;
};

// Card types, one row per type name.
const CardKind kCardKinds[] = {
    {"mifare1k", MakeMifareClassic},
    {"mifare4k", MakeMifareClassic},
    {"ultralight", MakeUltralight},
    {"iso15693", MakeIso15693},
    {"myd", MakeMyd},
    {"desfire", MakeDesfire},
    {"typeb", MakeTypeB},
    {"shc1102", MakeShc1102},
    {"mifareplus2k", MakeMifarePlus},
    {"mifareplus4k", MakeMifarePlus},
    {"iso14443-4", MakeScriptedIso14443_4},
};

// Command families, in registration order.
using Registrar = void (*)(CommandTable &);
// RegisterSharedCodes wraps the existing handlers of 0xC0 and 0xC5 and throws std::logic_error if
// 0x34 is not registered yet.
const Registrar kFamilies[] = {
    RegisterReaderServices, RegisterTypeA,        RegisterMifareClassic, RegisterIso15693,   RegisterSamIso7816,
    RegisterIso14443_4,     RegisterDesfire,      RegisterTypeB,         RegisterMifarePlus, RegisterPn532,
    RegisterReaderMemory,   RegisterReaderKeyDes, RegisterFingerprint,
    RegisterSharedCodes,  // last: it may take over codes registered above
};

}  // namespace

void RegisterAllCommands(CommandTable &t) {
    for (Registrar r : kFamilies)
        r(t);
}

std::shared_ptr<Card> MakeCard(const nlohmann::json &cfg) {
    if (!cfg.is_object())
        throw std::invalid_argument("a card is a JSON object");
    // Checked here because value() below throws a JSON type error for a non-string, and that call
    // lies outside the try block.
    if (cfg.contains("type") && !cfg["type"].is_string())
        throw std::invalid_argument("type: a card type name expected (" + CardTypeList() + ")");
    std::string type = cfg.value("type", "");
    for (const auto &k : kCardKinds)
        if (type == k.type) {
            // Adds the type name to errors that would not say which card failed. A
            // std::invalid_argument from the factory passes through unchanged.
            try {
                return k.make(cfg);
            } catch (const nlohmann::json::exception &e) {
                throw std::invalid_argument(type + ": " + e.what());
            } catch (const std::out_of_range &) {
                throw std::invalid_argument(type + ": a block, page or sector number out of range");
            }
        }
    throw std::invalid_argument("unknown card type \"" + type + "\" (known: " + CardTypeList() + ")");
}

std::vector<std::string> CardTypes() {
    std::vector<std::string> v;
    for (const auto &k : kCardKinds)
        v.push_back(k.type);
    return v;
}

std::string CardTypeList() {
    std::string list;
    for (const auto &k : kCardKinds)
        list += std::string(list.empty() ? "" : ", ") + k.type;
    return list;
}

}  // namespace qxsim
