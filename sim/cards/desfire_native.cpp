// Native DESFire frames that reach the card over its ISO 14443-4 link (the information field of
// each block, through the transparent exchange or the PN532's InDataExchange). A frame is a command
// code and its parameters; the answer is the card's status byte and the data. The same commands
// come ISO 7816-4 wrapped as 90 <code> 00 00 [Lc data] 00, answered data, 91 <status> (67 00 for a
// wrong length, 6A 86 for P1 P2 other than 00 00). ISO 7816-4 commands (CLA 00: SELECT, READ
// BINARY, UPDATE BINARY) are desfire_iso.cpp. Outside the protocol (no RATS since the activation)
// the card stays silent.
//
// Answers longer than one frame come in parts, status 0xAF on all but the last, each further part
// asked for with the single byte 0xAF: GetVersion in its three parts (hardware 7 bytes, software 7,
// UID, batch, week and year 14), AIDs 19 to a frame, other data 59 bytes to a frame. Any other
// command drops what was still to come; 0xAF with nothing to come answers 0x1C. Writes longer than
// one frame come the same way: the card answers 0xAF until it has the whole length.
//
// A command the card does not know answers 0x1C, a frame of the wrong length 0x7E. Any error ends
// the authentication. The commands themselves: desfire_native_keys.cpp, desfire_native_files.cpp;
// the session cryptography: desfire_session.h.
#include "desfire_native.h"

namespace qxsim {

using namespace desfire;
using namespace desfire_native;

namespace {

constexpr size_t kDataPart = 59;

const Command *Find(uint8_t code) {
    for (auto group : {KeyCommands(), FileCommands()})
        for (const Command &c : group)
            if (c.code == code)
                return &c;
    return nullptr;
}

// Cuts the answer into its parts: the given first sizes, then parts of 59 bytes; at least one.
std::vector<Bytes> Split(const Bytes &data, const std::vector<size_t> &sizes) {
    std::vector<Bytes> parts;
    size_t at = 0;
    for (size_t i = 0; at < data.size(); ++i) {
        size_t n = std::min(data.size() - at, i < sizes.size() ? sizes[i] : kDataPart);
        parts.emplace_back(data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    }
    if (parts.empty())
        parts.emplace_back();
    return parts;
}

}  // namespace

// Runs one whole native command (code first) and returns the status and the secured answer data.
std::pair<uint8_t, Bytes> DesfireCard::RunNative(const Bytes &command) {
    const Command *c = Find(command[0]);
    if (!c)
        return {IllegalCommand, {}};
    if (command.size() < c->min_length || command.size() > c->max_length)
        return {LengthError, {}};
    if (!session_.Active())
        auth_ = -1;  // an authentication by the reader's own commands carries no native session
    Answer a;
    if (c->plain && !session_.Unwrap(command, 0, Mode::Plain, 0))
        a = desfire_native::Status(IntegrityError);
    else
        a = c->run(*this, command);
    if (a.status != Ok && a.status != AdditionalFrame) {
        if (!session_.Pending())
            Deauthenticate();
        return {a.status, {}};
    }
    Bytes data = a.secure ? session_.Wrap(a.data, a.mode) : a.data;
    std::vector<Bytes> parts = Split(data, a.part_sizes);
    if (a.status == AdditionalFrame)  // the authentication's challenge: one frame
        parts = {data};
    native_parts_.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    return {a.status, parts.front()};
}

// One frame after 0xAF: the second step of an authentication, more of a long command, or the
// request for the next part of an answer.
std::pair<uint8_t, Bytes> DesfireCard::ContinueNative(const Bytes &frame) {
    if (session_.Pending()) {
        Answer a = FinishAuthentication(*this, Bytes(frame.begin() + 1, frame.end()));
        return {a.status, a.data};
    }
    if (native_command_length_) {
        native_command_.insert(native_command_.end(), frame.begin() + 1, frame.end());
        if (native_command_.size() < native_command_length_)
            return {AdditionalFrame, {}};
        Bytes whole = std::move(native_command_);
        native_command_.clear();
        native_command_length_ = 0;
        if (whole.size() != Find(whole[0])->whole_length(*this, whole))
            return {LengthError, {}};
        return RunNative(whole);
    }
    if (frame.size() != 1 || native_parts_.empty())
        return {IllegalCommand, {}};
    Bytes part = std::move(native_parts_.front());
    native_parts_.erase(native_parts_.begin());
    return {native_parts_.empty() ? Ok : AdditionalFrame, part};
}

std::pair<uint8_t, Bytes> DesfireCard::Native(const Bytes &frame) {
    if (frame[0] == AdditionalFrame && (session_.Pending() || native_command_length_ || frame.size() == 1))
        return ContinueNative(frame);
    native_parts_.clear();
    native_command_.clear();
    native_command_length_ = 0;
    if (session_.Pending())
        Deauthenticate();  // an authentication left half-way
    // A write longer than one frame: gather the parts first.
    if (const Command *c = Find(frame[0]); c && c->whole_length && frame.size() >= 8) {
        size_t whole = c->whole_length(*this, frame);
        if (frame.size() < whole) {
            native_command_ = frame;
            native_command_length_ = whole;
            return {AdditionalFrame, {}};
        }
    }
    auto answer = RunNative(frame);
    if (answer.first == Ok && !native_parts_.empty())
        answer.first = AdditionalFrame;
    return answer;
}

std::optional<CardAnswer> DesfireCard::Exchange(const Bytes &frame, bool) {
    if (!Layer4() || frame.empty())
        return std::nullopt;
    if (frame[0] == 0x00)
        return CardAnswer{IsoCommand(*this, frame)};

    // ISO 7816-4 wrapping: the native frame is the INS and the command data.
    const bool wrapped = frame[0] == 0x90;
    Bytes native;
    if (wrapped) {
        const bool lengthOk = frame.size() == 5
                                  ? frame[4] == 0x00
                                  : frame.size() > 6 && frame[4] == frame.size() - 6 && frame.back() == 0x00;
        if (!lengthOk)
            return CardAnswer{Bytes{0x67, 0x00}};
        if (frame[2] != 0x00 || frame[3] != 0x00)
            return CardAnswer{Bytes{0x6A, 0x86}};
        native.reserve(frame.size());
        native.push_back(frame[1]);
        if (frame.size() > 5)
            native.insert(native.end(), frame.begin() + 5, frame.end() - 1);
    } else {
        native = frame;
    }

    auto [status, data] = Native(native);
    Bytes answer;
    answer.reserve(data.size() + 2);
    if (wrapped) {
        answer = std::move(data);
        answer.insert(answer.end(), {0x91, status});
    } else {
        answer.push_back(status);
        answer.insert(answer.end(), data.begin(), data.end());
    }
    return CardAnswer{answer};
}

}  // namespace qxsim
