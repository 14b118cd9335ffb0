// Sub-page "2: Security" of the DESFire EV1 page: application selection,
// authentication, key settings, key versions and ChangeKey.
#pragma once

#include <QWidget>

class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

namespace desfire {

class KeySettingsGroup;
class RadioGroup;

class SecurityTab : public QWidget {
    Q_OBJECT
public:
    explicit SecurityTab(Workbench &bench, QWidget *parent = nullptr);

private slots:
    void SelectApplicationClick();
    void AuthenticateClick();
    void GetKeySettingsClick();
    void ChangeKeySettingsClick();
    void GetKeyVersionClick();
    void ChangeKeyClick();

private:
    QWidget *CreateSelectGroup();
    QWidget *CreateAuthenticateGroup();
    QWidget *CreateKeySettingsGroup();
    QWidget *CreateKeyVersionGroup();
    QWidget *CreateChangeKeyGroup();
    void ShowKeySettings(quint8 settings, int maxKeys, int crypto);

    Workbench &bench_;
    QSpinBox *cidSelect_, *cidAuth_, *authKeyNo_, *cidSettings_, *cidVersion_, *versionKeyNo_, *cidChange_,
        *changeKeyNo_;
    QLineEdit *aidHex_, *aidDec_, *authKey_, *maxKeys_, *keyVersion_, *changeVersion_, *newKey_, *oldKey_;
    RadioGroup *authCrypto_, *newKeyCrypto_, *changeCrypto_;
    KeySettingsGroup *settings_;
};

}  // namespace desfire
}  // namespace qxtool
