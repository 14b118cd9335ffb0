// Native DESFire frames from the host library through the PN532's InDataExchange to a virtual DESFire
// EV1 card: the commands without session cryptography with their exact answers, answers in parts,
// the ISO 7816-4 wrapped form, refusals, and silence outside the protocol; then sessions: every key
// type's authentication with the reader side written out here, a MAC that does not match, ISO SELECT.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "cards/desfire_crypto.h"
#include "cards/desfire_ev1.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

// Travels in the frames least significant byte first, as B2 A1 00, so 5AB2A100 selects this
// application.
constexpr uint32_t kAid = 0x00A1B2;

// Hex of n consecutive byte values, matching how the tests fill a file: Seq(59, 5) is 3B3C3D3E3F.
std::string Seq(uint8_t from, size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(from + i);
    return ToHex(b);
}

// comm is the file's communication mode as the tests use it: 0 plain, 1 MACed, 3 enciphered.
// access holds one hex digit per right with read on top: E is free, any other digit used here is a
// key number, so 0x1110 needs key 1 to read and 0x0000 needs key 0 for everything.
DesfireCard::File DataFile(uint8_t comm, uint16_t access, Bytes data) {
    DesfireCard::File f;
    f.comm = comm;
    f.access = access;
    f.data = std::move(data);
    return f;
}

class LibDesfireNative : public SerialLibTest {
protected:
    // Adds the card and lists it as target 1.
    void List(const std::shared_ptr<Card> &card) {
        reader.AddCard(card);
        uint8_t n = 0, data[254], len = 0;
        // The ASSERT macros need a function returning void, and a failure here leaves only List;
        // the calling test goes on.
        ASSERT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &n, data, &len), 0);
        ASSERT_EQ(n, 1);
    }
    // One frame to target 1; the card's answer as hex, or "PN532 error x".
    std::string Exchange(const std::string &hex) {
        // The frame must be valid hex and at most 255 bytes, since its length is passed on as one
        // byte.
        Bytes frame = *FromHex(hex);
        uint8_t answer[254], count = 0;
        int32_t r = PN532_InDataExchange(0, 1, frame.data(), uint8_t(frame.size()), answer, &count);
        // A failed exchange becomes text, so a test can expect silence with the same EXPECT_EQ it
        // uses for an answer.
        if (r != 0)
            return "PN532 error " + std::to_string(r);
        return ToHex(Bytes(answer, answer + count));
    }
};

}  // namespace

