/*
 * Builds media and external records from a type name and a payload, refusing malformed names
 * before a record is made.
 */
#include "mime_external.h"

namespace ndef {

namespace {

// The mark needs text on both sides, so "/plain" and "text/" fail. Only its first occurrence is
// located, so "a/b/c" passes. The 255 limit matches the one-byte type length.
bool PrintableWithout(const std::string &text, char mark) {
    if (text.empty() || text.size() > 255)
        return false;
    const size_t at = text.find(mark);
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        return false;
    for (char c : text) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        if (uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7F)
            return false;
    }
    return true;
}

Result<Record> Make(Tnf tnf, const std::string &type, Bytes payload) {
    Result<Record> r;
    r.value.tnf = tnf;
    r.value.type.assign(type.begin(), type.end());
    r.value.payload = std::move(payload);
    return r;
}

}  // namespace

Result<Record> MakeMime(const std::string &type, Bytes payload) {
    if (!PrintableWithout(type, '/'))
        return Result<Record>::Fail(Code::kInvalid, "a media type is type/subtype, e.g. text/plain");
    return Make(Tnf::kMedia, type, std::move(payload));
}

Result<Record> MakeExternal(const std::string &type, Bytes payload) {
    if (!PrintableWithout(type, ':'))
        return Result<Record>::Fail(Code::kInvalid, "an external type is domain:name, e.g. example.com:tag");
    return Make(Tnf::kExternal, type, std::move(payload));
}

}  // namespace ndef
