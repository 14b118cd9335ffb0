// The pages of the page control TP_FunctionGroup, in their order: each row names the page, its
// built-in caption, the keys of "QXReader.ini" that set its caption and whether it is shown, and
// the function that builds it. Adding a page is one class under panels/ or config/ and one row here.
#pragma once

#include <QString>
#include <span>

class QWidget;

namespace qxtool {

class Workbench;

using PageFactory = QWidget *(*)(Workbench &bench);

struct PageInfo {
    const char *name;        // objectName of the page
    const char *caption;     // built-in tab caption
    const char *captionKey;  // key of section "TabCaption"; nullptr: fixed caption
    const char *shownKey;    // key of section "TabIndex"; nullptr: not governed by the settings file
    int shownDefault;
    PageFactory create;  // nullptr: a page that says it is not available in this version
};

std::span<const PageInfo> PageTable();
const PageInfo *FindPage(const QString &name);
// Builds the page of a row, with the row's objectName.
QWidget *CreatePage(const PageInfo &info, Workbench &bench);

}  // namespace qxtool
