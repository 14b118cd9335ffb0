// The "Finch Config" page: like "Kite Config" without the MIFARE block and ISO 15693 settings and
// without "Request Idle", with the firmware version, "Get Serial Number", "Reset", "GetKey" and an
// LCD group that takes hex digits and switches the reader's beep and LED signalling.
#pragma once

#include <QWidget>

namespace qxtool {

class AutoReadSwitch;
class KiteOptionGroup;
class Workbench;

class FinchConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit FinchConfigPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void SetClick();
    void StopLoop();

private:
    Workbench &bench_;
    KiteOptionGroup *options_;
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
