// Small builders for the model pages' controls: each control gets its objectName (and a label gets
// its buddy, so that edits take their accessible names from it).
#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qxtool {

QPushButton *NamedButton(const char *name, const QString &text);
QCheckBox *NamedCheck(const char *name, const QString &text, bool checked);
QSpinBox *NamedSpin(const char *name, int min, int max, int value);
QLineEdit *NamedEdit(const char *name, const QString &text, int maxLength = 32767);
QComboBox *NamedList(const char *name, const QStringList &items, int current = 0);
QLabel *BuddyCaption(const QString &text, QWidget *buddy);
// An edit that takes digits only.
QLineEdit *DigitsEdit(const char *name, const QString &text);
// An edit that takes hex digits only, lower-case letters turned upper case (also in pasted text; a
// paste with any other character is refused and the edit keeps its text).
QLineEdit *HexDigitsEdit(const char *name, const QString &text, int maxLength);

// The baud-rate lists of the model pages: "115200", "57600", "38400", "19200", "9600".
QStringList BaudRateItems();
// SetFirmwareBaudrate's code for a rate: 9600 -> 1 ... 115200 -> 5; 0 for any other rate.
int BaudRateCode(int rate);

// A value of "QXReader.ini" as the file holds it now: pages are built before the main window reads
// its settings, so a page that needs one at start reads the file itself.
QString StartSetting(const char *section, const char *key, const char *fallback);

// A page's running flag, kept as the page's "running" property so that the page lock and the other
// pages read it without knowing the page's class.
bool PageRunning(const QWidget *page);

}  // namespace qxtool
