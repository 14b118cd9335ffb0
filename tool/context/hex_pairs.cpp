#include "hex_pairs.h"

#include <QStringList>

namespace qxtool {

namespace {

int DigitValue(QChar c) {
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<uint8_t> HexByte(const QString &text) {
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        const int d = DigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}

std::optional<QByteArray> HexPairsToBytes(const QString &text) {
    QByteArray out;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const auto b = HexByte(text.mid(i, 2));
        if (!b)
            return std::nullopt;
        out.append(static_cast<char>(*b));
    }
    return out;
}

QString TwoHexDigits(unsigned value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString HexPairs(const QByteArray &bytes, const QString &separator) {
    QStringList pairs;
    for (char b : bytes)
        pairs << TwoHexDigits(uint8_t(b));
    return pairs.join(separator);
}

QString HexPairsEach(const unsigned char *bytes, int count, QChar after) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += TwoHexDigits(bytes[i]) + after;
    return out;
}

std::optional<uint16_t> HexWordHighFirst(const QString &text) {
    if (text.size() != 2 && text.size() != 4)
        return std::nullopt;  // one or three digits: which byte a digit belongs to is a guess
    const auto high = HexByte(text.left(2));
    const auto low = text.size() == 4 ? HexByte(text.mid(2, 2)) : std::optional<uint8_t>(0);
    if (!high || !low || text.left(2).size() != 2)
        return std::nullopt;
    return static_cast<uint16_t>(*high << 8 | *low);
}

}  // namespace qxtool
