// Builders for the model pages' controls beyond those of page_widgets.h: digit and hex edits,
// the baud-rate lists, and the start settings and running flag the model pages share.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "page_widgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qxtool {

// An edit that takes digits only.
QLineEdit *DigitsEdit(const char *name, const QString &text);
// An edit that takes hex digits only, lower-case letters turned upper case (also in pasted text; a
// paste with any other character is refused and the edit keeps its text).
QLineEdit *HexDigitsEdit(const char *name, const QString &text, int maxLength);

// The objectName of a control in a group built more than once: the group's prefix, then the control's
// own part ("ReaderSetting" + "Address").
QByteArray PrefixedName(const QString &prefix, const char *what);

// The baud-rate lists of the model pages: "115200", "57600", "38400", "19200", "9600".
QStringList BaudRateItems();
// SetFirmwareBaudrate's code for a rate: 9600 -> 1 ... 115200 -> 5; 0 for any other rate.
int BaudRateCode(int rate);

// A value of "QXReader.ini" as the file holds it now: pages are built before the main window reads
// its settings, so a page that needs one at start reads the file itself.
QString StartSetting(const char *section, const char *key, const char *fallback);

}  // namespace qxtool