TEST_F(LibDesfireNative, CommandsWithoutSessionCryptography) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(
        MakeCard({{"type", "desfire"},
                  {"uid", "04112233445566"},
                  {"applications", {{{"aid", kAid}, {"keys", 3}, {"crypto", 2}}, {{"aid", 0x123456}}}}}));
    // Files go into the application selected on the card object. Line by line setup therefore
    // selects kAid first and returns to the card level before listing, so that the first frames
    // find no application selected.
    ASSERT_EQ(card->SelectApplication(kAid), 0);
    // 64 bytes are more than one answer carries: reading the whole file gives AF with 59 bytes,
    // then 00 with the last 5. Reading 4 bytes at offset 0x3E (62) would end at 66, past the end,
    // and is refused with BE.
    Bytes data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    ASSERT_EQ(card->CreateFile(1, DataFile(0, 0xEEEE, data)), 0);
    ASSERT_EQ(card->CreateFile(2, DataFile(0, 0x1110, Bytes(8, 0x55))), 0);    // read with key 1
    ASSERT_EQ(card->CreateFile(5, DataFile(3, 0xEEEE, *FromHex("CAFE"))), 0);  // enciphered, free
    DesfireCard::File value;
    value.type = DesfireCard::Value;
    value.upper = 1000;
    // 300 is 0x012C, which the card sends as 2C010000. comm and access keep their defaults, which
    // let 6C03 read the value without a session.
    value.value = 300;
    ASSERT_EQ(card->CreateFile(3, value), 0);
    DesfireCard::File records;
    records.type = DesfireCard::Linear;
    records.recordSize = 4;
    records.maxRecords = 3;
    // Oldest record first. A read with count 0 returns both, a read with count 1 only the last one
    // here, 05060708.
    records.records = {*FromHex("01020304"), *FromHex("05060708")};
    ASSERT_EQ(card->CreateFile(4, records), 0);
    ASSERT_EQ(card->SelectApplication(0), 0);
    List(card);

    // The rows run in order against one card and lean on each other: an AF row continues the row
    // before it, and the file rows need the application selected by 5AB2A100. A row inserted
    // between a command and its AF drops the rest of the answer, as the second 6C03 row shows.
    struct Case {
        const char *what, *frame;
        std::string answer;
    } cases[] = {
        {"GetVersion: hardware", "60", "AF04010101001A05"},
        {"software", "AF", "AF04010101041A05"},
        {"UID, batch, week, year", "AF", "0004112233445566BA54C001002126"},
        {"nothing more to come", "AF", "1C"},
        {"application IDs, LSB first", "6A", "00B2A100563412"},
        {"card-level key settings", "45", "000F01"},
        {"free memory: 2 applications, 5 files", "6E", "00001F00"},
        {"file IDs on the card level", "6F", "9D"},
        {"select an unknown application", "5A010000", "A0"},
        {"select the application", "5AB2A100", "00"},
        {"file IDs", "6F", "000102030405"},
        {"key settings, 3 AES keys", "45", "000F83"},
        {"key version", "6400", "0000"},
        {"no such key", "6403", "40"},
        {"file settings", "F502", "00000010110800 00"},
        {"no such file", "F509", "F0"},
        {"free read at an offset", "BD01020000040000", "0002030405"},
        {"whole file: first part", "BD01000000000000", "AF" + Seq(0, 59)},
        {"last part", "AF", "00" + Seq(59, 5)},
        {"beyond the file", "BD013E0000040000", "BE"},
        {"read needing key 1", "BD02000000000000", "AE"},
        {"free access travels plain", "BD05000000000000", "00CAFE"},
        {"value", "6C03", "002C010000"},
        {"records, oldest first", "BB04000000000000", "000102030405060708"},
        {"newest record", "BB04000000010000", "0005060708"},
        {"legacy authentication with an AES key", "0A00", "AE"},
        {"ISO authentication with an AES key", "1A00", "AE"},
        {"AES authentication, no such key", "AA03", "40"},
        {"unknown code", "C9", "1C"},
        {"wrapped GetVersion", "9060000000", "04010101001A0591AF"},
        {"wrapped continuation", "90AF000000", "04010101041A0591AF"},
        {"another command drops the rest", "6C03", "002C010000"},
        {"so nothing comes", "AF", "1C"},
        {"wrapped read with data", "90BD0000070100000002000000", "00019100"},
        {"wrapped refusal", "90BD0000070200000000000000", "91AE"},
        {"wrapped without Le", "906F0000", "6700"},
        {"wrapped Lc beyond the frame", "90BD000009010000000200000000", "6700"},
        {"wrapped P1", "906F010000", "6A86"},
        {"select short of an AID byte", "5AB2A1", "7E"},
        {"read short of its length", "BD0100000004", "7E"},
        {"GetVersion with a parameter", "6000", "7E"},
        {"wrapped length error", "905A000002010200", "917E"},
    };
    // The expected answer goes through FromHex and ToHex to take the same form as Exchange's
    // result, so spacing within a row does not count.
    for (const auto &c : cases)
        EXPECT_EQ(Exchange(c.frame), ToHex(*FromHex(c.answer))) << c.what;
}

