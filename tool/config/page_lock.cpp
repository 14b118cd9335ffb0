#include "page_lock.h"

#include "config_widgets.h"
#include "workbench.h"

namespace qxtool {

QWidget *PageHoldingLock(const Workbench &bench, const QWidget *selected) {
    // Wren, Kite, Heron, Finch, Kite Config Tool, Raven, MIFARE Plus, NFC.
    static const char *const kOrder[] = {"TabWrenConfig",      "TabKiteConfig",  "tabHeron",       "TabFinchConfig",
                                         "TabKiteConfigKite1", "TabRavenConfig", "Tab_MifarePlus", "tabNFC"};
    for (const char *name : kOrder) {
        QWidget *page = bench.PageNamed(QString::fromLatin1(name));
        if (page != selected && PageRunning(page))
            return page;
    }
    return nullptr;
}

}  // namespace qxtool
