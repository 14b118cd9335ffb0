// Key filters of the card pages' edits: installed on a QLineEdit, a hex
// filter passes 0-9 and A-F (a-f turned to upper case), a decimal filter
// 0-9; Backspace passes, Enter moves the focus to the next control (or
// passes, for an edit whose Enter belongs to its dialog), other typed
// characters are dropped. Keys that type nothing (arrows, shortcuts)
// are left alone, so text can still be pasted; the pages check it again
// before they send anything.
#pragma once

#include <QObject>

class QLineEdit;

namespace qxtool {

class KeyFilter : public QObject {
    Q_OBJECT
public:
    enum class Kind { Hex, Decimal };
    enum class Enter { NextControl, Pass };
    // Installs a filter of that kind on edit (the edit owns it).
    static void Install(QLineEdit *edit, Kind kind, Enter enter = Enter::NextControl);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilter(Kind kind, Enter enter, QObject *parent) : QObject(parent), kind_(kind), enter_(enter) {}
    Kind kind_;
    Enter enter_;
};

}  // namespace qxtool
