// While a page's loop runs the user cannot leave that page: on every page change the running flags
// are looked at in a fixed order, and the first running page other than the one just selected is
// made current again.
#pragma once

class QWidget;

namespace qxtool {

class Workbench;

// The page that holds the lock against `selected`, or nullptr. Pages that are missing, or that keep
// no "running" property, hold none.
QWidget *PageHoldingLock(const Workbench &bench, const QWidget *selected);

}  // namespace qxtool
