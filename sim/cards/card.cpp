#include "card.h"

#include <algorithm>
#include <stdexcept>

#include "../core/frame.h"
#include "../core/reader_state.h"

namespace qxsim {

Card::Card(Bytes uid) : uid_(std::move(uid)) {
    if (uid_.size() != 4 && uid_.size() != 7 && uid_.size() != 10)
        throw std::invalid_argument("a UID has 4, 7 or 10 bytes");
    // The first UID byte of the last cascade level travels where a reader looks for the cascade
    // tag, so it cannot be 88: uid0 of a 4-byte UID, uid3 of a 7-byte one, uid6 of a 10-byte one.
    size_t last = size_t(CascadeLevels() - 1) * 3;
    if (uid_[last] == kCascadeTag)
        throw std::invalid_argument("uid: byte " + std::to_string(last) + " of a " + std::to_string(uid_.size()) +
                                    "-byte UID cannot be the cascade tag 88");
}

Card::Card(Bytes uid, OtherAir) : uid_(std::move(uid)), type_a_(false) {
    if (uid_.empty() || uid_.size() > 10)
        throw std::invalid_argument("a UID has 1 to 10 bytes");
}

const char *CardStateName(Card::State s) {
    switch (s) {
        case Card::State::Idle:
            return "idle";
        case Card::State::Ready:
            return "ready";
        case Card::State::Active:
            return "active";
        case Card::State::Halt:
            return "halt";
    }
    return "?";
}

Bytes Card::CascadeUid(int level) const {
    int levels = CascadeLevels();
    if (level < 1 || level > levels)
        return {};
    // Every level but the last carries the cascade tag and three UID bytes.
    size_t start = size_t(level - 1) * 3;
    if (level == levels)
        return Bytes(uid_.begin() + long(start), uid_.begin() + long(start) + 4);
    Bytes b{kCascadeTag};
    b.insert(b.end(), uid_.begin() + long(start), uid_.begin() + long(start) + 3);
    return b;
}

Bytes Card::ShortSerial() const {
    return Bytes(uid_.end() - 4, uid_.end());
}

bool Card::OnRequest(bool wakeup) {
    if (!type_a_)
        return false;
    if (state_ == State::Idle || (state_ == State::Halt && wakeup)) {
        // READY* remembers that the card was woken from HALT, until it passes through IDLE.
        bool woken = state_ == State::Halt;
        MoveTo(State::Ready);
        from_halt_ = woken;
        return true;
    }
    OnInvalidFrame();  // a request is not valid in READY or ACTIVE (nor a REQA in HALT)
    return false;
}

void Card::OnInvalidFrame() {
    if (!type_a_ || state_ == State::Idle || state_ == State::Halt)
        return;
    MoveTo(from_halt_ ? State::Halt : State::Idle);
}

void Card::MoveTo(State next) {
    if (Listening() && next != State::Active)
        OnSessionEnd();
    state_ = next;
    if (next == State::Idle)
        from_halt_ = false;
    level_ = 1;
}

std::optional<Bytes> Card::OnAnticoll(int level) {
    if (state_ != State::Ready || level != level_) {
        OnInvalidFrame();
        return std::nullopt;
    }
    Bytes b = CascadeUid(level);
    b.push_back(Xor(b.data(), b.size()));
    return b;
}

std::optional<uint8_t> Card::OnSelect(int level, const Bytes &uid4) {
    // A SELECT for another card, at another level or outside READY sends this one back to IDLE, or
    // to HALT when it was woken from there (READY*).
    if (state_ != State::Ready || level != level_ || uid4 != CascadeUid(level)) {
        OnInvalidFrame();
        return std::nullopt;
    }
    if (level < CascadeLevels()) {
        ++level_;
        return uint8_t(0x04);
    }
    state_ = State::Active;
    return FinalSak();
}

void Card::ToIdle() {
    MoveTo(State::Idle);
}

void Card::OnHalt() {
    if (!Listening()) {
        OnInvalidFrame();  // HLTA is only valid where the card takes commands
        return;
    }
    MoveTo(State::Halt);
}

bool Card::Listening() const {
    return state_ == State::Active || (state_ == State::Ready && TakesCommandsWhenReady());
}

std::optional<CardAnswer> Card::Transceive(const Bytes &f, bool crc) {
    if (f.empty())
        return std::nullopt;
    int level = f[0] == 0x93 ? 1 : f[0] == 0x95 ? 2 : f[0] == 0x97 ? 3 : 0;
    if (level && f.size() == 2 && f[1] == 0x20 && !crc) {
        auto uid = OnAnticoll(level);
        if (!uid)
            return std::nullopt;
        return CardAnswer{*uid};
    }
    if (level && f.size() == 7 && f[1] == 0x70 && crc) {
        Bytes uid4(f.begin() + 2, f.begin() + 6);
        if (Xor(uid4.data(), 4) != f[6]) {
            OnInvalidFrame();  // a broken frame is not valid in any state
            return std::nullopt;
        }
        auto sak = OnSelect(level, uid4);
        if (!sak)
            return std::nullopt;
        return CardAnswer{Bytes{*sak}};
    }
    if (f.size() == 2 && f[0] == 0x50 && f[1] == 0x00 && crc) {
        bool listening = Listening();
        OnHalt();
        auto answer = listening ? HaltAnswer() : std::nullopt;  // a halted card never answers
        if (!answer)
            return std::nullopt;
        return CardAnswer{*answer};
    }
    if (!Listening()) {
        OnInvalidFrame();
        return std::nullopt;
    }
    auto answer = Exchange(f, crc);
    if (!answer)
        OnInvalidFrame();  // a frame the card does not take
    return answer;
}

std::optional<CardAnswer> Card::Exchange(const Bytes &, bool) {
    return std::nullopt;
}

Bytes Card::ReportedUid(const ReaderState &st) const {
    Bytes uid = uid_;
    if (st.Setting(5) & 0x01)
        std::reverse(uid.begin(), uid.end());
    return uid;
}

std::optional<Bytes> Card::ReportData(const ReaderState &st) const {
    return ReportedUid(st);
}

nlohmann::json Card::ToJson() const {
    nlohmann::json j;
    j["type"] = Type();
    j["uid"] = ToHex(uid_);
    j["state"] = CardStateName(state_);
    SaveJson(j);
    return j;
}

}  // namespace qxsim
