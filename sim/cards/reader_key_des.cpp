// The DES reader key authentication of the Kite readers, with single DES (encryption direction,
// 8-byte key, parity bits ignored) done here:
//   0x9A SetKiteReaderKey (the key the host proves), 0x9D SetKiteReaderKey1 (the key the reader
//   proves), 0x9B random block (8 bytes; the challenge), 0x9C the host's answer DES(key, challenge):
//   status 0 when it matches, else 0x20, followed by the number of matching bytes (8 = all); each
//   challenge is good for one answer. 0x9E DES(key1, host block). 0x9F the number of accepted
//   host authentications.
#include "families.h"

#include "../core/codes.h"
#include "../core/reader_state.h"

namespace qxsim {

namespace {

// Entries count bits from 1 at the most significant end, as Permute reads them. The first entry,
// 58, moves input bit 58 to the front, and kFp[57] = 1 sends it back, so kFp undoes kIp.
const uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                         14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                         27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t kFp[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                         62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                         51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
// Widens the 32-bit half to 48 bits: each group of six repeats the edge bits of its neighbours,
// and the 32 at the start and the 1 at the end wrap around.
const uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                        16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Bits 8, 16 and so on up to 64 do not appear here, which is how the parity bits drop out. The
// first 28 entries fill c, the other 28 fill d.
const uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the width of a half, so c and d are back at their starting position
// after round 16.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of sixteen laid end to end, which Feistel indexes as row * 16 + col.
const uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
};

// Bit permutation: output bit i (from the most significant) = input bit table[i] (1-based, of
// an input of `inBits` bits).
uint64_t Permute(uint64_t in, const uint8_t *table, int outBits, int inBits) {
    uint64_t out = 0;
    // Bit 1 of a 64-bit input is reached by a shift of 63 and bit 64 by a shift of 0, so table
    // entries must stay within 1 to inBits.
    for (int i = 0; i < outBits; ++i)
        out = out << 1 | (in >> (inBits - table[i]) & 1);
    return out;
}

uint32_t Feistel(uint32_t r, uint64_t subkey) {
    uint64_t x = Permute(r, kE, 48, 32) ^ subkey;
    uint32_t s = 0;
    // Box 0 takes the top six bits of x (shift 42) and box 7 the lowest six (shift 0). Each adds
    // four bits to s, which fills its 32 bits exactly.
    for (int i = 0; i < 8; ++i) {
        unsigned six = unsigned(x >> (42 - 6 * i)) & 0x3F;
        // The outer two bits pick the row, the middle four the column. The six bits 011011 (27)
        // give row 1 and column 13, so the first box yields kS[0][29] = 5.
        unsigned row = (six >> 4 & 2) | (six & 1), col = six >> 1 & 0xF;
        s = s << 4 | kS[i][row * 16 + col];
    }
    return uint32_t(Permute(s, kP, 32, 32));
}

}  // namespace

// Single DES, encryption direction.
std::array<uint8_t, 8> DesEncrypt(const std::array<uint8_t, 8> &key, const std::array<uint8_t, 8> &block) {
    // Bytes are packed high byte first, so that bit 1 of the tables is the top bit of byte 0.
    uint64_t k = 0, b = 0;
    for (int i = 0; i < 8; ++i) {
        k = k << 8 | key[size_t(i)];
        b = b << 8 | block[size_t(i)];
    }
    uint64_t cd = Permute(k, kPc1, 56, 64);
    // The cast for d still carries the four lowest bits of c at its top; the mask removes them.
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF, d = uint32_t(cd) & 0x0FFFFFFF;
    uint64_t x = Permute(b, kIp, 64, 64);
    uint32_t l = uint32_t(x >> 32), r = uint32_t(x);
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            // Rotates within 28 bits: 0x8000001 becomes 0x10000003 and the mask leaves 3. The
            // halves carry over from round to round, and the shift must come before the subkey is
            // taken.
            c = (c << 1 | c >> 27) & 0x0FFFFFFF;
            d = (d << 1 | d >> 27) & 0x0FFFFFFF;
        }
        uint64_t subkey = Permute(uint64_t(c) << 28 | d, kPc2, 48, 56);
        // The new right half needs the old l, so it is computed before l is overwritten.
        uint32_t next = l ^ Feistel(r, subkey);
        l = r;
        r = next;
    }
    // r goes in front: the swap of the last round is taken back before the final permutation, as
    // DES requires.
    uint64_t out = Permute(uint64_t(r) << 32 | l, kFp, 64, 64);
    std::array<uint8_t, 8> o;
    for (int i = 0; i < 8; ++i)
        o[size_t(i)] = uint8_t(out >> (56 - 8 * i));
    return o;
}

