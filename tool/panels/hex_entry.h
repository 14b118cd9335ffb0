// Hex edits of the card pages: the key filter that keeps them to hex digits (a-f turned upper
// case, blanks only where the text is separated pairs) and the checked conversion of their text to
// bytes, which names what is wrong in a status line instead of sending anything.
#pragma once

#include <QByteArray>
#include <QString>
#include <QValidator>
#include <optional>

class QLineEdit;

namespace qxtool {

class Workbench;

class HexValidator : public QValidator {
    Q_OBJECT
public:
    explicit HexValidator(bool separated, QObject *parent = nullptr) : QValidator(parent), separated_(separated) {}
    // Upper-cases a-f; any other character than a hex digit (or a blank in separated text) refuses
    // the whole change, so a paste of foreign text leaves the edit as it was.
    State validate(QString &input, int &pos) const override;

private:
    bool separated_;
};

// A named edit with the hex filter, at most maxLength characters.
QLineEdit *NewHexEdit(const char *name, int maxLength, const QString &text, bool separated = false);

// The bytes of a hex text (blanks between pairs ignored), between minBytes and maxBytes long.
// Otherwise nothing, and a status line says what is wrong with `what`.
std::optional<QByteArray> HexBytes(Workbench &bench, const QString &text, const QString &what, int minBytes,
                                   int maxBytes);
std::optional<QByteArray> HexBytes(Workbench &bench, const QLineEdit *edit, const QString &what, int minBytes,
                                   int maxBytes);

// Bytes as upper-case hex pairs, joined by `separator`.
QString HexPairs(const QByteArray &bytes, const QString &separator = QString());
inline QString HexPairs(const unsigned char *bytes, int count, const QString &separator = QString()) {
    return HexPairs(QByteArray(reinterpret_cast<const char *>(bytes), count), separator);
}

}  // namespace qxtool
