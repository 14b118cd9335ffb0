#include "kite_config_page.h"

#include <QGridLayout>
#include <QLineEdit>

#include "auto_read_group.h"
#include "auto_read_switch.h"
#include "default_setting_dialog.h"
#include "kite_config_tool_page.h"
#include "kite_option_group.h"
#include "lcd_group.h"
#include "reader_services_group.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

KiteConfigPage::KiteConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    const QString prefix = QStringLiteral("Kite");
    auto stop = [this] { StopLoop(); };
    options_ = new KiteOptionGroup(KiteOptionGroup::Variant::Kite, prefix);
    auto *run = new AutoReadGroup(
        bench_, this, prefix, [this] { SetClick(); }, true);
    loop_ = run->Loop();
    ReaderServicesGroup::Names names;
    names.resetButton = "btKiteReset";
    auto *services = new ReaderServicesGroup(
        bench_, prefix,
        ReaderServicesGroup::kCExt | ReaderServicesGroup::kGetKey | ReaderServicesGroup::kReset |
            ReaderServicesGroup::kDefault,
        names, stop, [this] {
            if (auto *tool = qobject_cast<KiteConfigToolPage *>(bench_.PageNamed(QStringLiteral("TabKiteConfigKite1"))))
                tool->StopLoop();
            DefaultSettingDialog::Open(bench_, this, [this] { options_->RestoreDefaults(); });
        });

    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, prefix, stop), 0, 0);
    grid->addWidget(options_, 1, 0);
    grid->addWidget(run, 2, 0);
    grid->addWidget(new LcdGroup(bench_, LcdGroup::Model::Kite, prefix, stop), 0, 1);
    grid->addWidget(services, 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, &KiteConfigPage::StopLoop);
}

void KiteConfigPage::StopLoop() {
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

void KiteConfigPage::SetClick() {
    StopLoop();
    int block = 0;
    std::uint8_t key[6] = {};
    if (!ReadBlockNumber(bench_, options_->Block(), &block) || !ReadSeparatedKey(bench_, options_->KeyA(), key))
        return;
    KiteOutputOptions o = options_->Options();
    o.dataWindows = DataWindows(bench_);
    SendKiteSettings(bench_, BuildKiteSettings(o), key);
}

}  // namespace qxtool
