// Accessible interfaces for the items that are no widgets of their own: the
// tabs of a tab bar and the entries of menus. Qt's own report a hidden tab as
// showing and give menu entries no description; these report a hidden tab as
// invisible with an empty rectangle, and with QXREADER_A11Y_IDS set give a
// tab its page's objectName (the tab's data) and a menu entry its action's
// objectName as accessible description, as AccessibilityIds does for widgets.
#pragma once

namespace qxtool {

// Installs the interfaces once for the application (before any is asked for).
void InstallAccessibleItems();

}  // namespace qxtool
