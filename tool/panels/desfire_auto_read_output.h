// The output configuration that the DESFire page's "Auto Read" sends when
// "Set Wiegand" is answered with Yes: the controls of the MIFARE Plus page's
// "Auto-Read(Wiegand)" group as they stand at that moment. When that page or
// one of its controls is missing, a stand-in holding the control's start
// value takes its place.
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
    void StandInForMissing();

    std::unique_ptr<QWidget> standIns_;
    WiegandControls controls_;
};

}  // namespace desfire
}  // namespace qxtool
