// Small factories for the named controls of the card pages, so that each Create…Group() helper
// reads as a list of its controls.
#pragma once

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace qxtool {

QGroupBox *NewGroup(const char *name, const char *title);
QPushButton *NewButton(const char *name, const char *text);
QCheckBox *NewCheck(const char *name, const char *text);
QRadioButton *NewRadio(const char *name, const char *text);
QSpinBox *NewSpin(const char *name, int min, int max, int value);
// A label for an edit or box; it becomes the control's accessible name.
QLabel *Buddy(const char *text, QWidget *buddy);

}  // namespace qxtool
