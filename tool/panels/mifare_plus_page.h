// The MIFARE Plus page (Tab_MifarePlus, caption "MifarePlus"): activation (request, select on all
// cascade levels, RATS, DESELECT, halt), personalisation in security level 0, the level 1 and 2
// AES authentications and the level switches, the level-3 authentication with block read, write
// and value operations (sub-page "Security Level 3 ", which the NFC page's "Operate card" opens),
// and the "Auto-Read(Wiegand)" sub-page: the reader's output settings with the card-type radio
// group, the MIFARE Plus auto-read setting, and the page's auto-read loop.
//
// While its loop runs the page holds the page lock. Other pages rely on AutoReadControls()
// (sent by the DESFire page's "Set Wiegand") and on the objectNames "Security Level 3 " (the
// sub-page), "gbMPAutoReadWiegand" (the group), "rgMPCardType" (the card-type radio group, its
// buttons "rbMPCardMifare", "rbMPCardMifarePlus", "rbMPCardDESFire") and "lbedtMPData".
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "wiegand_mode.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qxtool {

class CardRoutines;
class Workbench;

class MifarePlusPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool running READ Running NOTIFY runningChanged)
public:
    explicit MifarePlusPage(Workbench &bench, QWidget *parent = nullptr);
    ~MifarePlusPage() override;

    bool Running() const { return running_; }
    // The controls of the "Auto-Read(Wiegand)" group, card-type radio group included.
    WiegandControls AutoReadControls() const;

public slots:
    void BtnHLRequestClick();
    void BtnRatsClick();
    void BtnDeselectClick();
    void BtnWritePersoClick();
    void BtnCommitPersoClick();
    void BtnSL1AuthClick();
    void BtnSL2AuthClick();
    void BtnSwitchLevel2Click();
    void BtnSwitchLevel3Click();
    void BtnFirstAuthClick();
    void BtnFollowAuthClick();
    void BtnResetAuthClick();
    void BtnReadClick();
    void BtnWriteClick();
    void BtnValueClick();
    void BtnWiegandSetClick();
    void BtnWiegandGetClick();
    void BtnAutoReadSetClick();
    void BtnAutoReadGetClick();
    void BtnAutoRunClick();
    void BtnAutoStopClick();

signals:
    void runningChanged(bool running);

private:
    QWidget *CreateStrip();
    QWidget *CreateActivationPage();
    QWidget *CreateLevel0Page();
    QWidget *CreateLevel12Page();
    QWidget *CreateLevel3Page();
    QGroupBox *CreateAuthGroup();
    QGroupBox *CreateBlockGroup();
    QGroupBox *CreateValueGroup();
    QWidget *CreateAutoReadPage();
    QGroupBox *CreateWiegandGroup();
    QGroupBox *CreateCardTypeGroup();
    QGroupBox *CreateAutoReadSettingGroup();

    uint8_t Cid() const;
    uint8_t PlusType() const;
    // A 16-bit block number from a 4-digit hex edit (most significant digit first).
    std::optional<uint16_t> Bnr(const QLineEdit *edit, const QString &what);
    std::optional<QByteArray> AesKey(const QLineEdit *edit);
    void SwitchLevel(int level);
    void SetRunning(bool running);

    Workbench &bench_;
    CardRoutines *routines_;
    QTabWidget *subPages_;
    QSpinBox *cid_, *blockCount_, *value_;
    QComboBox *plusType_, *valueOp_;
    QLineEdit *uid_, *persoBnr_, *persoData_, *levelKey_, *sl2Bnr_, *mifareKey_, *sl2Key_;
    QLineEdit *authBnr_, *authKey_, *blockBnr_, *data_;
    QCheckBox *macCmd_, *plain_, *macResp_;
    QPlainTextEdit *blocks_;
    // "Auto-Read(Wiegand)".
    QComboBox *format_, *serialOutput_, *keyOutput_, *dataOutput_, *iso15693Block_;
    QCheckBox *csnReverse_, *readerEnable_, *uartOut_, *requestIdle_, *beepLed_, *keyBeep_, *external_;
    QCheckBox *setWiegand_;
    QSpinBox *wiegandBlock_;
    QLineEdit *wiegandKeyA_;
    QButtonGroup *cardType_;
    QPushButton *run_, *stop_;
    // MIFARE Plus auto-read setting.
    QComboBox *autoReadMode_;
    QSpinBox *autoReadBlock_;
    QLineEdit *autoReadKey_;
    bool running_ = false;
};

}  // namespace qxtool