TEST_F(LibDesfireNative, TwentyApplicationsComeInTwoFrames) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(MakeCard({{"type", "desfire"}}));
    std::string ids;
    for (uint32_t aid = 1; aid <= 20; ++aid) {
        ASSERT_EQ(card->CreateApplication(aid, 0x0F, 1, 0), 0);
        ids += ToHex(Bytes{uint8_t(aid), 0, 0});
    }
    List(card);
    // The cut falls between IDs: 20 IDs take 60 bytes, and the first frame holds 19 whole ones, 57
    // bytes or 19 * 6 hex digits. The twentieth follows alone.
    EXPECT_EQ(Exchange("6A"), "AF" + ids.substr(0, 19 * 6));
    EXPECT_EQ(Exchange("AF"), "00" + ids.substr(19 * 6));
}

TEST_F(LibDesfireNative, SilentOutsideTheProtocolAndFreshAfterIt) {
    auto card = MakeCard({{"type", "desfire"}, {"applications", {{{"aid", kAid}}}}});
    List(card);
    EXPECT_EQ(Exchange("5AB2A100"), "00");
    // Leaves a selected application and an unfinished answer behind, the two pieces of state that
    // must be gone once the card is listed again.
    EXPECT_EQ(Exchange("60"), "AF04010101001A05");
    // Deselected, the card comes back activated but without RATS: no answer.
    ASSERT_EQ(PN532_InDeselect(0, 1), 0);
    EXPECT_EQ(Exchange("AF"), "PN532 error 1");
    // Listed again, it starts on the card level with nothing left of the old answer.
    uint8_t n = 0, data[254], len = 0;
    ASSERT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &n, data, &len), 0);
    EXPECT_EQ(Exchange("AF"), "1C");
    // 9D is the card level's answer to a file ID request; with the application still selected the
    // status would be 00.
    EXPECT_EQ(Exchange("6F"), "9D");
}

// ---- sessions: the reader side of the authentications, written out here ----

