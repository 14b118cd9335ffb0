#include "hex_text.h"

namespace qxtool {

namespace {
constexpr std::uint8_t kSeparator = 32;
constexpr std::uint8_t kInvalid = 255;

bool IsDigitValue(std::uint8_t v) {
    return v < 16;
}
}  // namespace

std::uint8_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c == ' ' || c == ',')
        return kSeparator;
    return kInvalid;
}

int HexTextToBytes(const char *text, std::uint8_t *out, std::size_t capacity) {
    if (text == nullptr || *text == '\0')
        return -1;
    const char *p = text;
    int count = 0;
    for (;;) {
        if (*p == '\0' || *p == ':')
            return count;
        const std::uint8_t hi = HexDigitValue(p[0]);
        if (!IsDigitValue(hi))
            return -1;
        if (p[1] == ':')
            return count;                             // a lone digit before the comment is dropped
        const std::uint8_t lo = HexDigitValue(p[1]);  // the terminator reads as invalid
        if (!IsDigitValue(lo))
            return -1;
        if (out == nullptr || static_cast<std::size_t>(count) >= capacity)
            return -1;
        out[count++] = static_cast<std::uint8_t>(hi * 16 + lo);
        p += 2;
        if (*p != '\0')
            ++p;  // whatever follows the pair is its separator
        while (*p == ' ')
            ++p;
    }
}

int IsHexText(const char *text) {
    if (text == nullptr || *text == '\0')
        return kInvalid;
    for (const char *p = text; *p != '\0' && *p != ':'; ++p) {
        if (HexDigitValue(*p) == kInvalid)
            return kInvalid;
    }
    return 0;
}

std::vector<std::uint8_t> PackedHexToBytes(const char *text) {
    std::vector<std::uint8_t> bytes;
    if (text == nullptr)
        return bytes;
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    bytes.reserve(length / 2);
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        const std::uint8_t hi = HexDigitValue(text[i]);
        const std::uint8_t lo = HexDigitValue(text[i + 1]);
        std::uint8_t value = previous;
        if (IsDigitValue(hi))
            value = IsDigitValue(lo) ? static_cast<std::uint8_t>(hi * 16 + lo) : hi;
        bytes.push_back(value);
        previous = value;
    }
    return bytes;
}

std::vector<std::uint8_t> HexDigitsToNibbles(const char *text) {
    std::vector<std::uint8_t> nibbles;
    if (text == nullptr)
        return nibbles;
    for (const char *p = text; *p != '\0'; ++p) {
        const std::uint8_t v = HexDigitValue(*p);
        nibbles.push_back(IsDigitValue(v) ? v : 0);
    }
    return nibbles;
}

char HexKeyFilter(char c) {
    if (c == '\r' || c == '\b')
        return c;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
        return c;
    if (c >= 'a' && c <= 'f')
        return static_cast<char>(c - 'a' + 'A');
    return 0;
}

char DecimalKeyFilter(char c) {
    if (c == '\r' || c == '\b')
        return c;
    if (c >= '0' && c <= '9')
        return c;
    return 0;
}

}  // namespace qxtool
