#include "desfire_key_settings_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "desfire_form.h"

namespace qxtool::desfire {

KeySettingsGroup::KeySettingsGroup(const char *name, const QString &title, const QString &spinCaption,
                                   const QString &prefix)
    : QGroupBox(title) {
    setObjectName(QString::fromLatin1(name));
    access_ = NamedSpin((prefix + "AccessRights").toLatin1().constData(), 0, 15, 0);
    static const char *const kBoxes[4][2] = {{"SettingsChangeable", "Master Key Settings Changeable"},
                                             {"CreateDelete", "Master Key Required For Create/Delete"},
                                             {"DirectoryList", "Master Key Required For Directory List "},
                                             {"MasterChangeable", "Master Key Changeable"}};
    auto *grid = new QGridLayout(this);
    grid->addWidget(Caption(spinCaption, access_), 0, 0);
    grid->addWidget(access_, 0, 1);
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = new QCheckBox(QString::fromLatin1(kBoxes[i][1]));
        boxes_[i]->setObjectName(prefix + QString::fromLatin1(kBoxes[i][0]));
        boxes_[i]->setChecked(true);
        grid->addWidget(boxes_[i], i + 1, 0, 1, 2);
    }
}

quint8 KeySettingsGroup::Byte() const {
    int value = access_->value() << 4;
    for (int i = 0; i < 4; ++i) {
        if (boxes_[i]->isChecked())
            value += 8 >> i;
    }
    return static_cast<quint8>(value);
}

void KeySettingsGroup::SetByte(quint8 settings) {
    access_->setValue(settings >> 4);
    for (int i = 0; i < 4; ++i)
        boxes_[i]->setChecked((settings & (8 >> i)) != 0);
}

}  // namespace qxtool::desfire
