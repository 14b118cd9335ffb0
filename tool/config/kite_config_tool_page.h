// The "Kite Config Tool" page: like "Kite Config", with the firmware version, "Get Serial Number",
// "Reset", "Active C_Ext", "GetKey", "Default", an LCD group with the beep-and-LED toggle, and two
// alternative panels for the block, key and data windows. Only "CSN Reverse" of the check boxes is
// shown; the others stay ticked. With "Config"/"SQLeixbngvln" set to that same text in
// "QXReader.ini" the page starts in its special mode: more formats, the "<STX><Data1><Data2><ETX>"
// serial output with its data windows, and "Read" (Read_FormatData).
#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qxtool {

class AutoReadSwitch;
class KiteOptionGroup;
class Workbench;

class KiteConfigToolPage : public QWidget {
    Q_OBJECT
public:
    explicit KiteConfigToolPage(Workbench &bench, QWidget *parent = nullptr);

    bool SpecialMode() const { return special_; }

public slots:
    void SetClick();
    void ReadClick();  // "Read" of the special panel
    void StopLoop();

private:
    // One panel's block, key output, key A and ISO 15693 block controls.
    struct Panel {
        QWidget *widget = nullptr;
        QLineEdit *blockEdit = nullptr;  // standard panel
        QComboBox *blockList = nullptr;  // special panel
        QComboBox *keyOutput = nullptr, *iso15693 = nullptr;
        QLineEdit *keyA = nullptr;
    };
    QGroupBox *CreateOptionGroup();
    QWidget *CreatePanel(Panel &panel, bool special);
    QWidget *CreateDataWindows();
    QGroupBox *CreateReaderGroup();
    void ApplyStartValues();
    void ShowDataWindowState();
    const Panel &Visible() const { return special_ ? specialPanel_ : standardPanel_; }

    Workbench &bench_;
    bool special_;
    KiteOptionGroup *options_ = nullptr;
    Panel standardPanel_, specialPanel_;
    QSpinBox *data1Start_ = nullptr, *data1Len_ = nullptr, *data2Start_ = nullptr, *data2Len_ = nullptr;
    QPushButton *read_ = nullptr;
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