namespace {

using desfire_crypto::BlockKey;

// Moves the first byte to the end, 01 02 03 to 02 03 01: the form in which each side returns the
// other's random number. b must not be empty.
Bytes Rotl(const Bytes &b) {
    Bytes r(b.begin() + 1, b.end());
    r.push_back(b[0]);
    return r;
}

// Nothing is checked: from + n must not exceed b.size().
Bytes Part(const Bytes &b, size_t from, size_t n) {
    return Bytes(b.begin() + long(from), b.begin() + long(from + n));
}

// What the reader keeps after an authentication. iv carries over from command to command in ISO
// and AES sessions, while legacy sessions start every cryptogram from zero.
struct Session {
    BlockKey key;
    Bytes iv;
    bool legacy;
};

class LibDesfireSession : public LibDesfireNative {
protected:
    // Only for exchanges the card answers, since the error text of Exchange is not hex.
    Bytes Frame(const std::string &hex) { return *FromHex(Exchange(hex)); }
    // Runs an authentication with `key` (crypto 0, 1 or 2); nullopt when the card refuses it.
    std::optional<Session> Authenticate(uint8_t code, uint8_t crypto, const Bytes &key) {
        Bytes first = Frame(ToHex(Bytes{code, 0x00}));
        EXPECT_EQ(first[0], 0xAF);
        BlockKey k = desfire_crypto::CardKey(crypto, key.data());
        // 8 bytes for the DES family and 16 for AES. With 3K3DES the random numbers have 16 bytes,
        // so they span two blocks and bs must not be taken for their length.
        const size_t bs = k.BlockSize();
        Bytes challenge(first.begin() + 1, first.end()), zero(bs, 0);
        const bool legacy = code == 0x0A;
        Bytes rndB = desfire_crypto::CbcDecrypt(k, zero, challenge);
        Bytes rndA = desfire_crypto::RandomBytes(rndB.size());
        Bytes token;
        if (legacy) {  // the reader deciphers in send mode: D(P1), D(P2 ^ C1)
            Bytes c1 = desfire_crypto::CbcDecrypt(k, zero, Part(rndA, 0, 8));
            Bytes p2 = Rotl(rndB);
            // CBC chaining has to be done by hand here, because CbcDecrypt would XOR after
            // deciphering and send mode needs it before.
            for (size_t i = 0; i < 8; ++i)
                p2[i] ^= c1[i];
            token = Joined(c1, desfire_crypto::CbcDecrypt(k, zero, p2));
        } else {
            // ISO and AES run one CBC chain through the whole handshake: the token starts from the
            // last block of the card's challenge, and the card's final answer from the last block
            // of the token.
            token = desfire_crypto::CbcEncrypt(k, Part(challenge, challenge.size() - bs, bs), Joined(rndA, Rotl(rndB)));
        }
        Bytes last = Frame("AF" + ToHex(token));
        // The card compares the rotated rndB in the token with its own number; under a different
        // key they differ and the status is not 00.
        if (last[0] != 0x00)
            return std::nullopt;
        Bytes iv = legacy ? zero : Part(token, token.size() - bs, bs);
        // The card proves its knowledge of the key in turn by returning rndA rotated.
        EXPECT_EQ(desfire_crypto::CbcDecrypt(k, iv, Bytes(last.begin() + 1, last.end())), Rotl(rndA));
        Bytes a4 = Part(rndA, 0, 4), b4 = Part(rndB, 0, 4);
        Session s{{}, zero, legacy};
        // The session key mixes pieces of both random numbers. AES takes bytes 0-3 and 12-15 of
        // each, 16 bytes in all; 3K3DES takes 0-3, 6-9 and 12-15, giving 24. Single DES repeats
        // one 8-byte half three times, and 2K3DES builds two halves from bytes 0-3 and 4-7 and
        // appends the first again, so that both fill a 24-byte key.
        if (crypto == 2)
            s.key = {BlockKey::Aes, Joined(Joined(a4, b4), Part(rndA, 12, 4), Part(rndB, 12, 4))};
        else if (crypto == 1)
            s.key = {BlockKey::Tdes, Joined(Joined(a4, b4, Part(rndA, 6, 4)),
                                            Joined(Part(rndB, 6, 4), Part(rndA, 12, 4), Part(rndB, 12, 4)))};
        else if (desfire_crypto::IsSingleDes(key.data()))
            s.key = {BlockKey::Tdes, Joined(Joined(a4, b4), Joined(a4, b4), Joined(a4, b4))};
        else
            s.key = {BlockKey::Tdes, Joined(Joined(a4, b4, Part(rndA, 4, 4)), Part(rndB, 4, 4), Joined(a4, b4))};
        return s;
    }
    // GetCardUID in the session: the enciphered UID and its checksum, deciphered.
    Bytes CardUid(Session &s) {
        // Outside legacy mode the CMAC over the command byte becomes the IV that deciphers the
        // answer, although no MAC is sent. The answer's last block is not carried into s.iv, so
        // this serves one call per session.
        if (!s.legacy)
            s.iv = desfire_crypto::Cmac(s.key, s.iv, Bytes{0x51});
        Bytes answer = Frame("51");
        EXPECT_EQ(answer[0], 0x00);
        Bytes plain = desfire_crypto::CbcDecrypt(s.key, s.iv, Bytes(answer.begin() + 1, answer.end()));
        Bytes uid = Part(plain, 0, 7);
        // Legacy uses a CRC16 over the UID alone, the other modes a CRC32 over the UID followed by
        // the status byte 00. Both come least significant byte first.
        if (s.legacy) {
            uint16_t crc = desfire_crypto::Crc16(uid);
            EXPECT_EQ(Part(plain, 7, 2), (Bytes{uint8_t(crc), uint8_t(crc >> 8)}));
        } else {
            Bytes crc;
            PutLe32(crc, desfire_crypto::Crc32(Joined(uid, Bytes{0x00})));
            EXPECT_EQ(Part(plain, 7, 4), crc);
        }
        return uid;
    }
};

}  // namespace

