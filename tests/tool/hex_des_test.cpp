// Hex text conversion, the key filters and single-block DES.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "des_block.h"
#include "hex_text.h"

using namespace qxtool;

namespace {

// Checks the hex converters, the key filters and DesBlock mostly against literals written as
// packed hex. Bytes turns such a literal into a byte vector, so expected output, keys and blocks
// can stand as plain strings in the tables. It parses with std::stoi and not with the converters
// under test, so a mistake there cannot hide in the expected values. The conversion tests compare
// both the return value and the stored bytes, because a failed call may already have stored some.
// The DES tests cover both directions, the parity bits, a refused direction and two threads at
// once.
std::vector<uint8_t> Bytes(const std::string &packed) {
    std::vector<uint8_t> out;
    // Written as i + 1 < size() because size() is unsigned: size() - 1 would wrap around for an
    // empty string. So "" gives an empty vector, and an odd last digit is dropped.
    for (size_t i = 0; i + 1 < packed.size(); i += 2)
        out.push_back(std::stoi(packed.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

TEST(HexText, DigitValues) {
    // Results above 15 are markers, not digits: 32 for a blank or comma, 255 for the other
    // characters. ':' follows '9' and 'G' follows 'F' in ASCII, so both catch a range check that
    // is one too wide.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},   {'A', 10},  {'f', 15},  {' ', 32},
                                          {',', 32}, {'G', 255}, {':', 255}, {'\0', 255}};
    for (auto [c, v] : cases)
        EXPECT_EQ(HexDigitValue(c), v) << "'" << c << "'";
}

TEST(HexText, SeparatedTextToBytes) {
    // The result is the number of bytes stored, or -1. Bytes stored before a failure stay in the
    // buffer, which is why "ABCD" expects -1 and still AB.
    struct Case {
        const char *text;
        int result;
        const char *bytes;  // packed hex of what is stored
    } cases[] = {
        {"FF FF FF FF FF FF", 6, "FFFFFFFFFFFF"},
        {"C7 05 00 10 00 01 FF :WRITEE2", 7, "C70500100001FF"},
        {"C2 03 00 01 02 :Read RC500 - FIFO", 5, "C203000102"},
        {"0a,1B", 2, "0A1B"},   // comma separator, lower case
        {"0A  1B", 2, "0A1B"},  // extra blanks are skipped
        {"ABC", 1, "AB"},       // third digit read as separator
        {"ABCD", -1, "AB"},     // fourth digit alone before the end
        {"AB:CD", 2, "ABCD"},   // colon right after a pair is a separator
        {"AB 1:x", 1, "AB"},    // lone digit before the colon is dropped
        {"", -1, ""},
        {":only comment", 0, ""},
        {"AG 01", -1, ""},
        {" 01", -1, ""},  // a separator where a digit belongs
    };
    for (const auto &c : cases) {
        // Longest row stores 7 bytes, so the capacity of 32 plays no part here.
        uint8_t out[32] = {};
        EXPECT_EQ(HexTextToBytes(c.text, out, sizeof out), c.result) << c.text;
        const auto want = Bytes(c.bytes);
        // Compares just the expected bytes; a row with "" therefore checks the return value alone.
        EXPECT_EQ(std::vector<uint8_t>(out, out + want.size()), want) << c.text;
    }
}

TEST(HexText, NeverWritesPastCapacity) {
    std::array<uint8_t, 6> out;
    // 0xEE occurs in none of the inputs, so finding it in out[3] shows that nothing was written
    // past the stated capacity of 3, although the array has room for 6.
    out.fill(0xEE);
    EXPECT_EQ(HexTextToBytes("01 02 03 04", out.data(), 3), -1);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[2], 0x03);
    EXPECT_EQ(out[3], 0xEE);
    // An exact fit succeeds, so the -1 above comes from the fourth byte and not from the buffer
    // becoming full.
    EXPECT_EQ(HexTextToBytes("01 02 03", out.data(), 3), 3);
    EXPECT_EQ(HexTextToBytes("01", nullptr, 0), -1);
}

TEST(HexText, IsHexText) {
    // Here 0 means hex text and 255 means not, so the result must not be used as a bool. Empty
    // text is refused, but a comment with no bytes before it passes.
    const std::pair<const char *, int> cases[] = {
        {"01 23 45:any comment !", 0}, {"ab,CD ef", 0}, {"01 G2: x", 255}, {"", 255}, {"01-02", 255},
        {": comment only", 0}};
    for (auto [text, want] : cases)
        EXPECT_EQ(IsHexText(text), want) << text;
}

TEST(HexText, PackedAndNibbles) {
    EXPECT_EQ(PackedHexToBytes("00112233445566778899AABBCCDDEEFF"), Bytes("00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(PackedHexToBytes("a0b1c"), Bytes("A0B1"));     // odd digit ignored
    // A bad pair still yields a byte, which keeps the later bytes in their places: 34 stays third.
    // With no earlier byte to repeat, "XY" gives 00.
    EXPECT_EQ(PackedHexToBytes("12XY34"), Bytes("121234"));  // bad pair repeats the previous byte
    EXPECT_EQ(PackedHexToBytes("XY"), Bytes("00"));
    EXPECT_EQ(PackedHexToBytes("5Z"), Bytes("05"));  // bad second digit: first digit's value
    EXPECT_TRUE(PackedHexToBytes("").empty());
    EXPECT_EQ(HexDigitsToNibbles("0aF9"), (std::vector<uint8_t>{0, 10, 15, 9}));
    // One value per character, and a non-digit becomes 0, the same as the digit '0'.
    EXPECT_EQ(HexDigitsToNibbles("1 x"), (std::vector<uint8_t>{1, 0, 0}));
}

TEST(HexText, KeyFilters) {
    // 0 marks a character outside the set. Carriage return and backspace pass both filters, though
    // neither is a digit.
    const std::pair<char, char> hex[] = {{'c', 'C'}, {'C', 'C'},   {'7', '7'},   {'g', 0},
                                         {' ', 0},   {'\r', '\r'}, {'\b', '\b'}, {'F', 'F'}};
    for (auto [in, out] : hex)
        EXPECT_EQ(HexKeyFilter(in), out) << int(in);
    const std::pair<char, char> dec[] = {{'0', '0'}, {'9', '9'}, {'a', 0}, {'-', 0}, {'\r', '\r'}, {'\b', '\b'}};
    for (auto [in, out] : dec)
        EXPECT_EQ(DecimalKeyFilter(in), out) << int(in);
}

// Published DES examples and known-answer vectors (FIPS 81 appendix, NIST SP 800-17).
TEST(Des, KnownVectorsBothDirections) {
    struct Vector {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85278D7EC514744A"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    };
    for (const auto &v : vectors) {
        const auto key = Bytes(v.key), plain = Bytes(v.plain), cipher = Bytes(v.cipher);
        uint8_t out[8] = {};
        // ASSERT ends the test when the call is refused; otherwise the comparison would run on
        // stale bytes in out.
        ASSERT_TRUE(DesBlock(kDesEncrypt, plain.data(), key.data(), out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), cipher) << v.key << " " << v.plain;
        // Decrypts the table's cipher and not out, so each direction is checked by itself and two
        // errors that cancel out cannot pass.
        ASSERT_TRUE(DesBlock(kDesDecrypt, cipher.data(), key.data(), out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), plain) << v.key << " " << v.cipher;
    }
}

TEST(Des, ParityBitsIgnoredAndBadDirectionRejected) {
    const auto plain = Bytes("0123456789ABCDEF");
    // Only the lowest bit of each byte differs: 0x13 becomes 0x12, 0x34 becomes 0x35. DES takes
    // its 56 key bits from the other seven, so both results must match.
    const auto key = Bytes("133457799BBCDFF1"), flipped = Bytes("123556789ABDDEF0");  // parity bits flipped
    uint8_t a[8], b[8];
    DesBlock(kDesEncrypt, plain.data(), key.data(), a);
    DesBlock(kDesEncrypt, plain.data(), flipped.data(), b);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(DesBlock(0, plain.data(), key.data(), untouched));
    EXPECT_FALSE(DesBlock(3, plain.data(), key.data(), untouched));
    EXPECT_EQ(untouched[0], 1);
}

// Two threads with different keys: each must get its own key's answer.
TEST(Des, ConcurrentCallersKeepTheirOwnKeySchedule) {
    auto run = [](const char *keyHex, const char *cipherHex, bool *ok) {
        const auto key = Bytes(keyHex), plain = Bytes("0123456789ABCDEF"), cipher = Bytes(cipherHex);
        *ok = true;
        // Many rounds make it likely that the threads overlap, so a key schedule shared between
        // them would show. The first wrong block ends the loop.
        for (int i = 0; i < 20000 && *ok; ++i) {
            uint8_t out[8];
            DesBlock(kDesEncrypt, plain.data(), key.data(), out);
            *ok = std::memcmp(out, cipher.data(), 8) == 0;
        }
    };
    uint8_t other[8];
    const auto key2 = Bytes("0123456789ABCDEF"), plain = Bytes("0123456789ABCDEF");
    // Worked out before the threads start, so the second key's expected answer comes from a call
    // that nothing else can disturb.
    DesBlock(kDesEncrypt, plain.data(), key2.data(), other);
    // 16 digits and the terminator. Each snprintf writes two digits and a terminator that the next
    // one overwrites; the last starts at 14 and ends at index 16.
    char otherHex[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(otherHex + 2 * i, 3, "%02X", other[i]);
    bool ok1 = false, ok2 = false;
    std::thread t1(run, "133457799BBCDFF1", "85278D7EC514744A", &ok1);
    std::thread t2(run, "0123456789ABCDEF", otherHex, &ok2);
    // The flags are plain bools, so they may be read only after both joins.
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
