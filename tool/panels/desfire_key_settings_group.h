// The key-settings byte of a DESFire application as a group of one spin edit
// (bits 7-4: the key that grants ChangeKey) and four check boxes (bits 3-0).
#pragma once

#include <QGroupBox>

class QCheckBox;
class QSpinBox;

namespace qxtool::desfire {

class KeySettingsGroup : public QGroupBox {
    Q_OBJECT
public:
    // prefix names the controls: prefix + "AccessRights", "SettingsChangeable",
    // "CreateDelete", "DirectoryList", "MasterChangeable".
    KeySettingsGroup(const char *name, const QString &title, const QString &spinCaption, const QString &prefix);

    quint8 Byte() const;
    void SetByte(quint8 settings);
    QSpinBox *AccessRights() const { return access_; }

private:
    QSpinBox *access_;
    QCheckBox *boxes_[4];  // bits 3, 2, 1, 0
};

}  // namespace qxtool::desfire
