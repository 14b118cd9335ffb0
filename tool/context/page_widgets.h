// Small builders for the pages. controls: each control gets the
// objectName the page's users (and automation) know it by.
#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace qxtool {

QPushButton *NamedButton(const char *name, const QString &text);
QLineEdit *NamedEdit(const char *name, const QString &text = {}, int maxLength = 32767);
QLineEdit *NamedReadOnlyEdit(const char *name);
// Makes an edit read-only so that assistive tools are told so too (they would be told it is editable).
void MarkReadOnly(QLineEdit *edit);
QSpinBox *NamedSpin(const char *name, int min, int max, int value);
QCheckBox *NamedCheck(const char *name, const QString &text, bool checked = false);
QRadioButton *NamedRadio(const char *name, const QString &text);
QComboBox *NamedCombo(const char *name, bool editable);
// A list to pick from (not editable) with these items, the one at `current` picked.
QComboBox *NamedList(const char *name, const QStringList &items, int current = 0);
QGroupBox *NamedGroup(const char *name, const QString &title);
// Adds a sub-page as a tab that carries the page's objectName as its automation name (the
// accessible description of the tab with QXREADER_A11Y_IDS, as the main tabs have).
void AddSubPage(QTabWidget *tabs, QWidget *page, const char *name, const QString &caption);
// A hint or remark: wrapped to the width it gets, so that it never widens its page.
QLabel *NoteLabel(const QString &text);
// A caption whose buddy is the control, so the control takes its accessible name from it.
QLabel *CaptionFor(const QString &text, QWidget *buddy);
// The name a person knows a control by, for status lines about its input and for assistive tools:
// its accessible name, else the text of its caption (the label whose buddy it is), else its
// objectName.
QString FieldName(const QWidget *control);
// One row of a form grid: the control's caption in column 0, the control in column 1.
void AddCaptionRow(QGridLayout *grid, int row, const QString &caption, QWidget *control);

}  // namespace qxtool
