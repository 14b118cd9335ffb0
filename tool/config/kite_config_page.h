// The "Kite Config" page: address, baud rate and user information, the Kite-style "Wiegand Option"
// group with "SET", the auto-read loop ("Set Wiegand", "Run", "Stop"), the LCD group, "Reset",
// "Active C_Ext", "GetKey" and "Default Setting".
#pragma once

#include <QWidget>

namespace qxtool {

class AutoReadSwitch;
class KiteOptionGroup;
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
    Workbench &bench_;
    KiteOptionGroup *options_;
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
