#include "desfire_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "hex_text.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

// The key-press handler of the filtered edits. Keys without text (cursor
// movement, shortcuts such as paste) pass untouched; pasted text is checked
// when an action reads it.
class KeyFilterObject : public QObject {
public:
    KeyFilterObject(KeyFilter filter, QObject *parent) : QObject(parent), filter_(filter) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (edit && edit->window())
                edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            return true;
        }
        const QString text = key->text();
        if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const char c = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : '\0';
        const char passed = filter_ == KeyFilter::Hex ? HexKeyFilter(c) : DecimalKeyFilter(c);
        if (passed == 0)
            return true;
        if (passed != c && edit) {
            edit->insert(QString(QChar(passed)));
            return true;
        }
        return false;
    }

private:
    KeyFilter filter_;
};

bool ParseNumber(const QString &text, int base, qint64 *value) {
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const bool digit = base == 16 ? ch.isDigit() || QStringLiteral("abcdefABCDEF").contains(ch) : ch.isDigit();
        const bool sign = base == 10 && ch == '-' && i == 0 && text.size() > 1;
        if (!digit && !sign)
            return false;
    }
    bool ok = false;
    *value = text.toLongLong(&ok, base);
    return ok;
}

}  // namespace

QLineEdit *FilteredEdit(const char *name, KeyFilter filter, int maxLength, const QString &text) {
    auto *e = new QLineEdit(text);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->installEventFilter(new KeyFilterObject(filter, e));
    return e;
}

QLineEdit *DecimalEdit(const char *name, const char *text, int maxLength) {
    return FilteredEdit(name, KeyFilter::Decimal, maxLength, QString::fromLatin1(text));
}

QSpinBox *Spin(const char *name, int min, int max, int value) {
    auto *s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QSpinBox *CidSpin(const char *name) {
    return Spin(name, 0, 14, 1);
}

QPushButton *Button(const char *name, const char *caption) {
    auto *b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *Caption(const QString &text, QWidget *buddy) {
    auto *l = new QLabel(QString(text).replace(QChar('&'), QStringLiteral("&&")));  // "Read & Write Key"
    l->setBuddy(buddy);
    return l;
}

int CommCode(int index) {
    return index == 2 ? 3 : index;
}

int CommIndex(int code) {
    switch (code) {
        case 0:
        case 2:
            return 0;
        case 1:
            return 1;
        case 3:
            return 2;
        default:
            return -1;
    }
}

RadioGroup::RadioGroup(const char *name, const QString &title, const QStringList &items, int checked, int columns)
    : QGroupBox(title), buttons_(new QButtonGroup(this)) {
    setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i]);
        r->setObjectName(QString::fromLatin1(name) + QString::number(i));
        buttons_->addButton(r, i);
        grid->addWidget(r, i / columns, i % columns);
    }
    SetIndex(checked);
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit indexChanged(id);
    });
}

int RadioGroup::Index() const {
    return buttons_->checkedId();
}

void RadioGroup::SetIndex(int index) {
    if (QAbstractButton *b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    buttons_->setExclusive(false);
    for (QAbstractButton *b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
}

QString RadioGroup::ItemText(int index) const {
    QAbstractButton *b = buttons_->button(index);
    return b ? b->text() : QString();
}

qint64 InputReader::Decimal(const QLineEdit *edit, qint64 min, qint64 max) {
    return Number(edit, 10, min, max);
}

qint64 InputReader::Hex(const QLineEdit *edit, qint64 min, qint64 max) {
    return Number(edit, 16, min, max);
}

qint64 InputReader::Number(const QLineEdit *edit, int base, qint64 min, qint64 max) {
    if (!ok_)
        return 0;
    const QString text = edit->text();
    qint64 value = 0;
    if (!ParseNumber(text, base, &value)) {
        Fail(QStringLiteral("'%1' is not a valid %2 value").arg(text, base == 16 ? "hex" : "integer"));
        return 0;
    }
    if (value < min || value > max) {
        Fail(QStringLiteral("%1 is not in the range %2 to %3").arg(text).arg(min).arg(max));
        return 0;
    }
    return value;
}

QByteArray InputReader::HexPairs(const QLineEdit *edit) {
    return HexPairs(edit->text());
}

QByteArray InputReader::HexPairs(const QString &hex) {
    if (!ok_)
        return {};
    const QByteArray text = hex.toLatin1();
    for (const char c : text) {
        if (HexDigitValue(c) > 15) {
            Fail(QStringLiteral("'%1' is not a valid hex text").arg(hex));
            return {};
        }
    }
    const std::vector<std::uint8_t> bytes = PackedHexToBytes(text.constData());
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void InputReader::Fail(const QString &message) {
    ok_ = false;
    bench_.LogStatus(message);
}

QString HexText(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString HexText(const quint8 *bytes, int count) {
    return HexText(QByteArray(reinterpret_cast<const char *>(bytes), count));
}

QString AidHex(quint32 aid) {
    return QStringLiteral("%1").arg(aid & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

void PairAidEdits(QLineEdit *hex, QLineEdit *decimal) {
    QObject::connect(hex, &QLineEdit::textChanged, decimal, [decimal](const QString &text) {
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok, 16);
        const QSignalBlocker block(decimal);
        if (text.isEmpty())
            decimal->setText(QStringLiteral("0"));
        else if (ok)
            decimal->setText(QString::number(value));
    });
    QObject::connect(decimal, &QLineEdit::textChanged, hex, [hex](const QString &text) {
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok, 10);
        const QSignalBlocker block(hex);
        if (text.isEmpty())
            hex->setText(QStringLiteral("000000"));
        else if (ok && value <= 0xFFFFFF)  // a larger number has no six-digit form: the hex edit stays
            hex->setText(QStringLiteral("%1").arg(value, 6, 16, QChar('0')).toUpper());
    });
}

void Report(Workbench &bench, const QString &status, const QStringList &details, bool withBlank) {
    if (withBlank)
        bench.Log().AppendLine(QStringLiteral(" "));
    bench.LogStatus(status);
    for (const QString &line : details)
        bench.Log().AppendLine(line);
}

}  // namespace qxtool::desfire
