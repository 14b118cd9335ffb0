// The "Evaluation" page: reader services every model offers - serial
// number, firmware and library versions, the two LEDs, the buzzer, reset,
// the key pad and the RF field. Each button makes one library call with the
// current device address and writes one log line.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qxtool {

class Workbench;

class EvaluationPage : public QWidget {
    Q_OBJECT
public:
    explicit EvaluationPage(Workbench &bench, QWidget *parent = nullptr);

    // LED bits: bit 0 LED1, bit 1 LED2.
    int LedBits() const;
    // 0 "OFF" (also with no button selected), 1 "ON", 4 "Pattern".
    int BuzzerMode() const;

public slots:
    // Also run for the model pages' own "Get Serial Number" and "Reset" buttons (the workbench's
    // serialNumberRequested and readerResetRequested).
    void BuGetSerialClick();
    void BuResetClick();

    void BuSetSerialClick();
    void BuGetFVersionClick();
    void BuGetAPIVersionClick();
    void ChLEDClick();
    void BuBeginClick();
    void BuActiveBuzzerClick();
    void BuGetKeyClick();
    void BuActiveC_ExtClick();

private:
    QGroupBox *CreateSerialGroup();
    QGroupBox *CreateVersionGroup();
    QGroupBox *CreateLedGroup();
    QGroupBox *CreateBuzzerGroup();
    QGroupBox *CreateReaderGroup();
    int Address() const;

    Workbench &bench_;
    QLineEdit *serialEdit_, *firmwareVersionEdit_, *apiVersionEdit_, *keyPadEdit_;
    QCheckBox *led1Check_, *led2Check_;
    QSpinBox *ledOnTimeSpin_, *ledCyclesSpin_;
    QRadioButton *buzzerOffRadio_, *buzzerOnRadio_, *buzzerPatternRadio_;
    QSpinBox *firstOnSpin_, *firstOffSpin_, *secondOnSpin_, *secondOffSpin_, *buzzerCyclesSpin_;
    QSpinBox *fieldDelaySpin_;
    QPushButton *setSerialButton_;
};

}  // namespace qxtool