namespace {

// Reads eight bytes without looking at the length, so callers check for a size of 8 first.
std::array<uint8_t, 8> Block(const Bytes &p) {
    std::array<uint8_t, 8> b;
    std::copy(p.begin(), p.begin() + 8, b.begin());
    return b;
}

// The pointer to member picks the key to write, so both key commands share one body. A payload of
// another length leaves the stored key as it was.
Handler StoreKey(std::array<uint8_t, 8> KiteKeyState::*key) {
    return [key](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 8)
            return Status(status::ParamRange);
        c.st.parts.kite.*key = Block(c.p());
        return Status(status::Ok);
    };
}

}  // namespace

// The handlers work together through c.st.parts.kite. Host authentication needs 0x9B before 0x9C,
// with the key from 0x9A; 0x9E depends on key1 alone. A payload of the wrong length is refused
// before any of this state changes.
void RegisterReaderKeyDes(CommandTable &t) {
    const std::string f = "reader-key";
    t.Add(0x9A, "SetKiteReaderKey", f, StoreKey(&KiteKeyState::key));
    t.Add(0x9D, "SetKiteReaderKey1", f, StoreKey(&KiteKeyState::key1));
    t.Add(0x9B, "GetKiteReaderRandomNUM", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        auto &k = c.st.parts.kite;
        // A fresh block each time: the draw counter through DES under a fixed key.
        std::array<uint8_t, 8> seed{}, counter{};
        // Counting up before the encryption gives each draw a new input, and DES under one key
        // maps different inputs to different blocks. The sequence therefore repeats exactly from
        // the same counter value.
        ++k.draws;
        for (int i = 0; i < 8; ++i) {
            // The cast keeps the low eight bits: i = 1 gives 0x5A ^ 0x25 = 0x7F, and i = 7 gives
            // 0x5A ^ 0x103 = 0x159, stored as 0x59.
            seed[size_t(i)] = uint8_t(0x5A ^ (i * 37));
            counter[size_t(i)] = uint8_t(k.draws >> (8 * (7 - i)));
        }
        auto r = DesEncrypt(seed, counter);
        // A new draw replaces a challenge that is still open, so only the latest block can be
        // answered.
        k.challenge = r;
        Bytes out{status::Ok};
        out.insert(out.end(), r.begin(), r.end());
        return out;
    });
    t.Add(0x9C, "AuthenticationKiteDESKey", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 8)
            return Status(status::ParamRange);
        auto &k = c.st.parts.kite;
        if (!k.challenge)
            return Bytes{status::NoAuth, 0};  // no random block handed out
        auto want = DesEncrypt(k.key, *k.challenge);
        // Cleared before the comparison, so a wrong answer uses up the challenge as well. A
        // payload of the wrong length returned earlier and leaves it open.
        k.challenge.reset();
        // Counts equal bytes position by position; seven matches give the reply NoAuth, 7 and add
        // to failures.
        uint8_t same = 0;
        for (size_t i = 0; i < 8; ++i)
            same = uint8_t(same + (want[i] == c.p()[i]));
        if (same == 8)
            ++k.successes;
        else
            ++k.failures;
        return Bytes{same == 8 ? status::Ok : status::NoAuth, same};
    });
    t.Add(0x9E, "GetKiteDesKey", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 8)
            return Status(status::ParamRange);
        // Uses neither the challenge nor the counters, so it can run at any point of a host
        // authentication.
        auto r = DesEncrypt(c.st.parts.kite.key1, Block(c.p()));
        Bytes out{status::Ok};
        out.insert(out.end(), r.begin(), r.end());
        return out;
    });
    t.Add(0x9F, "GetKiteAuthTimeCount", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        return Bytes{status::Ok, c.st.parts.kite.successes};
    });
}

}  // namespace qxsim
