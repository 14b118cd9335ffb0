#include "evaluation_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cstring>

#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

QSpinBox *Spin(const char *name, int max, int value, int step = 1) {
    QSpinBox *s = NamedSpin(name, 0, max, value);
    s->setSingleStep(step);
    return s;
}

// A caption with its buddy; objectName "Label" + the buddy's name, so that automation finds
// captions as well.
QLabel *Caption(const char *text, QWidget *buddy) {
    QLabel *l = CaptionFor(QString::fromLatin1(text), buddy);
    l->setObjectName(QStringLiteral("Label") + buddy->objectName());
    return l;
}

// An edit the page writes and the user only reads (and copies from).
QLineEdit *OutputEdit(const char *name, const char *accessibleName) {
    QLineEdit *e = NamedReadOnlyEdit(name);
    e->setAccessibleName(QString::fromLatin1(accessibleName));
    return e;
}

// A serial number for "Set Serial Number": exactly 8 characters the reader stores as
// they are, printable ASCII (a first byte of 0x80 or more reads back as
// "FFFFFFFF", and no other character has a byte of its own).
bool IsStorableSerial(const QString &text) {
    if (text.size() != 8)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

}  // namespace

EvaluationPage::EvaluationPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    connect(&bench_, &Workbench::serialNumberRequested, this, &EvaluationPage::BuGetSerialClick);
    connect(&bench_, &Workbench::readerResetRequested, this, &EvaluationPage::BuResetClick);
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateSerialGroup(), 0, 0);
    grid->addWidget(CreateVersionGroup(), 0, 1);
    grid->addWidget(CreateLedGroup(), 1, 0);
    grid->addWidget(CreateBuzzerGroup(), 1, 1);
    grid->addWidget(CreateReaderGroup(), 2, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
}

QGroupBox *EvaluationPage::CreateSerialGroup() {
    auto *group = NamedGroup("GroupBoxReaderConfig", QStringLiteral("Reader configuration"));
    serialEdit_ = NamedEdit("EtReaderSerial", QString(), 8);
    auto *getSerial = NamedButton("BuGetSerial", QStringLiteral("Get Serial Number"));
    setSerialButton_ = NamedButton("BuSetSerial", QStringLiteral("Set Serial Number"));
    setSerialButton_->setVisible(false);
    MarkSettingsWriter(setSerialButton_);
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("Serial Number", serialEdit_), 0, 0);
    grid->addWidget(serialEdit_, 0, 1);
    grid->addWidget(getSerial, 1, 0);
    grid->addWidget(setSerialButton_, 1, 1);
    connect(getSerial, &QPushButton::clicked, this, &EvaluationPage::BuGetSerialClick);
    connect(setSerialButton_, &QPushButton::clicked, this, &EvaluationPage::BuSetSerialClick);
    return group;
}

