// Card families and reader parts beyond MIFARE Classic and Ultralight: their command
// registrations and card factories (listed in registry.cpp), and the handlers of the command codes
// that two of them share (dispatched by layout in shared_codes.cpp).
#pragma once

#include <array>
#include <memory>

#include <nlohmann/json.hpp>

#include "../core/command_table.h"
#include "card.h"

namespace qxsim {

// Card factories.
std::shared_ptr<Card> MakeIso15693(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeMyd(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeDesfire(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeTypeB(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeShc1102(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeMifarePlus(const nlohmann::json &cfg);
std::shared_ptr<Card> MakeScriptedIso14443_4(const nlohmann::json &cfg);

// Command registrations.
void RegisterIso15693(CommandTable &t);
void RegisterIso14443_4(CommandTable &t);
void RegisterDesfire(CommandTable &t);
void RegisterTypeB(CommandTable &t);
void RegisterMifarePlus(CommandTable &t);
void RegisterPn532(CommandTable &t);
void RegisterSamIso7816(CommandTable &t);
void RegisterReaderKeyDes(CommandTable &t);
void RegisterReaderMemory(CommandTable &t);
void RegisterFingerprint(CommandTable &t);
// Codes two families share; runs after every other registration.
void RegisterSharedCodes(CommandTable &t);

// Single DES in encryption direction (the reader key authentication; parity bits ignored).
std::array<uint8_t, 8> DesEncrypt(const std::array<uint8_t, 8> &key, const std::array<uint8_t, 8> &block);

// Handlers of shared codes, one per family layout.
std::optional<Bytes> Iso15693Inventory(Context &c);       // 0x70
std::optional<Bytes> Iso15693Read(Context &c);            // 0x72
std::optional<Bytes> SamAnswerToReset(Context &c);        // 0x70, empty payload
std::optional<Bytes> SamGeneric(Context &c);              // 0x72, length byte and APDU
std::optional<Bytes> SamApdu(Context &c);                 // 0xF1, the APDU alone
std::optional<Bytes> Pn532SetNfcState(Context &c);        // 0xF1, one state byte
std::optional<Bytes> DesfireClearRecordFile(Context &c);  // 0xC0
std::optional<Bytes> DesfireHlRead(Context &c);           // 0xC5
std::optional<Bytes> DesfireHlWrite(Context &c);          // 0xC6
std::optional<Bytes> DesfireHlClearReads(Context &c);     // 0xC7
std::optional<Bytes> Rc500Read(Context &c);               // 0xC6, address and length
std::optional<Bytes> Rc500Write(Context &c);              // 0xC7, address, length and value

}  // namespace qxsim
