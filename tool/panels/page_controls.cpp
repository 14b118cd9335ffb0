#include "page_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qxtool {

namespace {

template <typename W>
W *Named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

QGroupBox *NewGroup(const char *name, const char *title) {
    return Named(new QGroupBox(QString::fromLatin1(title)), name);
}

QPushButton *NewButton(const char *name, const char *text) {
    return Named(new QPushButton(QString::fromLatin1(text)), name);
}

QCheckBox *NewCheck(const char *name, const char *text) {
    return Named(new QCheckBox(QString::fromLatin1(text)), name);
}

QRadioButton *NewRadio(const char *name, const char *text) {
    return Named(new QRadioButton(QString::fromLatin1(text)), name);
}

QSpinBox *NewSpin(const char *name, int min, int max, int value) {
    auto *spin = Named(new QSpinBox, name);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

QLabel *Buddy(const char *text, QWidget *buddy) {
    auto *label = new QLabel(QString::fromLatin1(text));
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString::fromLatin1(text));
    return label;
}

}  // namespace qxtool