QGroupBox *EvaluationPage::CreateVersionGroup() {
    auto *group = NamedGroup("GroupBoxVersion", QStringLiteral("Version"));
    firmwareVersionEdit_ = OutputEdit("etFVersion", "Firmware version");
    apiVersionEdit_ = OutputEdit("etAPIVersion", "API version");
    firmwareVersionEdit_->setMinimumWidth(280);
    apiVersionEdit_->setMinimumWidth(280);
    auto *getFirmware = NamedButton("BuGetFVersion", QStringLiteral("Get Firmware Version"));
    auto *getApi = NamedButton("BuGetAPIVersion", QStringLiteral("Get API Version"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(getFirmware, 0, 0);
    grid->addWidget(firmwareVersionEdit_, 0, 1);
    grid->addWidget(getApi, 1, 0);
    grid->addWidget(apiVersionEdit_, 1, 1);
    connect(getFirmware, &QPushButton::clicked, this, &EvaluationPage::BuGetFVersionClick);
    connect(getApi, &QPushButton::clicked, this, &EvaluationPage::BuGetAPIVersionClick);
    return group;
}

QGroupBox *EvaluationPage::CreateLedGroup() {
    auto *group = NamedGroup("GroupBoxLED", QStringLiteral("LED"));
    led1Check_ = NamedCheck("ChLED1", QStringLiteral("LED1"));
    led2Check_ = NamedCheck("ChLED2", QStringLiteral("LED2"));
    ledOnTimeSpin_ = Spin("CSpTurnOn", 25500, 100, 100);
    ledCyclesSpin_ = Spin("CSpCycle", 255, 4);
    auto *begin = NamedButton("BuBegin", QStringLiteral("Begin"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(led1Check_, 0, 0);
    grid->addWidget(led2Check_, 0, 1);
    grid->addWidget(Caption("LED turn-on time(ms)", ledOnTimeSpin_), 1, 0);
    grid->addWidget(ledOnTimeSpin_, 1, 1);
    grid->addWidget(Caption("Cycle time(s)", ledCyclesSpin_), 2, 0);
    grid->addWidget(ledCyclesSpin_, 2, 1);
    grid->addWidget(begin, 3, 0, 1, 2);
    // Every change of a box, by mouse, keyboard, accessibility action or program.
    connect(led1Check_, &QCheckBox::toggled, this, &EvaluationPage::ChLEDClick);
    connect(led2Check_, &QCheckBox::toggled, this, &EvaluationPage::ChLEDClick);
    connect(begin, &QPushButton::clicked, this, &EvaluationPage::BuBeginClick);
    return group;
}

QGroupBox *EvaluationPage::CreateBuzzerGroup() {
    auto *group = NamedGroup("GroupBoxBuzzer", QStringLiteral("Buzzer"));
    buzzerOffRadio_ = NamedRadio("rdOFF", QStringLiteral("OFF"));
    buzzerOnRadio_ = NamedRadio("rdON", QStringLiteral("ON"));
    buzzerPatternRadio_ = NamedRadio("rdPattern", QStringLiteral("Pattern"));
    buzzerPatternRadio_->setChecked(true);
    firstOnSpin_ = Spin("CSpFirstOn", 25500, 1);
    firstOffSpin_ = Spin("CSpFirstOff", 25500, 0);
    secondOnSpin_ = Spin("CSpTwoOn", 25500, 1);
    secondOffSpin_ = Spin("CSpTwoOff", 25500, 0);
    buzzerCyclesSpin_ = Spin("CSpBuzzerCycle", 255, 4);
    // The two pairs share their captions on screen; their names tell them apart.
    firstOnSpin_->setAccessibleName(QStringLiteral("First ON(ms)"));
    firstOffSpin_->setAccessibleName(QStringLiteral("First OFF(ms)"));
    secondOnSpin_->setAccessibleName(QStringLiteral("Second ON(ms)"));
    secondOffSpin_->setAccessibleName(QStringLiteral("Second OFF(ms)"));
    auto *activeBuzzer = NamedButton("BuActiveBuzzer", QStringLiteral("Active Buzzer"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(buzzerOffRadio_, 0, 0);
    grid->addWidget(buzzerOnRadio_, 0, 1);
    grid->addWidget(buzzerPatternRadio_, 0, 2);
    grid->addWidget(Caption("ON(ms)", firstOnSpin_), 1, 0);
    grid->addWidget(firstOnSpin_, 1, 1);
    grid->addWidget(Caption("OFF(ms)", firstOffSpin_), 1, 2);
    grid->addWidget(firstOffSpin_, 1, 3);
    grid->addWidget(Caption("ON(ms)", secondOnSpin_), 2, 0);
    grid->addWidget(secondOnSpin_, 2, 1);
    grid->addWidget(Caption("OFF(ms)", secondOffSpin_), 2, 2);
    grid->addWidget(secondOffSpin_, 2, 3);
    grid->addWidget(Caption("Cycle(ms)", buzzerCyclesSpin_), 3, 0);
    grid->addWidget(buzzerCyclesSpin_, 3, 1);
    grid->addWidget(activeBuzzer, 3, 2, 1, 2);
    connect(activeBuzzer, &QPushButton::clicked, this, &EvaluationPage::BuActiveBuzzerClick);
    return group;
}

// Reset, key pad and RF field.
QGroupBox *EvaluationPage::CreateReaderGroup() {
    auto *group = NamedGroup("GroupBoxReader", QStringLiteral("Reader"));
    auto *reset = NamedButton("BuReset", QStringLiteral("Reset"));
    auto *getKey = NamedButton("BuGetKey", QStringLiteral("GetKey"));
    keyPadEdit_ = OutputEdit("Edit6", "Keys from the key pad");
    fieldDelaySpin_ = Spin("CSActiveC_Ext", 255, 3);
    auto *activeField = NamedButton("BuActiveC_Ext", QStringLiteral("Active C_Ext"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(reset, 0, 0);
    grid->addWidget(getKey, 1, 0);
    grid->addWidget(keyPadEdit_, 1, 1, 1, 2);
    grid->addWidget(Caption("Delay(s)", fieldDelaySpin_), 2, 0);
    grid->addWidget(fieldDelaySpin_, 2, 1);
    grid->addWidget(activeField, 2, 2);
    connect(reset, &QPushButton::clicked, this, &EvaluationPage::BuResetClick);
    connect(getKey, &QPushButton::clicked, this, &EvaluationPage::BuGetKeyClick);
    connect(activeField, &QPushButton::clicked, this, &EvaluationPage::BuActiveC_ExtClick);
    return group;
}

int EvaluationPage::Address() const {
    return bench_.state.deviceAddress;
}

int EvaluationPage::LedBits() const {
    return (led1Check_->isChecked() ? 1 : 0) | (led2Check_->isChecked() ? 2 : 0);
}

int EvaluationPage::BuzzerMode() const {
    if (buzzerOnRadio_->isChecked())
        return 1;
    if (buzzerPatternRadio_->isChecked())
        return 4;
    return 0;
}

void EvaluationPage::BuGetSerialClick() {
    emit bench_.continuousReadsStopRequested();
    const QString prefix = bench_.LookupText("Messages", "Str37", "Get serial number -");
    int32_t readerAddress = 0;
    uint8_t serial[kReplyBufferSize] = {};
    const int code = bench_.Api().GetSerialNum(Address(), &readerAddress, serial);
    if (code != 0) {
        bench_.LogResult(code, prefix);
        return;
    }
    const char *chars = reinterpret_cast<const char *>(serial);
    const QString text = (serial[0] & 0x80) ? QStringLiteral("FFFFFFFF")
                                            : QString::fromLatin1(chars, static_cast<int>(strnlen(chars, 8)));
    serialEdit_->setText(text);
    emit bench_.readerSerialRead(readerAddress, text);
    bench_.LogStatus(prefix + " : " + text);
}

void EvaluationPage::BuSetSerialClick() {
    const QString text = serialEdit_->text();
    if (!IsStorableSerial(text)) {
        const QString warning = QStringLiteral("Please input 8 digit into Reader configuration Group box");
        bench_.LogStatus(warning);
        bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Warning!"), warning);
        serialEdit_->setFocus();
        return;
    }
    const QByteArray bytes = text.toLatin1();
    const int code = bench_.Api().SetSerialNum(Address(), reinterpret_cast<const uint8_t *>(bytes.constData()));
    if (code == 0) {
        bench_.LogStatus("Set serial number" + text + "(OK)");
    } else {
        bench_.LogResult(code, "Set serial number " + text);
    }
}

void EvaluationPage::BuGetFVersionClick() {
    if (bench_.readerAddressList)
        bench_.state.deviceAddress = bench_.readerAddressList->currentText().toInt();
    char version[kReplyBufferSize + 1] = {};
    if (bench_.Api().GetVersionNum(Address(), version) != 0) {
        bench_.LogStatus(QStringLiteral("GetVersionNum() fail!"));
        return;
    }
    const QString text = QString::fromLatin1(version);
    firmwareVersionEdit_->setText(text);
    bench_.LogStatus("Firmware  Version: " + text);
}

void EvaluationPage::BuGetAPIVersionClick() {
    char version[64] = {};
    if (bench_.Api().GetVersionAPI(version) != 0)
        return;
    const QString text = QString::fromLatin1(version);
    apiVersionEdit_->setText(text);
    bench_.LogStatus("API Version -->" + text);
}

void EvaluationPage::ChLEDClick() {
    const int code = bench_.Api().SetLED(Address(), LedBits());
    if (code == 0) {
        bench_.LogStatus(QStringLiteral("Set LED Status (OK)"));
    } else {
        bench_.LogResult(code, QStringLiteral("Set LED Status -"));
    }
}

void EvaluationPage::BuBeginClick() {
    const int code =
        bench_.Api().ActiveLED(Address(), LedBits(), ledOnTimeSpin_->value() / 100, ledCyclesSpin_->value());
    bench_.LogStatus(code == 0 ? QStringLiteral("The LED is blinking for the number of cycle!(OK)")
                               : QStringLiteral("The LED is blinking for the number of cycle!(failed)!"));
}

void EvaluationPage::BuActiveBuzzerClick() {
    const uint8_t pattern[5] = {
        static_cast<uint8_t>(firstOnSpin_->value()), static_cast<uint8_t>(firstOffSpin_->value()),
        static_cast<uint8_t>(secondOnSpin_->value()), static_cast<uint8_t>(secondOffSpin_->value()),
        static_cast<uint8_t>(buzzerCyclesSpin_->value())};
    const int code = bench_.Api().ActiveBuzzer(Address(), BuzzerMode(), pattern);
    if (code == 0) {
        bench_.LogStatus(QStringLiteral("Active Buzzer (OK)"));
    } else {
        bench_.LogResult(code, QStringLiteral("Active Buzzer -"));
    }
}

void EvaluationPage::BuResetClick() {
    emit bench_.continuousReadsStopRequested();
    if (bench_.Api().ReaderReset(Address()) == 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str38", "Call ReaderReset() OK! "));
    } else {
        bench_.LogStatus(bench_.LookupText("Messages", "Str39", "Call ReaderReset() Failed !"));
    }
}

void EvaluationPage::BuGetKeyClick() {
    uint8_t keys[kReplyBufferSize] = {};
    const int code = bench_.Api().GetKey(Address(), keys);
    QString keyText;
    if (code == 0) {
        for (int i = 0; i < 50 && keys[i] != 0; ++i)
            keyText += QChar::fromLatin1(static_cast<char>(keys[i])) + ' ';
        bench_.LogStatus(QStringLiteral(" Get key  (OK)!"));
    } else {
        bench_.LogResult(code, QStringLiteral("change LCD display -"));
    }
    bench_.LogStatus(" key: " + keyText);
    keyPadEdit_->setText(keyText);
}

void EvaluationPage::BuActiveC_ExtClick() {
    const int code = bench_.Api().RF_Field(Address(), fieldDelaySpin_->value());
    bench_.LogStatus(code == 0 ? QStringLiteral("Call RF_Field() OK! ") : QStringLiteral("Call RF_Field() Failed !"));
}

}  // namespace qxtool
