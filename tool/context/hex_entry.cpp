#include "hex_entry.h"

#include <QLineEdit>
#include <algorithm>

#include "hex_key_filter.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

QLineEdit *NewHexEdit(const char *name, int maxLength, const QString &text) {
    QLineEdit *edit = NamedEdit(name, text, maxLength);
    KeyFilter::Install(edit, KeyFilter::Kind::Hex);
    return edit;
}

std::optional<QByteArray> HexBytes(Workbench &bench, const QString &text, const QString &what, int minBytes,
                                   int maxBytes) {
    QString digits = text;
    digits.remove(u' ');
    QString problem;
    const int bytes = int(digits.size() / 2);
    if (digits.isEmpty())
        problem = QStringLiteral(" is empty");
    else if (!std::all_of(digits.cbegin(), digits.cend(), IsHexDigit))
        problem = QStringLiteral(" holds characters that are not hex digits");
    else if (digits.size() % 2 != 0)
        problem = QStringLiteral(" needs whole bytes (an even number of hex digits)");
    else if (bytes < minBytes || bytes > maxBytes)
        problem = minBytes == maxBytes
                      ? QStringLiteral(" must be %1 bytes (%2 hex digits)").arg(minBytes).arg(2 * minBytes)
                      : QStringLiteral(" must be %1 to %2 bytes").arg(minBytes).arg(maxBytes);
    if (!problem.isEmpty()) {
        bench.LogStatus(QStringLiteral("Error: ") + what + problem);
        return std::nullopt;
    }
    return QByteArray::fromHex(digits.toLatin1());
}

std::optional<QByteArray> HexBytes(Workbench &bench, const QLineEdit *edit, const QString &what, int minBytes,
                                   int maxBytes) {
    return HexBytes(bench, edit->text(), what, minBytes, maxBytes);
}

}  // namespace qxtool
