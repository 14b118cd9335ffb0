#include "ini_text.h"

#include "ini_file.h"

namespace qxtool {

namespace {

// 0x80-0x9F of Windows-1252; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString DecodeWindows1252(const std::string &bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The five unassigned bytes map to the C1 controls of the same value, as Windows does.
        const char16_t mapped = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : 0;
        text += QChar(mapped != 0 ? mapped : static_cast<char16_t>(b));
    }
    return text;
}

bool EncodeWindows1252(const QString &text, QByteArray *bytes) {
    bytes->clear();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes->append(static_cast<char>(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i) {
            if (kHighControls[i] == u || (kHighControls[i] == 0 && u == 0x80 + i))
                found = 0x80 + i;
        }
        if (found < 0)
            return false;
        bytes->append(static_cast<char>(found));
    }
    return true;
}

QString IniText(const IniFile &ini, const std::string &bytes) {
    return ini.IsUtf8() ? QString::fromStdString(bytes) : DecodeWindows1252(bytes);
}

bool IniBytes(const IniFile &ini, const QString &text, std::string *bytes) {
    if (ini.IsUtf8()) {
        *bytes = text.toStdString();
        return true;
    }
    QByteArray encoded;
    if (!EncodeWindows1252(text, &encoded))
        return false;
    *bytes = encoded.toStdString();
    return true;
}

}  // namespace qxtool
