/*
 * Converts between NDEF bytes and a list of records. Decoding works in two layers: ReadOne parses
 * one record through a bounds-checked cursor and applies the rules that concern that record alone,
 * while Decode checks what depends on its neighbours, namely the MB, ME and CF flags, and joins
 * chunks. Encoding validates each record before writing it and derives the flags from position and
 * sizes. The two directions are not exact mirrors: a chunked message decodes to whole records,
 * which encode again without chunks.
 */
#include "message.h"

namespace ndef {

namespace {

// A reader over the caller's bytes: every take is checked against what is left.
class Cursor {
public:
    Cursor(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    size_t Offset() const { return at_; }
    // Cannot wrap, because at_ moves only after a successful check and so never exceeds size_.
    size_t Left() const { return size_ - at_; }
    bool Byte(uint8_t *out) {
        if (Left() < 1)
            return false;
        *out = data_[at_++];
        return true;
    }
    // Comparing n with what is left, instead of adding it to at_, avoids overflow for a huge
    // declared length. The check also comes before the copy, so a false length allocates nothing.
    // Taking 0 bytes succeeds and empties out.
    bool Take(size_t n, Bytes *out) {
        if (Left() < n)
            return false;
        out->assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }

private:
    const uint8_t *data_;
    size_t size_, at_ = 0;
};

struct RawRecord {
    uint8_t header = 0;
    Record record;
};

// Fields must be taken in wire order: header, type length, payload length, optional ID length,
// type, ID, payload. The cursor may be left mid-record on failure, so a caller has to stop there.
Result<RawRecord> ReadOne(Cursor &in) {
    const size_t start = in.Offset();
    auto fail = [&](const std::string &why) {
        return Result<RawRecord>::Fail(Code::kMalformed, "record at offset " + std::to_string(start) + ": " + why);
    };
    RawRecord raw;
    uint8_t typeLength = 0, idLength = 0, b = 0;
    if (!in.Byte(&raw.header) || !in.Byte(&typeLength))
        return fail("the header is cut short");
    size_t payloadLength = 0;
    // SR selects a one-byte length, otherwise four bytes follow, most significant first: 00 00 01
    // 2C gives 300.
    const int lengthBytes = raw.header & flag::kSr ? 1 : 4;
    for (int i = 0; i < lengthBytes; ++i) {
        if (!in.Byte(&b))
            return fail("the payload length is cut short");
        payloadLength = payloadLength << 8 | b;
    }
    if ((raw.header & flag::kIl) && !in.Byte(&idLength))
        return fail("the ID length is cut short");
    Record &r = raw.record;
    r.tnf = Tnf(raw.header & flag::kTnfMask);
    if (!in.Take(typeLength, &r.type) || !in.Take(idLength, &r.id))
        return fail("the type or ID runs past the end of the message");
    if (!in.Take(payloadLength, &r.payload))
        return fail("a payload of " + std::to_string(payloadLength) + " bytes runs past the end of the message (" +
                    std::to_string(in.Left()) + " bytes left)");
    if (r.tnf == Tnf::kReserved)
        return fail("TNF 7 is reserved");
    if (r.tnf == Tnf::kEmpty && (typeLength || idLength || payloadLength))
        return fail("an empty record (TNF 0) carries a type, ID or payload");
    // Rejecting a type on TNF unchanged here is what lets Decode test only the ID of a following
    // chunk.
    if ((r.tnf == Tnf::kUnknown || r.tnf == Tnf::kUnchanged) && typeLength)
        return fail(std::string("a record of TNF ") + TnfName(r.tnf) + " has a type");
    return Result<RawRecord>::Of(std::move(raw));
}

}  // namespace

const char *TnfName(Tnf tnf) {
    static const char *const kNames[] = {"empty",    "well-known", "media",     "absolute-uri",
                                         "external", "unknown",    "unchanged", "reserved"};
    return kNames[uint8_t(tnf) & 7];
}

// A chunked record could arrive with headers B1 (MB, CF, SR, TNF 1), 36 (CF, SR, TNF 6) and 56
// (ME, SR, TNF 6). The first creates the record and the other two only append their payloads, so
// one record results.
Result<Message> Decode(const uint8_t *data, size_t size) {
    if (size == 0)
        return Result<Message>::Fail(Code::kMalformed, "an NDEF message holds at least one record");
    Cursor in(data, size);
    Message message;
    bool chunking = false, ended = false;
    while (in.Left() > 0) {
        // Tested before parsing, so trailing bytes are reported as such and not as a broken
        // record.
        if (ended)
            return Result<Message>::Fail(Code::kMalformed,
                                         "bytes after the last record (ME) at offset " + std::to_string(in.Offset()));
        const size_t start = in.Offset();
        auto one = ReadOne(in);
        if (!one)
            return FailWith<Message>(StatusOf(one));
        auto fail = [&](const std::string &why) {
            return Result<Message>::Fail(Code::kMalformed, "record at offset " + std::to_string(start) + ": " + why);
        };
        const uint8_t h = one.value.header;
        Record &r = one.value.record;
        // MB must be set exactly when the record starts at offset 0, so one comparison covers both
        // a missing and a stray flag.
        if (bool(h & flag::kMb) != (start == 0))
            return fail(start == 0 ? "the first record lacks MB" : "MB set on a record that is not the first");
        ended = h & flag::kMe;
        if (chunking) {
            if (r.tnf != Tnf::kUnchanged || !r.id.empty())
                return fail("a following chunk must have TNF unchanged and no type or ID");
            // The chunk in progress is the last record of the message: chunking is set only after
            // a record has been pushed, so back() exists.
            Bytes &joined = message.back().payload;
            joined.insert(joined.end(), r.payload.begin(), r.payload.end());
        } else {
            if (r.tnf == Tnf::kUnchanged)
                return fail("TNF unchanged outside a chunked record");
            message.push_back(std::move(r));
        }
        // Updated after the branch above, which needs the flag of the previous record.
        chunking = h & flag::kCf;
        if (chunking && ended)
            return fail("ME set on a chunk that announces more chunks (CF)");
    }
    if (!ended)
        return Result<Message>::Fail(
            Code::kMalformed, chunking ? "the message ends inside a chunked record" : "the last record lacks ME");
    Result<Message> out;
    out.value = std::move(message);
    return out;
}

// One well-known record with a one-byte type, no ID and a 5-byte payload starts D1 01 05: MB, ME
// and SR with TNF 1, then the two lengths. Any invalid record fails the whole call, and the
// message names it by its position counted from 1.
Result<Bytes> Encode(const Message &message) {
    if (message.empty())
        return Result<Bytes>::Fail(Code::kInvalid, "an NDEF message holds at least one record");
    Bytes out;
    for (size_t i = 0; i < message.size(); ++i) {
        const Record &r = message[i];
        const std::string where = "record " + std::to_string(i + 1) + ": ";
        if (r.tnf == Tnf::kUnchanged || r.tnf == Tnf::kReserved)
            return Result<Bytes>::Fail(Code::kInvalid, where + "TNF " + TnfName(r.tnf) + " cannot be written");
        if (r.tnf == Tnf::kEmpty && (!r.type.empty() || !r.id.empty() || !r.payload.empty()))
            return Result<Bytes>::Fail(Code::kInvalid, where + "an empty record carries nothing");
        if (r.tnf == Tnf::kUnknown && !r.type.empty())
            return Result<Bytes>::Fail(Code::kInvalid, where + "a record of unknown type has no type field");
        if (r.type.size() > 255 || r.id.size() > 255)
            return Result<Bytes>::Fail(Code::kInvalid, where + "type and ID hold at most 255 bytes");
        if (uint64_t(r.payload.size()) > 0xFFFFFFFFull)
            return Result<Bytes>::Fail(Code::kInvalid, where + "the payload is too long");
        // The limit is what one length byte can hold: 255 bytes still make a short record, 256
        // need the four-byte form.
        const bool shortRecord = r.payload.size() < 256;
        uint8_t header = uint8_t(r.tnf);
        header |= i == 0 ? flag::kMb : 0;
        header |= i + 1 == message.size() ? flag::kMe : 0;
        header |= shortRecord ? flag::kSr : 0;
        header |= r.id.empty() ? 0 : flag::kIl;
        out.push_back(header);
        out.push_back(uint8_t(r.type.size()));
        const size_t n = r.payload.size();
        if (shortRecord) {
            out.push_back(uint8_t(n));
        } else {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(uint8_t(n >> shift));
        }
        // The ID length byte is present only together with the IL flag; writing one without the
        // other would shift the fields that follow.
        if (!r.id.empty())
            out.push_back(uint8_t(r.id.size()));
        out.insert(out.end(), r.type.begin(), r.type.end());
        out.insert(out.end(), r.id.begin(), r.id.end());
        out.insert(out.end(), r.payload.begin(), r.payload.end());
    }
    Result<Bytes> result;
    result.value = std::move(out);
    return result;
}

}  // namespace ndef
