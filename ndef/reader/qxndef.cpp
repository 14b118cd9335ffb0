/*
 * Turns the C entry points into calls on a tag mapping and reports the outcome through the
 * caller's buffers. Each entry point hands OnTag a lambda; OnTag finds the tag anew on every call,
 * names it, runs the lambda and writes its text or its error. The numbers returned are ndef::Code
 * values cast to int32_t, so that enum and the QXNDEF_ codes must keep the same numbering.
 */
#include "qxndef.h"

#include <cstring>
#include <string>

#include "tag.h"

namespace {

constexpr size_t kTagTypeSize = 32, kTextSize = 4096;

void Put(char *out, size_t size, const std::string &text) {
    if (out == nullptr)
        return;
    // One byte is kept for the terminator: a text of 5000 bytes in the 4096-byte buffer is cut to
    // 4095.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Finds the tag and runs work on its mapping; the tag type and the text go to the caller's buffers.
template <class Work>
int32_t OnTag(int32_t addr, char *tagType, char *text, Work work) {
    Put(tagType, kTagTypeSize, "");
    Put(text, kTextSize, "");
    try {
        auto tag = ndef::FindTag(addr);
        if (!tag) {
            Put(text, kTextSize, tag.error);
            return int32_t(tag.code);
        }
        Put(tagType, kTagTypeSize, tag.value.mapping->Name());
        std::string said;
        const ndef::Status s = work(*tag.value.mapping, &said);
        Put(text, kTextSize, s ? said : s.error);
        return int32_t(s.code);
    } catch (...) {  // nothing crosses the C boundary
        Put(text, kTextSize, "out of memory");
        return QXNDEF_CARD;
    }
}

}  // namespace

extern "C" int32_t QXNDEF_Read(int32_t addr, uint8_t *message, int32_t capacity, int32_t *length, char *tagType,
                               char *text) {
    if (message == nullptr || length == nullptr || capacity < 0)
        return QXNDEF_INVALID;
    *length = 0;
    return OnTag(addr, tagType, text, [&](ndef::TagMapping &tag, std::string *) {
        auto read = tag.Read();
        if (!read)
            return ndef::StatusOf(read);
        *length = int32_t(read.value.size());
        // The length is set by now, so the caller can retry with enough room: a 300-byte message
        // and a capacity of 256 give length 300 and code 10.
        if (read.value.size() > size_t(capacity))
            return ndef::Status::Fail(ndef::Code(QXNDEF_SMALL_BUFFER), "the message is longer than the buffer");
        std::memcpy(message, read.value.data(), read.value.size());
        return ndef::Status{};
    });
}

extern "C" int32_t QXNDEF_Write(int32_t addr, const uint8_t *message, int32_t length, char *tagType, char *text) {
    if ((message == nullptr && length > 0) || length < 0)
        return QXNDEF_INVALID;
    const ndef::Bytes bytes(message, message + length);
    return OnTag(addr, tagType, text, [&](ndef::TagMapping &tag, std::string *) { return tag.Write(bytes); });
}

extern "C" int32_t QXNDEF_Format(int32_t addr, int32_t writeTrailers, char *tagType, char *text) {
    return OnTag(addr, tagType, text, [&](ndef::TagMapping &tag, std::string *said) {
        std::vector<std::string> notes;
        ndef::Status s = tag.Format(ndef::FormatOptions{writeTrailers != 0}, &notes);
        // OnTag shows these notes only when the format succeeds; on failure the error takes their
        // place.
        for (const auto &note : notes)
            *said += note + "\n";
        return s;
    });
}
