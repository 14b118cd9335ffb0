#include "text.h"

#include "utf.h"

namespace ndef {

namespace {

constexpr uint8_t kUtf16 = 0x80, kReservedBit = 0x40, kLanguageMask = 0x3F;

bool IsLanguageCode(const std::string &code) {
    if (code.empty() || code.size() > kLanguageMask)
        return false;
    for (char c : code) {
        if (uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7F)
            return false;
    }
    return true;
}

}  // namespace

Result<Record> MakeText(const Text &t) {
    if (!IsLanguageCode(t.language))
        return Result<Record>::Fail(Code::kInvalid, "a language code is 1-63 printable ASCII characters, e.g. en");
    Bytes body;
    if (t.utf16) {
        auto units = Utf8ToUtf16(t.text);
        if (!units)
            return Result<Record>::Fail(Code::kInvalid, "the text is not UTF-8");
        body = std::move(*units);
    } else {
        if (!IsUtf8(t.text))
            return Result<Record>::Fail(Code::kInvalid, "the text is not UTF-8");
        body.assign(t.text.begin(), t.text.end());
    }
    Result<Record> r;
    r.value.tnf = Tnf::kWellKnown;
    r.value.type = {'T'};
    r.value.payload.push_back(uint8_t((t.utf16 ? kUtf16 : 0) | t.language.size()));
    r.value.payload.insert(r.value.payload.end(), t.language.begin(), t.language.end());
    r.value.payload.insert(r.value.payload.end(), body.begin(), body.end());
    return r;
}

Result<Text> ParseText(const Record &record) {
    auto fail = [](const std::string &why) { return Result<Text>::Fail(Code::kMalformed, "text record: " + why); };
    if (!record.Is(Tnf::kWellKnown, "T"))
        return Result<Text>::Fail(Code::kInvalid, "not a text record");
    const Bytes &p = record.payload;
    if (p.empty())
        return fail("no status byte");
    if (p[0] & kReservedBit)
        return fail("the reserved bit of the status byte is set");
    const size_t languageLength = p[0] & kLanguageMask;
    if (languageLength == 0 || 1 + languageLength > p.size())
        return fail("the language code is missing or runs past the payload");
    Result<Text> r;
    r.value.language.assign(p.begin() + 1, p.begin() + 1 + long(languageLength));
    r.value.utf16 = p[0] & kUtf16;
    if (!IsLanguageCode(r.value.language))
        return fail("the language code is not printable ASCII");
    const uint8_t *body = p.data() + 1 + languageLength;
    const size_t bodySize = p.size() - 1 - languageLength;
    if (r.value.utf16) {
        auto text = Utf16ToUtf8(body, bodySize);
        if (!text)
            return fail("the text is not well-formed UTF-16");
        r.value.text = std::move(*text);
    } else {
        r.value.text.assign(body, body + bodySize);
        if (!IsUtf8(r.value.text))
            return fail("the text is not UTF-8");
    }
    return r;
}

}  // namespace ndef
