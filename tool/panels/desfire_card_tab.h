// Sub-page "3: Card Level " of the DESFire EV1 page: format, version, the
// application list and its creation and deletion, free memory, the card's
// configuration and its real UID.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

namespace desfire {

class KeySettingsGroup;
class RadioGroup;

class CardTab : public QWidget {
    Q_OBJECT
public:
    explicit CardTab(Workbench &bench, QWidget *parent = nullptr);

private slots:
    void FormatPiccClick();
    void GetVersionClick();
    void CreateApplicationClick();
    void DeleteApplicationClick();
    void GetApplicationIdsClick();
    void GetFreeMemClick();
    void SetConfigurationClick();
    void GetCardUidClick();
    void ConfigOptionChanged(int option);

private:
    QWidget *CreateCardGroup();
    QWidget *CreateApplicationGroup();
    QWidget *CreateListGroup();
    QWidget *CreateConfigurationGroup();
    // The data of SetConfiguration for the selected option, or false (logged) when it cannot be built.
    bool ConfigurationData(QByteArray *out);
    QSpinBox *Cid(const char *name);

    Workbench &bench_;
    QSpinBox *cidFormat_, *cidVersion_, *cidCreate_, *cidDelete_, *cidList_, *cidFree_, *cidConfig_, *cidUid_;
    QSpinBox *keyCount_;
    QLineEdit *version_, *aidCreate_, *aidCreateDec_, *aidDelete_, *aidDeleteDec_, *freeMem_, *defaultKey_,
        *defaultKeyVersion_, *userAts_, *cardUid_;
    QComboBox *aids_;
    KeySettingsGroup *settings_;
    RadioGroup *crypto_, *option_;
    QCheckBox *formatEnable_, *randomId_;
};

}  // namespace desfire
}  // namespace qxtool
