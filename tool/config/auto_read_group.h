// The group of a model page that starts and stops its auto-read loop: "SET" (when the page keeps it
// here), "Set Wiegand", "Run" and "Stop", named after the page ("Kite" gives "btKiteSet",
// "cbKiteSetWiegand", "btKiteRun", "btKiteStop").
#pragma once

#include <QGroupBox>
#include <functional>

class QPushButton;

namespace qxtool {

class AutoReadSwitch;
class Workbench;

class AutoReadGroup : public QGroupBox {
    Q_OBJECT
public:
    // set is the page's settings action, run by "SET" and by "Run" after a Yes to "Set Wiegand";
    // withSetButton puts its button into this group. beforeRun runs first on "Run".
    AutoReadGroup(Workbench &bench, QWidget *page, const QString &prefix, const std::function<void()> &set,
                  bool withSetButton, std::function<void()> beforeRun = {});

    AutoReadSwitch *Loop() const { return loop_; }
    QPushButton *SetButton() const { return set_; }

private:
    AutoReadSwitch *loop_;
    QPushButton *set_ = nullptr;
};

}  // namespace qxtool
