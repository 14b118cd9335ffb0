// A card in the reader's field. The base class carries what every ISO 14443-A card shares: the UID
// with its cascade levels, ATQA and SAK, and the IDLE / READY / ACTIVE / HALT states. A card family
// derives from it (one file per family in this folder) and adds its memory and its own commands.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "../core/bytes.h"

namespace qxsim {

struct ReaderState;

// What a card sends back to one raw frame: whole bytes, or a 4-bit ACK/NAK.
struct CardAnswer {
    Bytes bytes;
    bool four_bit = false;  // bytes[0] holds the 4 bits
    static CardAnswer Nibble(uint8_t v) { return CardAnswer{Bytes{v}, true}; }
};

class Card {
public:
    enum class State { Idle, Ready, Active, Halt };
    static constexpr uint8_t kAck = 0x0A;
    static constexpr uint8_t kCascadeTag = 0x88;

    // uid: 4, 7 or 10 bytes.
    explicit Card(Bytes uid);
    virtual ~Card() = default;

    // Family and type name as used in config files and control lines ("mifare1k", "ultralight", ...).
    virtual std::string Type() const = 0;
    virtual std::array<uint8_t, 2> Atqa() const = 0;
    // SAK of the last cascade level (lower levels answer 0x04, "UID not complete").
    virtual uint8_t FinalSak() const = 0;

    const Bytes &Uid() const { return uid_; }
    int CascadeLevels() const { return uid_.size() <= 4 ? 1 : uid_.size() <= 7 ? 2 : 3; }
    // The 4 UID bytes that travel at a cascade level (with the cascade tag 0x88 where needed).
    Bytes CascadeUid(int level) const;
    // The 4 bytes a reader uses as "the serial" of this card in authentication and high-level
    // commands: the whole UID of a single-size card, the last four bytes of a longer one.
    Bytes ShortSerial() const;

    State GetState() const { return state_; }
    int Level() const { return level_; }

    // The states follow the ISO 14443-3 diagram. A frame that is not valid in a state sends a READY
    // or ACTIVE card back to IDLE and a READY* or ACTIVE* card (woken from HALT) back to HALT;
    // IDLE and HALT ignore it.
    //
    // REQA (wakeup = false) or WUPA (wakeup = true). Returns whether the card answers: from IDLE,
    // and WUPA from HALT. In READY or ACTIVE a request is not valid (the card falls back silently,
    // so a second request finds it).
    bool OnRequest(bool wakeup);
    // Anticollision at a cascade level: the 4 UID bytes and their BCC, or nothing.
    std::optional<Bytes> OnAnticoll(int level);
    // Select at a cascade level: the SAK, or nothing when the UID bytes are not this card's.
    std::optional<uint8_t> OnSelect(int level, const Bytes &uid4);
    // Back to IDLE: the field went off, the card entered the field, or it was reset.
    void ToIdle();
    // HLTA: ACTIVE and ACTIVE* go to HALT.
    void OnHalt();
    // A frame that is not valid in the current state (see above).
    void OnInvalidFrame();
    // Whether the card takes its own commands now: while ACTIVE, and for families that need no
    // select (TakesCommandsWhenReady) also while READY.
    bool Listening() const;
    bool WokenFromHalt() const { return from_halt_; }

    // One raw ISO 14443-3 frame through the reader's transparent exchange. `crc` tells whether the
    // reader appends a CRC (mode 1). The base handles anticollision, select and halt; other frames
    // go to Exchange() while the card listens; a frame Exchange() does not take (nullopt) is not
    // valid in the state. nullopt = the card stays silent.
    std::optional<CardAnswer> Transceive(const Bytes &frame, bool crc);

    nlohmann::json ToJson() const;

    // The data of this card's auto-read report under the reader's output settings, or nothing
    // when the reader cannot read what the settings ask for. The card's state is not changed.
    // Default: the UID (bytes reversed with "CSN Reverse").
    virtual std::optional<Bytes> ReportData(const ReaderState &st) const;
    Bytes ReportedUid(const ReaderState &st) const;

protected:
    // Cards of another air interface (ISO 15693, Type B): a UID of 1 to 10 bytes, and deaf to
    // ISO 14443-A requests, so they never take part in Type A activation or exchanges.
    struct OtherAir {};
    Card(Bytes uid, OtherAir);
    // The card's answer to a HALT frame through the transparent exchange (most cards: none).
    virtual std::optional<Bytes> HaltAnswer() const { return std::nullopt; }
    // Families whose commands need no anticollision and select take them in READY too.
    virtual bool TakesCommandsWhenReady() const { return false; }

    virtual std::optional<CardAnswer> Exchange(const Bytes &frame, bool crc);
    virtual void SaveJson(nlohmann::json &) const {}
    // The card left the ACTIVE state (halt, new request, field off): end any session.
    virtual void OnSessionEnd() {}

private:
    // Changes state; leaving the state where the card takes commands ends its session.
    void MoveTo(State next);
    Bytes uid_;
    bool type_a_ = true;
    State state_ = State::Idle;
    int level_ = 1;
    bool from_halt_ = false;  // READY* / ACTIVE*: woken from HALT by a WUPA
};

const char *CardStateName(Card::State s);

}  // namespace qxsim
