#include "desfire_session.h"

#include <algorithm>

namespace qxsim {

using namespace desfire_crypto;

namespace {

Bytes Slice(const Bytes &b, size_t from, size_t n) {
    return Bytes(b.begin() + long(from), b.begin() + long(from + n));
}

Bytes RotatedLeft(const Bytes &b) {
    Bytes r(b.begin() + 1, b.end());
    r.push_back(b[0]);
    return r;
}

Bytes LastBlock(const Bytes &cipher, size_t block) {
    return Bytes(cipher.end() - long(block), cipher.end());
}

// The session key from the two challenges (see the head of desfire_session.h).
BlockKey SessionKey(uint8_t crypto, bool singleDes, const Bytes &a, const Bytes &b) {
    auto part = [&](const Bytes &x, size_t from) { return Slice(x, from, 4); };
    Bytes k = Joined(part(a, 0), part(b, 0));
    if (crypto == 2)
        return {BlockKey::Aes, Joined(k, part(a, 12), part(b, 12))};
    if (crypto == 1)
        return {BlockKey::Tdes, Joined(Joined(k, part(a, 6), part(b, 6)), part(a, 12), part(b, 12))};
    if (singleDes)
        return {BlockKey::Tdes, Joined(k, k, k)};
    Bytes k2 = Joined(part(a, 4), part(b, 4));
    return {BlockKey::Tdes, Joined(k, k2, k)};
}

}  // namespace

void DesfireSession::End() {
    scheme_ = Scheme::None;
    key_no_ = -1;
    key_ = {};
    iv_.clear();
    pending_.reset();
}

std::optional<Bytes> DesfireSession::Begin(uint8_t code, uint8_t keyNo, uint8_t crypto, const uint8_t *key) {
    End();
    const bool fits = (code == 0x0A && crypto == 0) || (code == 0x1A && crypto <= 1) || (code == 0xAA && crypto == 2);
    if (!fits)
        return std::nullopt;
    key_ = CardKey(crypto, key);
    const size_t block = key_.BlockSize();
    Challenge c{code == 0x0A ? Scheme::Legacy : Scheme::Ev1, keyNo, crypto, crypto == 0 && IsSingleDes(key),
                RandomBytes(crypto == 0 ? 8 : 16)};
    Bytes cipher = CbcEncrypt(key_, Bytes(block, 0), c.rnd_b);
    iv_ = c.scheme == Scheme::Ev1 ? LastBlock(cipher, block) : Bytes(block, 0);
    pending_ = std::move(c);
    return cipher;
}

std::optional<Bytes> DesfireSession::Finish(const Bytes &answer) {
    if (!pending_)
        return std::nullopt;
    Challenge c = std::move(*pending_);
    pending_.reset();
    const size_t n = c.rnd_b.size(), block = key_.BlockSize();
    if (answer.size() != 2 * n) {
        End();
        return std::nullopt;
    }
    Bytes plain = c.scheme == Scheme::Legacy ? DecipherLegacy(answer) : CbcDecrypt(key_, iv_, answer);
    Bytes rndA = Slice(plain, 0, n);
    if (Slice(plain, n, n) != RotatedLeft(c.rnd_b)) {
        End();
        return std::nullopt;
    }
    Bytes iv = c.scheme == Scheme::Ev1 ? LastBlock(answer, block) : Bytes(block, 0);
    Bytes last = CbcEncrypt(key_, iv, RotatedLeft(rndA));
    key_ = SessionKey(c.crypto, c.single_des, rndA, c.rnd_b);
    iv_.assign(block, 0);
    scheme_ = c.scheme;
    key_no_ = c.key_no;
    return last;
}

Bytes DesfireSession::Pad(Bytes data) const {
    const size_t block = key_.BlockSize();
    data.resize((data.size() + block - 1) / block * block, 0x00);
    if (data.empty())
        data.assign(block, 0x00);
    return data;
}

Bytes DesfireSession::LegacyMac(const Bytes &data) const {
    Bytes cipher = CbcEncrypt(key_, Bytes(key_.BlockSize(), 0), Pad(data));
    return Slice(LastBlock(cipher, key_.BlockSize()), 0, 4);
}

Bytes DesfireSession::DecipherLegacy(const Bytes &cipher) const {
    // The reader ran each block through its decipher after the XOR with the previous cipher block.
    const size_t block = key_.BlockSize();
    Bytes plain, previous(block, 0), zero(block, 0);
    for (size_t at = 0; at + block <= cipher.size(); at += block) {
        Bytes c = Slice(cipher, at, block);
        Bytes p = CbcEncrypt(key_, zero, c);
        for (size_t i = 0; i < block; ++i)
            p[i] ^= previous[i];
        plain.insert(plain.end(), p.begin(), p.end());
        previous = c;
    }
    return plain;
}

size_t DesfireSession::WireLength(size_t plain_length, Mode mode) const {
    const size_t block = Active() ? key_.BlockSize() : 1;
    const bool ev1 = scheme_ == Scheme::Ev1;
    if (!Active() || mode == Mode::Plain)
        return plain_length;
    if (mode == Mode::Mac)
        return plain_length + (ev1 ? 8 : 4);
    return (plain_length + (ev1 ? 4 : 2) + block - 1) / block * block;
}

std::optional<Bytes> DesfireSession::Unwrap(const Bytes &command, size_t data_at, Mode mode, size_t plain_length) {
    if (!Active() || mode == Mode::Plain) {
        if (scheme_ == Scheme::Ev1)
            iv_ = Cmac(key_, iv_, command);
        return command;
    }
    const bool ev1 = scheme_ == Scheme::Ev1;
    if (mode == Mode::Mac) {
        const size_t macLength = ev1 ? 8 : 4;
        if (command.size() < data_at + macLength)
            return std::nullopt;
        Bytes body(command.begin(), command.end() - long(macLength));
        Bytes mac(command.end() - long(macLength), command.end());
        Bytes expected = ev1 ? Cmac(key_, iv_, body) : LegacyMac(Bytes(body.begin() + long(data_at), body.end()));
        if (!std::equal(mac.begin(), mac.end(), expected.begin()))
            return std::nullopt;
        if (ev1)
            iv_ = expected;
        return body;
    }
    Bytes cipher(command.begin() + long(data_at), command.end());
    const size_t crcLength = ev1 ? 4 : 2;
    if (cipher.empty() || cipher.size() % key_.BlockSize() || cipher.size() < plain_length + crcLength)
        return std::nullopt;
    Bytes plain = ev1 ? CbcDecrypt(key_, iv_, cipher) : DecipherLegacy(cipher);
    if (ev1)
        iv_ = LastBlock(cipher, key_.BlockSize());
    Bytes out(command.begin(), command.begin() + long(data_at));
    out.insert(out.end(), plain.begin(), plain.begin() + long(plain_length));
    uint32_t got =
        ev1 ? GetLe32(plain.data() + plain_length) : uint32_t(plain[plain_length] | plain[plain_length + 1] << 8);
    uint32_t want = ev1 ? Crc32(out) : Crc16(Bytes(out.begin() + long(data_at), out.end()));
    if (got != want)
        return std::nullopt;
    // What follows the checksum (a second checksum, padding) stays for the command to check.
    out.insert(out.end(), plain.begin() + long(plain_length + crcLength), plain.end());
    return out;
}

Bytes DesfireSession::Wrap(const Bytes &data, Mode mode) {
    if (!Active())
        return data;
    const bool ev1 = scheme_ == Scheme::Ev1;
    if (mode != Mode::Enc) {
        if (!ev1)
            return mode == Mode::Mac ? Joined(data, LegacyMac(data)) : data;
        iv_ = Cmac(key_, iv_, Joined(data, {0x00}));
        return Joined(data, Slice(iv_, 0, 8));
    }
    Bytes plain = data;
    if (ev1) {
        PutLe32(plain, Crc32(Joined(data, {0x00})));
    } else {
        uint16_t crc = Crc16(data);
        plain.insert(plain.end(), {uint8_t(crc), uint8_t(crc >> 8)});
    }
    Bytes cipher = CbcEncrypt(key_, ev1 ? iv_ : Bytes(key_.BlockSize(), 0), Pad(plain));
    if (ev1)
        iv_ = LastBlock(cipher, key_.BlockSize());
    return cipher;
}

}  // namespace qxsim
