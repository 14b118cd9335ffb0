// Native DESFire commands of the card level, applications and keys: the three authentications,
// key settings, ChangeKey, key versions, application management, GetVersion, free memory, the
// card UID and FormatPICC.
//
// ChangeKey (C4, key number, enciphered): for the key of the session the new key, for another one
// the new key XORed with the old one and a second checksum over the new key alone (CRC32 in EV1
// messaging, CRC16 in legacy); AES keys add their version after the key, DES keys carry it in the
// parity bits. On the card level the key number's bits 7-6 name the new crypto method (10 AES,
// 01 3K3DES). Changing the key of the session ends it.
#include <algorithm>

#include "desfire_native.h"

namespace qxsim::desfire_native {

using namespace desfire;

namespace {

size_t KeyLength(uint8_t crypto) {
    return crypto == 1 ? 24 : 16;
}

Answer Authenticate(DesfireCard &card, const Bytes &c) {
    card.Deauthenticate();
    DesfireCard::App *app = card.Current();
    if (!app)
        return Status(ApplicationNotFound);
    if (c[1] >= app->keys.size())
        return Status(NoSuchKey);
    auto challenge = card.Session().Begin(c[0], c[1], app->crypto, app->keys[c[1]].data());
    if (!challenge)
        return Status(AuthenticationError);
    return Answer{AdditionalFrame, *challenge, Mode::Plain, false, {}};
}

Answer ChangeKeySettings(DesfireCard &card, const Bytes &c) {
    if (!card.Session().Active())
        return Status(AuthenticationError);
    auto plain = card.Session().Unwrap(c, 1, Mode::Enc, 1);
    if (!plain)
        return Status(IntegrityError);
    return Status(card.ChangeKeySettings((*plain)[1]));
}

Answer GetKeySettings(DesfireCard &card, const Bytes &) {
    uint8_t settings = 0, keys = 0, crypto = 0;
    uint8_t s = card.GetKeySettings(&settings, &keys, &crypto);
    // The number of keys carries the crypto method in its top bits: 0x40 3K3DES, 0x80 AES.
    return Answer{s, Bytes{settings, uint8_t(keys | crypto << 6)}, Mode::Plain, true, {}};
}

uint8_t ParityVersion(const uint8_t *key) {
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = uint8_t(v << 1 | (key[i] & 1));
    return v;
}

// The new key, its crypto method and version from the deciphered ChangeKey data; nullopt on a
// checksum that does not match.
std::optional<DesfireCard::Key> NewKey(DesfireSession &session, const DesfireCard::Key &old, bool sessionKey,
                                       uint8_t crypto, const Bytes &plain, uint8_t *version) {
    const size_t n = KeyLength(crypto);
    DesfireCard::Key key{};
    std::copy(plain.begin() + 2, plain.begin() + 2 + long(n), key.begin());
    *version = crypto == 2 ? plain[2 + n] : ParityVersion(key.data());
    if (sessionKey)
        return key;
    for (size_t i = 0; i < n; ++i)
        key[i] ^= old[i];
    const bool ev1 = session.GetScheme() == DesfireSession::Scheme::Ev1;
    const size_t at = 2 + n + (crypto == 2 ? 1 : 0);  // behind the first checksum, which Unwrap checked
    const Bytes newKey(key.begin(), key.begin() + long(n));
    if (plain.size() < at + (ev1 ? 4 : 2))
        return std::nullopt;
    const uint32_t want = ev1 ? desfire_crypto::Crc32(newKey) : desfire_crypto::Crc16(newKey);
    const uint32_t got = ev1 ? GetLe32(plain.data() + at) : uint32_t(plain[at] | plain[at + 1] << 8);
    if (got != want)
        return std::nullopt;
    return key;
}

Answer ChangeKey(DesfireCard &card, const Bytes &c) {
    DesfireSession &session = card.Session();
    if (!session.Active())
        return Status(AuthenticationError);
    DesfireCard::App *app = card.Current();
    const bool cardLevel = card.SelectedAid() == 0;
    const uint8_t keyNo = cardLevel ? c[1] & 0x3F : c[1];
    const uint8_t crypto = cardLevel ? (c[1] & 0x80 ? 2 : c[1] & 0x40 ? 1 : 0) : app->crypto;
    if (keyNo >= app->keys.size())
        return Status(NoSuchKey);
    const bool sessionKey = keyNo == session.KeyNo();
    const bool legacy = session.GetScheme() == DesfireSession::Scheme::Legacy;
    const size_t plainLength = KeyLength(crypto) + (crypto == 2 && !legacy ? 1 : 0);
    auto plain = session.Unwrap(c, 2, Mode::Enc, plainLength);
    uint8_t version = 0;
    std::optional<DesfireCard::Key> key;
    if (plain)
        key = NewKey(session, app->keys[keyNo], sessionKey, crypto, *plain, &version);
    if (!key)
        return Status(IntegrityError);
    DesfireCard::Key old = app->keys[keyNo];
    uint8_t s = card.ChangeKey(keyNo, crypto, version, key->data(), old.data());
    if (s == Ok && sessionKey) {
        card.Deauthenticate();
        return Answer{Ok, {}, Mode::Plain, false, {}};
    }
    return Status(s);
}

Answer GetKeyVersion(DesfireCard &card, const Bytes &c) {
    uint8_t version = 0;
    uint8_t s = card.GetKeyVersion(c[1], &version);
    return Answer{s, Bytes{version}, Mode::Plain, true, {}};
}

// CA: AID, key settings, number of keys (bits 7-6 crypto method, bit 5 ISO file IDs), then with
// ISO file IDs the application's file ID and optionally its DF name.
Answer CreateApplication(DesfireCard &card, const Bytes &c) {
    const uint8_t keys = c[5];
    const bool iso = keys & 0x20;
    if ((keys >> 6) == 3 || (iso ? c.size() < 8 : c.size() != 6))
        return Status(iso || (keys >> 6) == 3 ? ParameterError : LengthError);
    Bytes name(c.begin() + (iso ? 8 : 6), c.end());
    for (const auto &[aid, app] : card.Apps())
        if (!name.empty() && app.dfName == name)
            return Status(DuplicateError);
    const uint32_t aid = GetLe24(c, 1);
    uint8_t s = card.CreateApplication(aid, c[4], keys & 0x0F, uint8_t(keys >> 6));
    if (s == Ok && iso) {
        DesfireCard::App &app = card.Apps()[aid];
        app.isoIds = true;
        app.isoFid = uint16_t(c[6] | c[7] << 8);
        app.dfName = name;
    }
    return Status(s);
}

Answer DeleteApplication(DesfireCard &card, const Bytes &c) {
    return Status(card.DeleteApplication(GetLe24(c, 1)));
}

Answer GetApplicationIds(DesfireCard &card, const Bytes &) {
    std::vector<uint32_t> aids;
    Answer a = Status(card.GetApplicationIds(&aids));
    for (uint32_t aid : aids)
        PutLe24(a.data, aid);
    for (size_t at = 57; at < a.data.size(); at += 57)  // 19 AIDs to a part
        a.part_sizes.push_back(57);
    return a;
}

Answer SelectApplication(DesfireCard &card, const Bytes &c) {
    card.Deauthenticate();
    return Answer{card.SelectApplication(GetLe24(c, 1)), {}, Mode::Plain, false, {}};
}

Answer FormatPicc(DesfireCard &card, const Bytes &) {
    return Status(card.FormatPicc());
}

Answer GetVersion(DesfireCard &card, const Bytes &) {
    // Three parts: hardware (7 bytes), software (7), UID, batch, week and year (14).
    return Answer{Ok, card.Version(), Mode::Plain, true, {7, 7}};
}

Answer FreeMemory(DesfireCard &card, const Bytes &) {
    Answer a = Status(Ok);
    PutLe24(a.data, uint32_t(card.FreeMemory()));
    return a;
}

Answer GetCardUid(DesfireCard &card, const Bytes &) {
    Bytes uid;
    uint8_t s = card.GetCardUid(&uid);
    return Answer{s, uid, Mode::Enc, true, {}};  // the UID never travels plain
}

constexpr Command kKeyCommands[] = {
    {0x0A, 2, 2, false, Authenticate},      {0x1A, 2, 2, false, Authenticate},
    {0xAA, 2, 2, false, Authenticate},      {0x54, 9, 17, false, ChangeKeySettings},
    {0x45, 1, 1, true, GetKeySettings},     {0xC4, 10, 42, false, ChangeKey},
    {0x64, 2, 2, true, GetKeyVersion},      {0xCA, 6, 24, true, CreateApplication},
    {0xDA, 4, 4, true, DeleteApplication},  {0x6A, 1, 1, true, GetApplicationIds},
    {0x5A, 4, 4, false, SelectApplication}, {0xFC, 1, 1, true, FormatPicc},
    {0x60, 1, 1, true, GetVersion},         {0x6E, 1, 1, true, FreeMemory},
    {0x51, 1, 1, true, GetCardUid},
};

}  // namespace

std::span<const Command> KeyCommands() {
    return kKeyCommands;
}

Answer FinishAuthentication(DesfireCard &card, const Bytes &answer) {
    DesfireSession &session = card.Session();
    auto last = session.Finish(answer);
    if (!last) {
        card.Deauthenticate();
        return Status(AuthenticationError);
    }
    card.AcceptSession();
    return Answer{Ok, *last, Mode::Plain, false, {}};
}

}  // namespace qxsim::desfire_native
