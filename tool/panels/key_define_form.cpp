#include "key_define_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qxtool {

namespace {
const QString kTransportKey = QStringLiteral("FF FF FF FF FF FF");
const QString kMadKeyA = QStringLiteral("A0 A1 A2 A3 A4 A5");
const QString kMadKeyB = QStringLiteral("B0 B1 B2 B3 B4 B5");
}  // namespace

TKeyDefineForm::TKeyDefineForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KeyDefineForm"));
    setWindowTitle(QStringLiteral("Key Editing"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreateKeySetGroup());
    layout->addWidget(CreateKeysGroup());
    layout->addWidget(buttons);
}

QWidget *TKeyDefineForm::CreateKeySetGroup() {
    auto *group = new QGroupBox(QStringLiteral("Select Key Set"));
    group->setObjectName(QStringLiteral("RgKeySet"));
    mifareKeys_ = new QRadioButton(QStringLiteral("Key Set [A0..A5]"));
    mifareKeys_->setObjectName(QStringLiteral("RiKeySetA0"));
    transportKeys_ = new QRadioButton(QStringLiteral("Key Set [FF..FF]"));
    transportKeys_->setObjectName(QStringLiteral("RiKeySetFF"));
    transportKeys_->setChecked(true);
    connect(mifareKeys_, &QRadioButton::toggled, this, &TKeyDefineForm::SelectKeySet);
    auto *row = new QHBoxLayout(group);
    row->addWidget(mifareKeys_);
    row->addWidget(transportKeys_);
    return group;
}

QWidget *TKeyDefineForm::CreateKeysGroup() {
    auto *group = new QGroupBox(QStringLiteral("Sector keys"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Key A")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Key B")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Key A")), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Key B")), 0, 5);
    for (int i = 0; i < 2 * kSectors; ++i) {
        auto *edit = new QLineEdit(kTransportKey);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        if (i + 1 != 14)
            edit->setMaxLength(17);
        edits_[size_t(i)] = edit;
        const int sector = i / 2;
        const int column = (sector / 8) * 3;
        const int row = 1 + sector % 8;
        if (i % 2 == 0) {
            auto *label = new QLabel(QStringLiteral("Sector %1").arg(sector));
            label->setBuddy(edit);
            grid->addWidget(label, row, column);
        }
        grid->addWidget(edit, row, column + 1 + i % 2);
    }
    return group;
}

void TKeyDefineForm::SelectKeySet() {
    const bool mad = mifareKeys_->isChecked();
    for (int i = 0; i < 2 * kSectors; ++i)
        edits_[size_t(i)]->setText(mad ? (i % 2 == 0 ? kMadKeyA : kMadKeyB) : kTransportKey);
}

QString TKeyDefineForm::KeyA(int sector) const {
    return edits_.at(2 * size_t(sector))->text();
}

QString TKeyDefineForm::KeyB(int sector) const {
    return edits_.at(2 * size_t(sector) + 1)->text();
}

}  // namespace qxtool
