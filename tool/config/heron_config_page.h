// The "Heron Config" page: address, baud rate and user information, the Heron-style "Wiegand
// Option" group sent with ApplyWiegandMode ("SET") and read back with LoadWiegandMode ("GET"), and
// the auto-read loop, whose "Run" first sets the reader's Wiegand status from its settings.
#pragma once

#include <QWidget>

#include "wiegand_mode.h"

class QGroupBox;
class QPushButton;

namespace qxtool {

class AutoReadSwitch;
class ReaderSetupGroup;
class Workbench;

class HeronConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit HeronConfigPage(Workbench &bench, QWidget *parent = nullptr);

    const WiegandControls &Controls() const { return controls_; }

public slots:
    void SetClick();
    void GetClick();
    void StopLoop();
    // Before "Run": the Wiegand status from the reader's current settings.
    void RunWiegandStatus();

private:
    QGroupBox *CreateOptionGroup();
    void RestoreDefaults();

    Workbench &bench_;
    ReaderSetupGroup *setup_;
    WiegandControls controls_;
    QPushButton *set_ = nullptr;
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
