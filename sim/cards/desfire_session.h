// The card side of a DESFire crypto session: the mutual authentication, the session key and the
// secure messaging that follows it.
//
// Authentication (first frame: code, key number; the card answers AF and its challenge):
// - 0x0A (legacy, DES and 2K3DES keys): the card sends E(RndB), the reader answers with RndA and
//   RndB rotated left by one byte, both run through the reader's decipher in send mode, the card
//   ends with E(RndA rotated). The IV is zero for every message.
// - 0x1A (ISO: DES, 2K3DES with 8-byte challenges, 3K3DES with 16) and 0xAA (AES, 16): CBC
//   encipherment all along, each message chained from the last cipher block of the one before.
// Session keys: DES RndA[0..3] RndB[0..3] (twice); 2K3DES that and RndA[4..7] RndB[4..7]; 3K3DES
// RndA[0..3] RndB[0..3] RndA[6..9] RndB[6..9] RndA[12..15] RndB[12..15]; AES RndA[0..3] RndB[0..3]
// RndA[12..15] RndB[12..15].
//
// After 0x1A or 0xAA (EV1 messaging) the IV starts at zero and every message moves it on: a plain or
// MACed command by its CMAC (a MACed write carries the first 8 bytes of it), an enciphered one by
// its last cipher block; every successful answer that is not enciphered carries the first 8 bytes of
// the CMAC over data and status; an enciphered answer is data, CRC32 of data and status, zero
// padding. Enciphered commands carry CRC32 over code, header and data.
// After 0x0A (legacy messaging) plain messages carry nothing, MACed data a 4-byte CBC-MAC of the
// data, enciphered data a CRC16 of the data; each message is ciphered from a zero IV, the reader's
// own with its decipher.
#pragma once

#include <optional>

#include "desfire_crypto.h"

namespace qxsim {

class DesfireSession {
public:
    enum class Scheme { None, Legacy, Ev1 };
    // How a message travels: plain, MACed or enciphered (the file communication settings 0, 1, 3).
    enum class Mode { Plain, Mac, Enc };

    Scheme GetScheme() const { return scheme_; }
    bool Active() const { return scheme_ != Scheme::None; }
    int KeyNo() const { return Active() ? key_no_ : -1; }
    void End();

    // First step: the challenge to send after AF, or nullopt when `code` does not fit the key's
    // crypto method (0 DES/2K3DES, 1 3K3DES, 2 AES).
    std::optional<Bytes> Begin(uint8_t code, uint8_t keyNo, uint8_t crypto, const uint8_t *key);
    bool Pending() const { return pending_.has_value(); }
    // Second step: the reader's answer (without the AF code). The card's last message, or nullopt
    // when the reader did not prove the key (the session stays ended).
    std::optional<Bytes> Finish(const Bytes &answer);

    // A command that arrived whole (code first). `data_at` is where the secured part starts.
    // Plain: the command itself moves the IV (EV1). Mac: the part ends in the MAC, which must match.
    // Enc: the part is enciphered; `plain_length` bytes of data are expected before the checksum.
    // Returns the command with the plain data, or nullopt on an integrity error.
    std::optional<Bytes> Unwrap(const Bytes &command, size_t data_at, Mode mode, size_t plain_length);
    // The answer data of a successful command, secured for the way back (status 00 follows it).
    Bytes Wrap(const Bytes &data, Mode mode);
    // The length a secured part has on the way in, for `plain_length` data bytes.
    size_t WireLength(size_t plain_length, Mode mode) const;

private:
    Bytes LegacyMac(const Bytes &data) const;
    Bytes DecipherLegacy(const Bytes &cipher) const;
    Bytes Pad(Bytes data) const;

    Scheme scheme_ = Scheme::None;
    int key_no_ = -1;
    desfire_crypto::BlockKey key_;  // the card key during authentication, then the session key
    Bytes iv_;
    struct Challenge {
        Scheme scheme;
        uint8_t key_no;
        uint8_t crypto;
        bool single_des;
        Bytes rnd_b;
    };
    std::optional<Challenge> pending_;
};

}  // namespace qxsim
