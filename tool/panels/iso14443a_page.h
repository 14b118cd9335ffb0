// The "ISO-14443A" page: the type A activation steps on three cascade
// levels, the reader's high-level request, and raw card frames through the
// transparent exchange (with and without the reader's own time-out).
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace qxtool {

class CardRoutines;
class Workbench;

class Iso14443APage : public QWidget {
    Q_OBJECT
public:
    explicit Iso14443APage(Workbench &bench, QWidget *parent = nullptr);
    ~Iso14443APage() override;

    static QStringList RawCommandItems();

public slots:
    void AnticollClick();
    void AnticollL2Click();
    void AnticollL3Click();
    void SelectL2Click();
    void SelectL3Click();
    void HLRequestClick(bool all);
    void GenericSendClick();
    void GenericExSendClick();

private:
    QGroupBox *CreateActivationGroup();
    QGroupBox *CreateGenericGroup();
    QGroupBox *CreateGenericExGroup();
    void SelectLevel(int level);
    // The frame of a raw command text up to its colon; false, with a line, when it is not hex.
    bool RawFrame(const QString &text, QByteArray &frame);
    void ReportRaw(int code, const uint8_t *reply, uint8_t length);
    // An anticollision's outcome: the serial becomes the current one.
    void TakeSerial(int code, const uint8_t *serial);
    int Address() const;

    Workbench &bench_;
    std::unique_ptr<CardRoutines> routines_;
    QLineEdit *et1443A_, *timeOut_;
    QComboBox *genericCommand_, *genericCommandEx_;
    QCheckBox *crc_, *crcEx_;
};

}  // namespace qxtool