// Every key type with the authentication that fits it: the card proves the key, both sides derive
// the same session key (the enciphered UID deciphers), and a wrong key is refused.
TEST_F(LibDesfireSession, EachKeyTypeAuthenticatesAndAgreesOnTheSessionKey) {
    // Crypto 0 covers both DES and 2K3DES; a 16-byte key with equal halves, such as
    // 0102030405060708 twice, works as single DES.
    const struct {
        const char *what;
        uint8_t code, crypto;
        const char *key;
    } cases[] = {
        {"legacy, DES", 0x0A, 0, "00000000000000000000000000000000"},
        {"legacy, 2K3DES", 0x0A, 0, "00112233445566778899AABBCCDDEEFF"},
        {"ISO, DES", 0x1A, 0, "0102030405060708 0102030405060708"},
        {"ISO, 2K3DES", 0x1A, 0, "00112233445566778899AABBCCDDEEFF"},
        {"ISO, 3K3DES", 0x1A, 1, "00112233445566778899AABBCCDDEEFF0011223344556677"},
        {"AES", 0xAA, 2, "F0E1D2C3B4A5968778695A4B3C2D1E0F"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes key = *FromHex(c.key);
        // Zero-filled first, because a 16-byte key leaves the rest of the 24-byte slot untouched.
        DesfireCard::Key stored{};
        std::copy(key.begin(), key.end(), stored.begin());
        auto card = std::dynamic_pointer_cast<DesfireCard>(MakeCard({{"type", "desfire"}, {"uid", "04112233445566"}}));
        card->Picc().crypto = c.crypto;
        card->Picc().keys[0] = stored;
        List(card);
        auto session = Authenticate(c.code, c.crypto, key);
        ASSERT_TRUE(session);
        EXPECT_EQ(card->AuthenticatedKey(), 0);
        EXPECT_EQ(CardUid(*session), *FromHex("04112233445566"));
        Bytes wrong = key;
        // DES ignores the lowest bit of every key byte, so flipping 0x01 could leave the key
        // working. 0x10 changes it for every cipher.
        wrong[9] ^= 0x10;
        EXPECT_FALSE(Authenticate(c.code, c.crypto, wrong));
        // The failed attempt also ends the session opened before it, so GetCardUID is then refused
        // with AE.
        EXPECT_EQ(card->AuthenticatedKey(), -1);
        EXPECT_EQ(Exchange("51"), "AE");
        // Without this the next pass would find the old card still on the reader.
        reader.RemoveCard("all");
    }
}

// A MACed write whose MAC does not match is refused and ends the session.
TEST_F(LibDesfireSession, AWrongMacIsAnIntegrityErrorAndEndsTheSession) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(
        MakeCard({{"type", "desfire"}, {"applications", {{{"aid", kAid}, {"keys", 1}, {"crypto", 2}}}}}));
    ASSERT_EQ(card->SelectApplication(kAid), 0);
    ASSERT_EQ(card->CreateFile(1, DataFile(1, 0x0000, Bytes(8, 0x00))), 0);
    List(card);
    // Selection comes before authentication, because key 0 means the key of whatever is selected.
    ASSERT_EQ(Exchange("5AB2A100"), "00");
    ASSERT_TRUE(Authenticate(0xAA, 2, Bytes(16, 0x00)));
    // WriteData to file 1, offset 0, length 4, then the four data bytes and eight zero bytes in
    // the place of the CMAC.
    EXPECT_EQ(Exchange("3D01000000040000 11223344 0000000000000000"), "1E");
    EXPECT_EQ(card->AuthenticatedKey(), -1);
    // The refused data must not have reached the file.
    EXPECT_EQ(card->Apps()[kAid].files[1].data, Bytes(8, 0x00));
    EXPECT_EQ(Exchange("6400"), "0000");  // plain again: no CMAC behind the answer
}

