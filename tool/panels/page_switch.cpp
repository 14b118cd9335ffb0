#include "page_switch.h"

#include <QTabWidget>

#include "workbench.h"

namespace qxtool {

namespace {

// Tab captions store "&&" for a shown ampersand.
QString Shown(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

void ShowPage(Workbench &bench, const QString &page, const QString &subPageCaption) {
    bench.RequestPage(page);
    QWidget *target = bench.PageNamed(page);
    if (target == nullptr || subPageCaption.isEmpty())
        return;
    for (QTabWidget *tabs : target->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString caption = Shown(tabs->tabText(i));
            if (caption == Shown(subPageCaption) || caption.trimmed() == subPageCaption.trimmed()) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
    }
}

}  // namespace qxtool
