#include "utf.h"

#include <vector>

namespace ndef {

namespace {

// The code points of UTF-8 text, or nullopt when it is malformed.
std::optional<std::vector<char32_t>> CodePoints(const std::string &text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (extra > 0 && i + size_t(extra) >= text.size())
            return std::nullopt;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto c = uint8_t(text[i + size_t(k)]);
            if ((c & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (c & 0x3F);
        }
        static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsUtf8(const std::string &text) {
    return CodePoints(text).has_value();
}

std::optional<std::string> Utf16ToUtf8(const uint8_t *data, size_t size) {
    if (size % 2 != 0)
        return std::nullopt;
    bool little = false;
    size_t i = 0;
    if (size >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
        little = data[0] == 0xFF;
        i = 2;
    }
    auto unit = [&](size_t at) {
        return char32_t(little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1]);
    };
    std::string out;
    for (; i < size; i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= size)
                return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::optional<Bytes> Utf8ToUtf16(const std::string &text) {
    auto points = CodePoints(text);
    if (!points)
        return std::nullopt;
    Bytes out;
    auto put = [&](char32_t u) { out.push_back(uint8_t(u >> 8)), out.push_back(uint8_t(u)); };
    for (char32_t cp : *points) {
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

}  // namespace ndef
