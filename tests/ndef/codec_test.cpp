// Records and messages against published and hand-made example messages (vectors.json, shared with
// the Python twin's tests): decode, encode back, the well-known types, and the malformed ones.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "ndef/message.h"
#include "ndef/mime_external.h"
#include "ndef/smart_poster.h"
#include "ndef/text.h"
#include "ndef/uri.h"
#include "ndef/utf.h"

namespace {

using ndef::Bytes;
using nlohmann::json;

// Takes two digits at a time, so the text must have no separators, and a trailing odd digit is
// dropped: "D0000" gives D0 00. stoi throws on a pair that does not start with a hex digit, which
// ends the running test as a failure.
Bytes FromHex(const std::string &hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Parsed on the first call and kept for the later ones, so the tests share one read-only document.
// The build must define QXNDEF_VECTORS as the path; json::parse throws if the file cannot be read
// or is not JSON. Because the document is const, operator[] cannot add a key, so a key read that
// way below has to exist in the vectors.
const json &Vectors() {
    static const json vectors = json::parse(std::ifstream(QXNDEF_VECTORS));
    return vectors;
}

// tnf is a plain number in the JSON, the other three fields are hex strings. An empty field must
// be written as "", not left out.
ndef::Record RecordOf(const json &j) {
    ndef::Record r;
    r.tnf = ndef::Tnf(j["tnf"].get<int>());
    r.type = FromHex(j["type"]);
    r.id = FromHex(j["id"]);
    r.payload = FromHex(j["payload"]);
    return r;
}

TEST(NdefMessage, ExampleMessagesDecodeToTheirRecordsAndEncodeBack) {
    for (const json &v : Vectors()["messages"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        auto decoded = ndef::Decode(FromHex(v["bytes"]));
        // A failed decode stops here, since the comparisons below need a value.
        ASSERT_TRUE(decoded) << decoded.error;
        ndef::Message expected;
        for (const json &r : v["records"])
            expected.push_back(RecordOf(r));
        EXPECT_EQ(decoded.value, expected);
        auto encoded = ndef::Encode(decoded.value);
        ASSERT_TRUE(encoded) << encoded.error;
        // A vector carries "encoded" only where the encoder's bytes are expected to differ from
        // the input; without it the message must come back byte for byte.
        EXPECT_EQ(encoded.value, FromHex(v.value("encoded", v["bytes"].get<std::string>())));
    }
}

TEST(NdefMessage, MalformedMessagesFailWithTheirReason) {
    for (const json &v : Vectors()["malformed"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        auto decoded = ndef::Decode(FromHex(v["bytes"]));
        EXPECT_EQ(decoded.code, ndef::Code::kMalformed);
        // The text itself is left open, so messages can be reworded without touching this test;
        // only the code is fixed.
        EXPECT_FALSE(decoded.error.empty());
    }
}

// Four refusals: a message with no record, a lone record with TNF Unchanged (which only continues
// a chunked record), an Empty record that has a type, and a 256-byte type, one more than the
// single type length byte can express.
TEST(NdefMessage, EncoderRefusesWhatCannotBeWritten) {
    ndef::Record unchanged{ndef::Tnf::kUnchanged, {}, {}, {}};
    ndef::Record emptyWithType{ndef::Tnf::kEmpty, {'x'}, {}, {}};
    ndef::Record longType{ndef::Tnf::kMedia, Bytes(256, 'a'), {}, {}};
    for (const auto &message :
         {ndef::Message{}, ndef::Message{unchanged}, ndef::Message{emptyWithType}, ndef::Message{longType}})
        EXPECT_EQ(ndef::Encode(message).code, ndef::Code::kInvalid);
}

TEST(NdefWellKnown, UriTextAndSmartPosterFieldsOfTheExamples) {
    for (const json &v : Vectors()["messages"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        // Only the first record is looked at. It is copied out because the decode result is a
        // temporary, and at() throws if the message decoded to nothing.
        const auto record = ndef::Decode(FromHex(v["bytes"])).value.at(0);
        // This branch has to come first: a smart poster vector also has "uri", so testing that key
        // earlier would send the poster to ParseUri. A vector with none of the three keys is
        // passed over.
        if (v.contains("titles")) {
            auto sp = ndef::ParseSmartPoster(record);
            ASSERT_TRUE(sp) << sp.error;
            EXPECT_EQ(sp.value.uri, v["uri"]);
            ASSERT_EQ(sp.value.titles.size(), 1u);
            EXPECT_EQ(sp.value.titles[0].language, v["titles"][0][0]);
            EXPECT_EQ(sp.value.titles[0].text, v["titles"][0][1]);
            EXPECT_EQ(sp.value.action, v["action"].get<int>());
            // Built again from its fields, it is the same record.
            auto again = ndef::MakeSmartPoster(sp.value);
            EXPECT_EQ(again.value, record);
        } else if (v.contains("uri")) {
            auto uri = ndef::ParseUri(record);
            ASSERT_TRUE(uri) << uri.error;
            EXPECT_EQ(uri.value, v["uri"]);
            // Compares the payload alone, so the example's id or other header fields play no part.
            EXPECT_EQ(ndef::MakeUri(uri.value).value.payload, record.payload);  // the longest prefix is taken
        } else if (v.contains("text")) {
            auto text = ndef::ParseText(record);
            ASSERT_TRUE(text) << text.error;
            EXPECT_EQ(text.value.text, v["text"]);
            EXPECT_EQ(text.value.language, v["lang"]);
            EXPECT_EQ(text.value.utf16, v["utf16"].get<bool>());
            // Whole-record equality also covers the encoding flag and the language, which the text
            // alone would not show.
            EXPECT_EQ(ndef::MakeText(text.value).value, record);
        }
    }
}

TEST(NdefWellKnown, BadPayloadsFailInTheirTypesParser) {
    for (const json &v : Vectors()["bad_payloads"]) {
        SCOPED_TRACE(v["name"].get<std::string>());
        auto decoded = ndef::Decode(FromHex(v["bytes"]));
        // The message around the bad payload must be well formed; otherwise the failure would
        // belong to Decode and say nothing about the type's parser.
        ASSERT_TRUE(decoded) << decoded.error;
        const auto &r = decoded.value[0];
        // Picks the parser by record type; whatever is neither "U" nor "T" is taken for a smart
        // poster.
        const bool failed = r.Is(ndef::Tnf::kWellKnown, "U")   ? !ndef::ParseUri(r)
                            : r.Is(ndef::Tnf::kWellKnown, "T") ? !ndef::ParseText(r)
                                                               : !ndef::ParseSmartPoster(r);
        EXPECT_TRUE(failed);
    }
}

TEST(NdefWellKnown, EveryRecordTypeRoundTrips) {
    // The space after \x82 also ends the escape: a hex digit in its place would be read as part of
    // it. In UTF-16 the character becomes D83D DE42.
    const std::string emoji = "\xF0\x9F\x99\x82 ok";  // U+1F642: a surrogate pair in UTF-16
    ndef::SmartPoster poster;
    poster.uri = "mailto:someone@example.com";
    poster.titles = {{"en", "Mail", false}, {"ja", emoji, true}};
    poster.action = 1;
    // Needs more than 16 bits, so a size cut to two bytes would come back as 4464.
    poster.size = 70000;
    poster.type = "text/html";
    // The order matters, as the checks below address records by index. The last payload of 300
    // bytes does not fit the one-byte length of a short record, so it exercises the four-byte
    // length.
    const ndef::Message message{ndef::MakeUri("https://www.example.com/a?b=c").value,
                                ndef::MakeText({"fr", emoji, true}).value,
                                ndef::MakeText({"en-US", emoji, false}).value,
                                ndef::MakeSmartPoster(poster).value,
                                ndef::MakeMime("application/json", Bytes{'{', '}'}).value,
                                ndef::MakeExternal("example.com:count", Bytes(300, 7)).value};
    auto bytes = ndef::Encode(message);
    ASSERT_TRUE(bytes);
    auto back = ndef::Decode(bytes.value);
    ASSERT_TRUE(back) << back.error;
    // Stops on a difference because the lines below index into the decoded records.
    ASSERT_EQ(back.value, message);
    EXPECT_EQ(ndef::ParseUri(back.value[0]).value, "https://www.example.com/a?b=c");
    EXPECT_EQ(back.value[0].payload[0], 0x02);  // "https://www."
    EXPECT_EQ(ndef::ParseText(back.value[1]).value.text, emoji);
    EXPECT_EQ(ndef::ParseText(back.value[2]).value.language, "en-US");
    auto sp = ndef::ParseSmartPoster(back.value[3]);
    ASSERT_TRUE(sp) << sp.error;
    // The second title is the UTF-16 one, so this checks both the order of titles and the
    // conversion back to UTF-8.
    EXPECT_EQ(sp.value.titles[1].text, emoji);
    EXPECT_EQ(sp.value.size, 70000u);
    EXPECT_EQ(sp.value.type, "text/html");
}

TEST(NdefWellKnown, MakersRefuseBadInput) {
    // C3 opens a two-byte sequence, but "(" is no continuation byte.
    EXPECT_FALSE(ndef::MakeUri("http://\xC3("));
    EXPECT_FALSE(ndef::MakeText({"", "x", false}));
    EXPECT_FALSE(ndef::MakeText({"e n", "x", false}));
    // The input must be valid UTF-8 even when UTF-16 output is asked for, since the conversion
    // starts from it.
    EXPECT_FALSE(ndef::MakeText({"en", "\xFF", true}));
    EXPECT_FALSE(ndef::MakeMime("textplain", {}));
    EXPECT_FALSE(ndef::MakeMime("text/plain ", {}));
    EXPECT_FALSE(ndef::MakeExternal("example.com", {}));
    EXPECT_FALSE(ndef::IsUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(ndef::IsUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(ndef::IsUtf8("\xE2\x82"));      // cut short
    // FF FE is the byte order mark: it selects little-endian and must not appear in the result.
    const uint8_t littleEndian[] = {0xFF, 0xFE, 'H', 0, 'i', 0};
    EXPECT_EQ(ndef::Utf16ToUtf8(littleEndian, sizeof littleEndian), "Hi");
}

}  // namespace
