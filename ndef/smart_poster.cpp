/*
 * Builds a Smart Poster record from a SmartPoster and takes one apart again. Both directions go
 * through a nested message: MakeSmartPoster encodes the inner records as the payload of an "Sp"
 * record, and ParseSmartPoster decodes that payload and sorts the records by type. Unrecognised
 * records survive in the member other but are written last, so their place among the known ones is
 * not kept.
 */
#include "smart_poster.h"

#include "uri.h"

namespace ndef {

namespace {

Record Local(const char *type, Bytes payload) {
    Record r;
    r.tnf = Tnf::kWellKnown;
    r.type.assign(type, type + std::char_traits<char>::length(type));
    r.payload = std::move(payload);
    return r;
}

}  // namespace

Result<Record> MakeSmartPoster(const SmartPoster &poster) {
    auto uri = MakeUri(poster.uri);
    if (!uri)
        return uri;
    Message inner{uri.value};
    for (const Text &title : poster.titles) {
        auto t = MakeText(title);
        if (!t)
            return t;
        inner.push_back(t.value);
    }
    if (poster.action)
        inner.push_back(Local("act", {*poster.action}));
    if (poster.size) {
        const uint32_t n = *poster.size;
        // Big-endian, the order ParseSmartPoster reads back: 1000 is 0x3E8 and becomes 00 00 03
        // E8.
        inner.push_back(Local("s", {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}));
    }
    if (!poster.type.empty())
        inner.push_back(Local("t", Bytes(poster.type.begin(), poster.type.end())));
    inner.insert(inner.end(), poster.other.begin(), poster.other.end());
    auto bytes = Encode(inner);
    if (!bytes)
        return FailWith<Record>(StatusOf(bytes));
    Result<Record> r;
    r.value = Local("Sp", std::move(bytes.value));
    return r;
}

Result<SmartPoster> ParseSmartPoster(const Record &record) {
    // Faults inside the poster become kMalformed, whatever code the inner decoder gave; kInvalid
    // is left for a record of another type.
    auto fail = [](const std::string &why) {
        return Result<SmartPoster>::Fail(Code::kMalformed, "smart poster: " + why);
    };
    if (!record.Is(Tnf::kWellKnown, "Sp"))
        return Result<SmartPoster>::Fail(Code::kInvalid, "not a smart poster record");
    auto inner = Decode(record.payload);
    if (!inner)
        return fail(inner.error);
    Result<SmartPoster> r;
    SmartPoster &sp = r.value;
    int uris = 0;
    for (const Record &part : inner.value) {
        if (part.Is(Tnf::kWellKnown, "U")) {
            auto uri = ParseUri(part);
            if (!uri)
                return fail(uri.error);
            sp.uri = uri.value, ++uris;
        } else if (part.Is(Tnf::kWellKnown, "T")) {
            auto title = ParseText(part);
            if (!title)
                return fail(title.error);
            sp.titles.push_back(title.value);
        } else if (part.Is(Tnf::kWellKnown, "act")) {
            if (part.payload.size() != 1)
                return fail("the action record holds one byte");
            sp.action = part.payload[0];
        } else if (part.Is(Tnf::kWellKnown, "s")) {
            if (part.payload.size() != 4)
                return fail("the size record holds four bytes");
            const Bytes &s = part.payload;
            // The casts come before the shifts because a byte of 0x80 or more, shifted by 24, does
            // not fit a signed int.
            sp.size = uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3];
        } else if (part.Is(Tnf::kWellKnown, "t")) {
            sp.type.assign(part.payload.begin(), part.payload.end());
        } else {
            sp.other.push_back(part);
        }
    }
    // Checked after the loop so that the error can give the full count. Repeated action, size or
    // type records are not counted; the last one wins.
    if (uris != 1)
        return fail("it holds " + std::to_string(uris) + " URI records, not one");
    return r;
}

}  // namespace ndef
