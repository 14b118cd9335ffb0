/*
 * Supplies input controls that refuse bad characters while the user types, plus baud-rate codes
 * and a direct read of start settings from the ini file. The edits come from NamedEdit and get a
 * validator as their child, so each validator is deleted with its edit.
 */
#include "config_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QValidator>

#include "hex_text.h"
#include "ini_file.h"
#include "program_folder.h"

namespace qxtool {

QByteArray PrefixedName(const QString &prefix, const char *what) {
    return (prefix + QLatin1String(what)).toLatin1();
}

QLineEdit *DigitsEdit(const char *name, const QString &text) {
    auto *e = NamedEdit(name, text, 3);
    // The pattern also accepts an empty text, so callers must cope with an edit without digits.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QStringList BaudRateItems() {
    return {"115200", "57600", "38400", "19200", "9600"};
}

int BaudRateCode(int rate) {
    switch (rate) {
        case 9600:
            return 1;
        case 19200:
            return 2;
        case 38400:
            return 3;
        case 57600:
            return 4;
        case 115200:
            return 5;
        default:
            return 0;
    }
}

QString StartSetting(const char *section, const char *key, const char *fallback) {
    // The file is loaded anew on each call, which costs a read but needs no shared settings
    // object.
    IniFile ini(ProgramFile(QStringLiteral("QXReader.ini")).toStdString());
    ini.Load();
    return QString::fromStdString(ini.ReadString(section, key, fallback));
}

namespace {
class HexDigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        for (QChar &c : input) {
            // Characters from 128 up are refused before the cast to char could change them.
            const char kept = c.unicode() < 128 ? HexKeyFilter(static_cast<char>(c.unicode())) : 0;
            // HexKeyFilter can hand back Enter and Backspace, which are key presses and not
            // digits, so they are refused here.
            if (kept == 0 || kept == '\r' || kept == '\b')
                return Invalid;
            c = QChar::fromLatin1(kept);
        }
        return Acceptable;
    }
};
}  // namespace

QLineEdit *HexDigitsEdit(const char *name, const QString &text, int maxLength) {
    auto *e = NamedEdit(name, text, maxLength);
    e->setValidator(new HexDigitsValidator(e));
    return e;
}

}  // namespace qxtool
