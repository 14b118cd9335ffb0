/*
 * Puts the option, auto-read, LCD and reader service groups of one page together and sends its
 * output settings. The groups that talk to the reader receive the same stop action, which ends a
 * running auto-read loop. "SET" and a confirmed "Set Wiegand" both lead to SetClick.
 */
#include "finch_config_page.h"

#include <QGridLayout>

#include "auto_read_group.h"
#include "auto_read_switch.h"
#include "kite_option_group.h"
#include "lcd_group.h"
#include "reader_services_group.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

FinchConfigPage::FinchConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    const QString prefix = QStringLiteral("Finch");
    auto stop = [this] { StopLoop(); };
    options_ = new KiteOptionGroup(KiteOptionGroup::Variant::Finch, prefix);
    auto *run = new AutoReadGroup(
        bench_, this, prefix, [this] { SetClick(); }, true);
    loop_ = run->Loop();
    ReaderServicesGroup::Names names;
    names.serialButton = "Button2";
    names.resetButton = "btnFinchReset";
    using G = ReaderServicesGroup;
    auto *services =
        new G(bench_, prefix, G::kVersion | G::kSerial | G::kGetKey | G::kCExtHidden | G::kReset, names, stop);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, prefix, stop), 0, 0);
    grid->addWidget(options_, 1, 0);
    grid->addWidget(run, 2, 0);
    grid->addWidget(new LcdGroup(bench_, LcdGroup::Model::Finch, prefix, stop), 0, 1);
    grid->addWidget(services, 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    // The workbench can also ask for continuous reads to stop, and this page answers with the same
    // StopLoop.
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, &FinchConfigPage::StopLoop);
}

void FinchConfigPage::StopLoop() {
    // loop_ is null until the constructor has built the auto-read group.
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

void FinchConfigPage::SetClick() {
    StopLoop();
    // The option group supplies the settings this page shows. The fields overwritten next have no
    // control here, so they get fixed values whatever Options() returned for them.
    KiteOutputOptions o = options_->Options();
    o.block = 0;
    o.requestCode = 0x26;
    o.iso15693Block = 0;
    o.dataWindows = {};
    SendKiteSettings(bench_, BuildKiteSettings(o), nullptr);
}

}  // namespace qxtool
