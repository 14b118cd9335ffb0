// What every decoder and tag mapping of the NDEF library returns: a value or a readable error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ndef {

using Bytes = std::vector<uint8_t>;

// Why an operation did not succeed; kOk when it did.
enum class Code {
    kOk = 0,
    kMalformed,     // the bytes are not what their format says
    kInvalid,       // a record or message that cannot be encoded as asked
    kNoNdef,        // the card has no NDEF area (it needs a format)
    kTooBig,        // the message does not fit the card's NDEF area
    kReadOnly,      // the NDEF area or the pages it needs are locked
    kNotBlank,      // format refused: the card holds other data
    kUnsupported,   // a card, version or layout this library does not drive
    kCard,          // the card or reader refused a command (the library's result is in the text)
    kNeedsConsent,  // the operation writes sector trailers and was not allowed to
};

template <class T>
struct Result {
    T value{};
    Code code = Code::kOk;
    std::string error;  // empty on success

    static Result Of(T v) {
        Result r;
        r.value = std::move(v);
        return r;
    }
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved from; the check misses it in a template
    static Result Fail(Code c, std::string text) {
        Result r;
        r.code = c;
        r.error = std::move(text);
        return r;
    }
    explicit operator bool() const { return code == Code::kOk; }
};

struct Status {
    Code code = Code::kOk;
    std::string error;
    static Status Fail(Code c, std::string text) { return Status{c, std::move(text)}; }
    explicit operator bool() const { return code == Code::kOk; }
};

// A failed Status as a failed Result of another type (and back).
template <class T>
Result<T> FailWith(const Status &s) {
    return Result<T>::Fail(s.code, s.error);
}
template <class T>
Status StatusOf(const Result<T> &r) {
    return Status{r.code, r.error};
}

}  // namespace ndef
