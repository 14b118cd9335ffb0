/*
 * Turns the Run and Stop buttons into calls that start and stop the library's auto-read worker,
 * and keeps the running flag, the button states and the page lock in step. Starts pass through
 * Restart and stops through StopClick, and both end in SetRunning. The flag records what was last
 * asked of the library; it is not read back from it.
 */
#include "auto_read_switch.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "config_widgets.h"
#include "workbench.h"

namespace qxtool {

AutoReadSwitch::AutoReadSwitch(Workbench &bench, QWidget *page, QCheckBox *setWiegand, QPushButton *run,
                               QPushButton *stop, std::function<void()> applySettings, std::function<void()> beforeRun)
    : QObject(page),
      bench_(bench),
      page_(page),
      setWiegand_(setWiegand),
      run_(run),
      stop_(stop),
      applySettings_(std::move(applySettings)),
      beforeRun_(std::move(beforeRun)) {
    stop_->setEnabled(false);
    connect(run_, &QPushButton::clicked, this, &AutoReadSwitch::RunClick);
    connect(stop_, &QPushButton::clicked, this, &AutoReadSwitch::StopClick);
    // Closing the workbench stops a running loop.
    connect(&bench_, &Workbench::closing, this, &AutoReadSwitch::StopIfRunning);
}

bool AutoReadSwitch::Running() const {
    return running_;
}

bool AutoReadSwitch::AskSetWiegand(QWidget *parent) {
    return QMessageBox::question(parent, QStringLiteral("Send Wiegand mcommand to reader"),
                                 QStringLiteral("You have selected \"Set Wiegand\" (Wiegand mcommand)to have reader "
                                                "work in auto-read mode, are you sure?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void AutoReadSwitch::RunClick() {
    if (beforeRun_)
        beforeRun_();
    // The question appears only when the box is ticked. A No skips the settings, but the loop
    // still starts below.
    if (setWiegand_ != nullptr && setWiegand_->isChecked() && AskSetWiegand(page_) && applySettings_)
        applySettings_();
    Restart();
}

void AutoReadSwitch::StopClick() {
    bench_.Api().AutoRead_Stop();
    SetRunning(false);
}

// Does nothing while the loop is idle, so callers needn't test Running() first.
void AutoReadSwitch::StopIfRunning() {
    if (Running())
        StopClick();
}

void AutoReadSwitch::Restart() {
    bench_.Api().AutoRead_Run();
    SetRunning(true);
}

// The one place that changes running_, so buttons, flag and lock can't drift apart.
void AutoReadSwitch::SetRunning(bool running) {
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    running_ = running;
    if (running)
        bench_.LockPage(page_);
    else
        bench_.UnlockPage(page_);
}

}  // namespace qxtool
