// The "Kite Config" page: address, baud rate and user information, the Kite-style "Wiegand Option"
// group with "SET", the auto-read loop ("Set Wiegand", "Run", "Stop"), the LCD group, "Reset",
// "Active C_Ext", "GetKey" and "Default Setting".
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qxtool {

class AutoReadSwitch;
class KiteOptionGroup;
class LcdGroup;
class ReaderSetupGroup;
class Workbench;

class KiteConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit KiteConfigPage(Workbench &bench, QWidget *parent = nullptr);

    KiteOptionGroup *Options() const { return options_; }

public slots:
    void SetClick();  // "SET"
    void StopLoop();

private:
    QGroupBox *CreateRunGroup();
    QGroupBox *CreateReaderGroup();

    Workbench &bench_;
    ReaderSetupGroup *setup_;
    KiteOptionGroup *options_;
    LcdGroup *lcd_;
    AutoReadSwitch *loop_ = nullptr;
    QSpinBox *delay_ = nullptr;
    QLineEdit *keyEdit_ = nullptr;
};

}  // namespace qxtool