// ISO 7816-4 SELECT by DF name or file ID: the card level, an application created with ISO
// identifiers, or 6A 82.
TEST_F(LibDesfireSession, IsoSelectAnswersWithAStatusWord) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(MakeCard({{"type", "desfire"}}));
    List(card);
    // The rows depend on their order: the first needs the application to be missing, the second
    // creates it as AID 1. There 21 means one key plus ISO file IDs, and 1510 is file ID 1015 with
    // its low byte first, whereas SELECT sends it high byte first. aid is the application expected
    // to be selected after the row.
    const struct {
        const char *what, *apdu, *answer;
        uint32_t aid;
    } cases[] = {
        {"no application has the DF name", "00A4040007D276000085010100", "6A82", 0},
        {"create one with file ID 1015 and that DF name", "CA010000 0F 21 1510 D2760000850101", "00", 0},
        {"by DF name", "00A4040007D276000085010100", "9000", 1},
        {"the card level's DF name", "00A4040007D276000085010000", "9000", 0},
        {"by file ID", "00A40000021015", "9000", 1},
        {"the master file", "00A40000023F00", "9000", 0},
        {"an unknown file ID", "00A40000022222", "6A82", 0},
        {"another way to select", "00A4080C021015", "6A86", 0},
        {"another instruction", "00B2000000", "6D00", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Exchange(c.apdu), c.answer) << c.what;
        EXPECT_EQ(card->SelectedAid(), c.aid) << c.what;
    }
}

// Legacy messaging after 0x0A: a MACed write carries a 4-byte CBC-MAC of the data, an enciphered one
// the data and CRC16 run through the reader's decipher; the answers come back the same way.
TEST_F(LibDesfireSession, LegacyMessagingMacsAndEnciphersTheData) {
    auto card = std::dynamic_pointer_cast<DesfireCard>(
        MakeCard({{"type", "desfire"}, {"applications", {{{"aid", kAid}, {"keys", 1}, {"crypto", 0}}}}}));
    ASSERT_EQ(card->SelectApplication(kAid), 0);
    ASSERT_EQ(card->CreateFile(1, DataFile(1, 0x0000, Bytes(4, 0x00))), 0);
    ASSERT_EQ(card->CreateFile(2, DataFile(3, 0x0000, Bytes(4, 0x00))), 0);
    List(card);
    ASSERT_EQ(Exchange("5AB2A100"), "00");
    auto s = Authenticate(0x0A, 0, Bytes(16, 0x00));
    ASSERT_TRUE(s);
    const Bytes data = *FromHex("11223344"), zero(8, 0);
    // CBC-MAC cut to 4 bytes, for data of at most 8 bytes, since resize would cut longer data. s
    // is captured by reference, so after the second authentication the same lambda uses the new
    // session key.
    auto mac = [&](const Bytes &d) {
        Bytes padded = d;
        padded.resize(8, 0x00);
        return Part(desfire_crypto::CbcEncrypt(s->key, zero, padded), 0, 4);
    };
    EXPECT_EQ(Exchange("3D01000000040000" + ToHex(Joined(data, mac(data)))), "00");
    EXPECT_EQ(Exchange("3D01000000040000" + ToHex(Joined(data, Bytes(4, 0)))), "1E");  // a wrong MAC
    // The wrong MAC ended the session, so the reads and writes below need a new one.
    s = Authenticate(0x0A, 0, Bytes(16, 0x00));
    ASSERT_TRUE(s);
    EXPECT_EQ(Exchange("BD01000000000000"), "00" + ToHex(Joined(data, mac(data))));
    // Enciphered: data, CRC16, zero padding; the reader deciphers a single block to send it.
    const uint16_t crc = desfire_crypto::Crc16(data);
    // 4 data bytes, 2 of CRC and 2 of padding fill exactly one 8-byte block.
    Bytes plain = Joined(data, Bytes{uint8_t(crc), uint8_t(crc >> 8), 0x00, 0x00});
    EXPECT_EQ(Exchange("3D02000000040000" + ToHex(desfire_crypto::CbcDecrypt(s->key, zero, plain))), "00");
    EXPECT_EQ(card->Apps()[kAid].files[2].data, data);
    // The card enciphers its answer normally. It holds the same data, CRC and padding, so the
    // expected block comes from the same plain text.
    EXPECT_EQ(Exchange("BD02000000000000"), "00" + ToHex(desfire_crypto::CbcEncrypt(s->key, zero, plain)));
}
