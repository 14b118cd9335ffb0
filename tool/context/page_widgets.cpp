#include "page_widgets.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace qxtool {

QPushButton *NamedButton(const char *name, const QString &text) {
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit *NamedEdit(const char *name, const QString &text, int maxLength) {
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setText(text);
    return e;
}

QLineEdit *NamedReadOnlyEdit(const char *name) {
    QLineEdit *e = NamedEdit(name);
    MarkReadOnly(e);
    return e;
}

void MarkReadOnly(QLineEdit *edit) {
    edit->setReadOnly(true);
    // An accessible interface made earlier is Qt's, which calls every line edit editable: it gives way,
    // and the next one asked for reports the read-only state.
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(edit))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

QSpinBox *NamedSpin(const char *name, int min, int max, int value) {
    auto *s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QCheckBox *NamedCheck(const char *name, const QString &text, bool checked) {
    auto *c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QRadioButton *NamedRadio(const char *name, const QString &text) {
    auto *r = new QRadioButton(text);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QComboBox *NamedCombo(const char *name, bool editable) {
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    return c;
}

QComboBox *NamedList(const char *name, const QStringList &items, int current) {
    QComboBox *c = NamedCombo(name, false);
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

QGroupBox *NamedGroup(const char *name, const QString &title) {
    auto *g = new QGroupBox(title);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

void AddSubPage(QTabWidget *tabs, QWidget *page, const char *name, const QString &caption) {
    page->setObjectName(QString::fromLatin1(name));
    const int index = tabs->addTab(page, caption);
    tabs->tabBar()->setTabData(index, page->objectName());
}

QLabel *NoteLabel(const QString &text) {
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

QLabel *CaptionFor(const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

QString FieldName(const QWidget *control) {
    QString name = control->accessibleName();
    if (name.isEmpty()) {
        for (const QLabel *label : control->window()->findChildren<QLabel *>()) {
            if (label->buddy() == control) {
                name = label->text().remove(QLatin1Char('&'));
                break;
            }
        }
    }
    name = name.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.isEmpty() ? control->objectName() : name;
}

void AddCaptionRow(QGridLayout *grid, int row, const QString &caption, QWidget *control) {
    grid->addWidget(CaptionFor(caption, control), row, 0);
    grid->addWidget(control, row, 1);
}

}  // namespace qxtool
