// The native DESFire EV1 command set on the card side, by group: keys and applications
// (desfire_native_keys.cpp), files and their data (desfire_native_files.cpp). The framing, parts
// and ISO 7816-4 wrapping are desfire_native.cpp.
#pragma once

#include <span>

#include "desfire_ev1.h"

namespace qxsim::desfire_native {

using Mode = DesfireSession::Mode;

// What a command answers. Successful data travel back secured by the session in `mode`.
struct Answer {
    uint8_t status = desfire::Ok;
    Bytes data;
    Mode mode = Mode::Plain;
    bool secure = true;              // false: sent as they are (authentication, a session that ended)
    std::vector<size_t> part_sizes;  // sizes of the first parts (the rest in parts of 59 bytes)
};

inline Answer Status(uint8_t status) {
    return Answer{status, {}, Mode::Plain, true, {}};
}

struct Command {
    uint8_t code;
    size_t min_length, max_length;  // of the whole command, code included
    // true: the frame moves the session on as a plain command before `run` sees it; false: `run`
    // unwraps it itself (MACed or enciphered parameters).
    bool plain;
    Answer (*run)(DesfireCard &card, const Bytes &command);
    // Commands that may come in parts: their whole length, from the first 8 bytes.
    size_t (*whole_length)(DesfireCard &card, const Bytes &command) = nullptr;
};

std::span<const Command> KeyCommands();
std::span<const Command> FileCommands();

// An ISO 7816-4 command (CLA 00) and its answer, status word last (desfire_iso.cpp).
Bytes IsoCommand(DesfireCard &card, const Bytes &apdu);

// The second step of an authentication (the reader's answer after 0xAF).
Answer FinishAuthentication(DesfireCard &card, const Bytes &answer);

}  // namespace qxsim::desfire_native
