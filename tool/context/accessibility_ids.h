// Accessibility for UI automation: with QXREADER_A11Y_IDS set, every named
// control of every window gets its objectName as accessible description when
// the window is shown, so automation tools find "BuSetSerial" and the rest.
// Installed once on the application; dialogs get it when they open.
#pragma once

#include <QObject>

class QWidget;

namespace qxtool {

class AccessibilityIds : public QObject {
    Q_OBJECT
public:
    explicit AccessibilityIds(QObject *parent = nullptr) : QObject(parent) {}
    // Installs the filter on the application when QXREADER_A11Y_IDS is set.
    static void InstallIfRequested();
    // Describes window and all its named children.
    static void Describe(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace qxtool
