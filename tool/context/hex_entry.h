// Hex edits of the card pages and the connection bar: the hex key filter, and the
// checked conversion of their text to bytes, which names what is wrong in a status line instead of
// sending anything (text pasted past the filter, odd length, too short or too long).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "hex_pairs.h"

class QLineEdit;

namespace qxtool {

class Workbench;

// A named edit with the hex key filter, at most maxLength characters.
QLineEdit *NewHexEdit(const char *name, int maxLength, const QString &text);

// The bytes of a hex text (blanks between pairs ignored), between minBytes and maxBytes long.
// Otherwise nothing, and a status line says what is wrong with `what`.
std::optional<QByteArray> HexBytes(Workbench &bench, const QString &text, const QString &what, int minBytes,
                                   int maxBytes);
std::optional<QByteArray> HexBytes(Workbench &bench, const QLineEdit *edit, const QString &what, int minBytes,
                                   int maxBytes);

}  // namespace qxtool
