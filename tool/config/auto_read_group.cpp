/*
 * Builds the row of auto-read controls for a page and hands "Set Wiegand", "Run" and "Stop" to an
 * AutoReadSwitch, which does the starting and stopping, while "SET" calls the page's settings
 * action directly.
 */
#include "auto_read_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "auto_read_switch.h"
#include "config_widgets.h"
#include "workbench.h"

namespace qxtool {

AutoReadGroup::AutoReadGroup(Workbench &bench, QWidget *page, const QString &prefix, const std::function<void()> &set,
                             bool withSetButton, std::function<void()> beforeRun)
    : QGroupBox(QStringLiteral("Auto-Read")) {
    setObjectName(prefix + QStringLiteral("AutoRead"));
    // Yields a temporary byte array, so its constData() pointer is valid just for the builder call
    // it is passed to.
    auto name = [&prefix](const char *before, const char *after) {
        return (QLatin1String(before) + prefix + QLatin1String(after)).toLatin1();
    };
    auto *setWiegand = NamedCheck(name("cb", "SetWiegand").constData(), QStringLiteral("Set Wiegand"), false);
    auto *run = NamedButton(name("bt", "Run").constData(), QStringLiteral("Run"));
    auto *stop = NamedButton(name("bt", "Stop").constData(), QStringLiteral("Stop"));
    // The switch is a child of page, not of this group. It keeps its own copy of set, apart from
    // the one the "SET" button's handler captures.
    loop_ = new AutoReadSwitch(bench, page, setWiegand, run, stop, set, std::move(beforeRun));
    auto *row = new QGridLayout(this);
    if (withSetButton) {
        set_ = NamedButton(name("bt", "Set").constData(), QStringLiteral("SET"));
        MarkSettingsWriter(set_);
        row->addWidget(set_, 0, 0);
        connect(set_, &QPushButton::clicked, this, [set] { set(); });
    }
    row->addWidget(setWiegand, 0, 1);
    row->addWidget(run, 0, 2);
    row->addWidget(stop, 0, 3);
}

}  // namespace qxtool
