// The "Wren Config" page: address, baud rate and user information, the reader's Wiegand status
// ("Enable Reader", "Beep IntControl", "Beep ExtControl"), the three external ports, and the
// auto-read loop. The Wren reader has no card-output settings of its own.
#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;

namespace qxtool {

class AutoReadSwitch;
class Workbench;

class WrenConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit WrenConfigPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void SetWiegandClick();  // "SET" of "Wiegand Option"
    void SetPortClick();
    void GetPortClick();
    void StopLoop();

private:
    QGroupBox *CreateWiegandGroup();
    QGroupBox *CreatePortGroup();

    Workbench &bench_;
    QCheckBox *enable_ = nullptr, *beepInternal_ = nullptr, *beepExternal_ = nullptr;
    std::array<QCheckBox *, 3> inputs_{}, outputs_{};
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
