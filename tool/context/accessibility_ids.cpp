#include "accessibility_ids.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace qxtool {

void AccessibilityIds::InstallIfRequested() {
    if (qEnvironmentVariableIsEmpty("QXREADER_A11Y_IDS") || qApp == nullptr)
        return;
    qApp->installEventFilter(new AccessibilityIds(qApp));
}

void AccessibilityIds::Describe(QWidget *window) {
    if (!window->objectName().isEmpty())
        window->setAccessibleDescription(window->objectName());
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            w->setAccessibleDescription(w->objectName());
        }
    }
}

bool AccessibilityIds::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow())
            Describe(w);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qxtool
