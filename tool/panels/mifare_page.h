// The "Mifare 1K" page: a MIFARE Classic 1K or 4K card walked through request,
// anticollision, select, key loading, authentication, block read and write,
// value-block operations and halt; the reader's high-level commands and its
// key memory; the sector trailer's keys and access bits; and AUTO READ, which
// reads the selected sector once a second.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "card_routines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace qxtool {

class BackgroundCall;
class SteppedTask;
class Workbench;

class MifarePage : public QWidget {
    Q_OBJECT
public:
    explicit MifarePage(Workbench &bench, QWidget *parent = nullptr);

    // Absolute number of the selected block: sector start block + block, modulo 256.
    quint8 AbsoluteBlock() const;
    bool AutoReading() const;

public slots:
    void CbSectorIDChange();
    void SpeBlockIDChange();

    void RequestIdleClick();
    void RequestAllClick();
    void AntiCollClick();
    void SelectClick();
    void LoadKeyClick();
    void AuthenticationClick();
    void ReadClick();
    void WriteClick();
    void InitClick();
    void ReadValueClick();
    void IncClick();
    void DecClick();
    void TransferClick();
    void RestoreClick();
    void HaltClick();
    // The whole selected sector into the four rows.
    void ReadSectorClick();

    void HLLoadKeyFromEEClick();
    void HLStoreKeyToEEClick();
    void HLWriteClick();
    void HLReadClick();
    void HLInitialClick();
    void HLIncrementClick();
    void HLDecrementClick();

    void AutoReadClick();  // "AUTO READ" / "STOP READ" (Button10)
    void ModifyKeyClick();
    void ModifyAccessBitClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CreateSelectionGroup();
    QWidget *CreateKeyGroup();
    QWidget *CreateCardGroup();
    QWidget *CreateValueGroup();
    QWidget *CreateHighLevelGroup();
    QWidget *CreateTrailerGroup();

    int Address() const;
    int RowOf(int block) const { return block % 4; }
    void SerialEditChanged(const QString &text);
    void ShowSector(const QByteArray &blocks);
    // The high-level serial: the edit's four pairs in reverse order; nullopt
    // (and a status line) when the edit does not hold 8 hex digits.
    std::optional<std::array<uint8_t, 4>> HighLevelSerial();
    void ShowHighLevelSerial(const std::array<uint8_t, 4> &serial);
    quint8 HighLevelMode() const;
    // The high-level value commands: call with mode, "-->Sector#" and the serial; on success the
    // serial edit takes the returned serial and success + serial + successEnd is logged.
    void HighLevelValue(const std::function<int(uint8_t mode, uint8_t sector, uint8_t *serial)> &call,
                        const QString &success, const QString &successEnd, const QString &prefix);
    void WriteTrailer(const QString &text);
    void AutoReadCycle();
    bool StoreKeyStep(int index);
    void StoreKeysDone(bool completed);

    Workbench &bench_;
    CardRoutines card_;

    QComboBox *cbSectorID_ = nullptr;
    QSpinBox *speBlockID_ = nullptr;
    std::array<QLineEdit *, 4> rows_{};
    std::array<QLabel *, 4> labels_{};
    QComboBox *cbKeyValue_ = nullptr;
    QRadioButton *riKeyA_ = nullptr;
    QRadioButton *riKeyB_ = nullptr;
    QLineEdit *etMifareSN_ = nullptr;
    QSpinBox *cSpValue_ = nullptr;
    QComboBox *cbEPROMKey_ = nullptr;
    QCheckBox *cbAll_ = nullptr;
    QCheckBox *cbSNR_ = nullptr;
    QCheckBox *cbKeyB_ = nullptr;
    QPushButton *storeKeyButton_ = nullptr;
    QProgressBar *storeProgress_ = nullptr;
    QPushButton *autoRead_ = nullptr;
    QTimer *autoTimer_ = nullptr;
    BackgroundCall *autoCycle_ = nullptr;
    SteppedTask *storeTask_ = nullptr;

    bool keyListRead_ = false;
    std::array<std::array<uint8_t, 6>, 32> storeKeys_{};
    std::array<int, 2> storeResult_{};  // key A and key B of the sector being stored
    QStringList storeFailed_;
};

}  // namespace qxtool
