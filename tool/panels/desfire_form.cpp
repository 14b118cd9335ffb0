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

#include "hex_pairs.h"
#include "qxapi.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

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

QLineEdit *FilteredEdit(const char *name, KeyFilter::Kind filter, int maxLength, const QString &text) {
    QLineEdit *e = NamedEdit(name, text, maxLength);
    KeyFilter::Install(e, filter);
    return e;
}

QLineEdit *DecimalEdit(const char *name, const char *text, int maxLength) {
    return FilteredEdit(name, KeyFilter::Kind::Decimal, maxLength, QString::fromLatin1(text));
}

// Every command group has a CID of its own: the name says whose it is ("cs_EV_CIDCommit": "CID of
// Commit").
QSpinBox *CidSpin(const char *name) {
    QSpinBox *spin = NamedSpin(name, 0, 14, 1);
    QString owner = QString::fromLatin1(name);
    const qsizetype cid = owner.indexOf(QStringLiteral("CID"));
    owner = cid >= 0 ? owner.mid(cid + 3) : QString();
    if (!owner.isEmpty())
        spin->setAccessibleName(QStringLiteral("CID of ") + owner);
    return spin;
}

QLabel *Caption(const QString &text, QWidget *buddy) {
    return CaptionFor(QString(text).replace(QChar('&'), QStringLiteral("&&")), buddy);  // "Read & Write Key"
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
    const QString field = FieldName(edit) + QStringLiteral(": ");
    qint64 value = 0;
    if (!ParseNumber(text, base, &value)) {
        Fail(field + QStringLiteral("'%1' is not a valid %2 value").arg(text, base == 16 ? "hex" : "integer"));
        return 0;
    }
    if (value < min || value > max) {
        Fail(field + QStringLiteral("%1 is not in the range %2 to %3").arg(text).arg(min).arg(max));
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
    const std::optional<QByteArray> bytes = HexPairsToBytes(hex);
    if (!bytes)
        Fail(QStringLiteral("'%1' is not a valid hex text").arg(hex));
    return bytes.value_or(QByteArray());
}

void InputReader::Fail(const QString &message) {
    ok_ = false;
    bench_.LogStatus(message);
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
        else if (ok && value <= 0xFFFFFF)
            hex->setText(QStringLiteral("%1").arg(value, 6, 16, QChar('0')).toUpper());
        else  // no AID has that number: the hex edit empties, so the old AID is not sent for it
            hex->clear();
    });
}

void Report(Workbench &bench, const QString &status, const QStringList &details, bool withBlank) {
    if (withBlank)
        bench.Log().AppendLine(QStringLiteral(" "));
    bench.LogStatus(status);
    for (const QString &line : details)
        bench.Log().AppendLine(line);
}

bool ReportStopped(Workbench &bench, const QString &call, int code, const ReadBuffer &buffer) {
    if (code != QXAPI_ERR_CANCELLED)
        return false;
    Report(bench, call + " stopped: " + QString::number(buffer.Count()) + " bytes received");
    return true;
}

}  // namespace qxtool::desfire
