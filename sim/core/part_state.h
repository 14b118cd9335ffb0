// What a reader holds for the card families and reader parts beyond MIFARE Classic: the settings
// its DESFire and MIFARE Plus high-level commands use, the parts of a long DESFire reply still to
// be fetched, its PN532 controller, its SAM and ISO 7816 slots, the DES reader key, its external
// memory and RC500 EEPROM, and the fingerprint module. Plain data, copied with the reader state.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bytes.h"

namespace qxsim {

class Card;

// A key the reader stores for its high-level DESFire commands (slots 0-13).
struct DesfireStoredKey {
    uint8_t crypto = 0;  // 0 DES/3DES, 1 3K3DES, 2 AES
    std::array<uint8_t, 24> key{};
};

struct DesfireReaderSettings {
    std::array<std::optional<DesfireStoredKey>, 14> keys;
    // The stored file description: AID (3), key number, file number, file type, communication,
    // offset (3), length (3), record size (3).
    std::optional<std::array<uint8_t, 16>> file_setting;
    // The older settings: key index -> 16 key bytes and the key number; the read parameters.
    std::map<uint8_t, std::array<uint8_t, 17>> df4_keys;
    std::optional<std::array<uint8_t, 9>> df4_read;
    // The record a high-level write is filling in parts: card UID, AID, file, where the next part goes.
    struct RecordInParts {
        Bytes uid;
        uint32_t aid = 0;
        uint8_t file = 0;
        size_t next = 0;
    };
    std::optional<RecordInParts> hl_record;
    // Parts of a long read reply not yet fetched with the continuation request; each is a whole
    // reply (status, more flag, data).
    std::deque<Bytes> pending;
};

Bytes DefaultAtr();

// A scripted contact card (SAM slot or ISO 7816 slot): its ATR and its APDU answers.
struct SlotCard {
    bool present = true;
    bool powered = false;
    Bytes atr = DefaultAtr();
    std::vector<Bytes> aids;              // names SELECT by name accepts
    std::map<std::string, Bytes> script;  // APDU in hex -> response (with SW1 SW2)
    std::optional<Bytes> selected;        // the last name selected
    uint32_t challenges = 0;              // GET CHALLENGE answers given (seeds the next)
};

struct Pn532State {
    uint8_t sam_mode = 0;
    uint8_t parameters = 0;
    std::map<uint8_t, Bytes> rf_config;  // item -> data
    bool rf_on = true;
    // Targets of the last InListPassiveTarget (target numbers 1, 2, ...).
    std::vector<std::weak_ptr<Card>> targets;
    int selected_target = 0;  // 0 = none
    uint8_t nfc_state = 0;    // SetNFCState
    uint64_t peer_id = 0;     // this reader's identity on the peer-to-peer air (0 = not yet)
};

struct KiteKeyState {
    std::array<uint8_t, 8> key{};                     // SetKiteReaderKey
    std::array<uint8_t, 8> key1{};                    // SetKiteReaderKey1
    std::optional<std::array<uint8_t, 8>> challenge;  // random block handed out, not yet answered
    uint8_t successes = 0;                            // host authentications accepted
    uint8_t failures = 0;                             // host authentications refused
    uint64_t draws = 0;                               // random blocks drawn (seeds the next)
};

struct ReaderMemory {
    Bytes xdata = Bytes(65536, 0x00);
    Bytes rc500 = Bytes(65536, 0xFF);
};

struct FingerprintState {
    bool present = true;
    bool connected = false;
    std::string info = "TFM-SIM 1.0";
    unsigned conversions = 0;
};

struct PartState {
    DesfireReaderSettings desfire;
    std::array<uint8_t, 19> plus_auto_read{};
    Pn532State pn532;
    SlotCard sam;
    SlotCard iso7816;
    KiteKeyState kite;
    ReaderMemory memory;
    FingerprintState finger;
};

// The "parts" object of a reader description (see sim/FAMILIES.md); throws std::invalid_argument.
void ConfigureParts(const nlohmann::json &j, PartState &p);
nlohmann::json PartsToJson(const PartState &p);

}  // namespace qxsim
