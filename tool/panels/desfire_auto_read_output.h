// The output configuration that the DESFire page's "Auto Read" sends when
// "Set Wiegand" is answered with Yes: the controls of the MIFARE Plus page's
// "Auto-Read(Wiegand)" group as they stand at that moment. The group is found
// by its caption and its controls by their captions and items; when the page,
// the group or one of its controls is missing, a stand-in holding that
// control's start value takes its place.
#pragma once

#include <memory>

#include "wiegand_mode.h"

class QWidget;

namespace qxtool {

class Workbench;

namespace desfire {

class PlusAutoReadOutput {
public:
    explicit PlusAutoReadOutput(Workbench &bench);
    ~PlusAutoReadOutput();

    const WiegandControls &Controls() const { return controls_; }
    // ApplyWiegandMode with these controls, without log lines.
    int Send(Workbench &bench) const;

private:
    void FindOnPage(QWidget *group);
    void StandInForMissing();

    std::unique_ptr<QWidget> standIns_;
    WiegandControls controls_;
};

}  // namespace desfire
}  // namespace qxtool
