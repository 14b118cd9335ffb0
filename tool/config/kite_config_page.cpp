#include "kite_config_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "auto_read_switch.h"
#include "config_widgets.h"
#include "default_setting_dialog.h"
#include "kite_option_group.h"
#include "lcd_group.h"
#include "reader_service_actions.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

KiteConfigPage::KiteConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    setObjectName(QStringLiteral("TabKiteConfig"));
    setup_ = new ReaderSetupGroup(bench_, QStringLiteral("Kite"), [this] { StopLoop(); });
    options_ = new KiteOptionGroup(KiteOptionGroup::Variant::Kite, QStringLiteral("Kite"));
    lcd_ = new LcdGroup(bench_, LcdGroup::Model::Kite, QStringLiteral("Kite"), [this] { StopLoop(); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(setup_, 0, 0);
    grid->addWidget(options_, 1, 0);
    grid->addWidget(CreateRunGroup(), 2, 0);
    grid->addWidget(lcd_, 0, 1);
    grid->addWidget(CreateReaderGroup(), 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, &KiteConfigPage::StopLoop);
}

QGroupBox *KiteConfigPage::CreateRunGroup() {
    auto *group = new QGroupBox(QStringLiteral("Auto-Read"));
    group->setObjectName(QStringLiteral("KiteAutoRead"));
    auto *set = NamedButton("btKiteSet", QStringLiteral("SET"));
    MarkSettingsWriter(set);
    auto *setWiegand = NamedCheck("cbKiteSetWiegand", QStringLiteral("Set Wiegand"), false);
    auto *run = NamedButton("btKiteRun", QStringLiteral("Run"));
    auto *stop = NamedButton("btKiteStop", QStringLiteral("Stop"));
    loop_ = new AutoReadSwitch(bench_, this, setWiegand, run, stop, [this] { SetClick(); });
    auto *row = new QGridLayout(group);
    row->addWidget(set, 0, 0);
    row->addWidget(setWiegand, 0, 1);
    row->addWidget(run, 0, 2);
    row->addWidget(stop, 0, 3);
    connect(set, &QPushButton::clicked, this, &KiteConfigPage::SetClick);
    return group;
}

QGroupBox *KiteConfigPage::CreateReaderGroup() {
    auto *group = new QGroupBox(QStringLiteral("Reader"));
    group->setObjectName(QStringLiteral("KiteReader"));
    auto *reset = NamedButton("btKiteReset", QStringLiteral("Reset"));
    delay_ = NamedSpin("KiteDelay", 0, 255, 3);
    auto *cExt = NamedButton("btKiteActiveC_Ext", QStringLiteral("Active C_Ext"));
    keyEdit_ = NamedEdit("KiteKeys", QString(), 8);
    auto *getKey = NamedButton("btKiteGetKey", QStringLiteral("GetKey"));
    auto *defaults = NamedButton("btKiteDefault", QStringLiteral("Default Setting"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(reset, 0, 0);
    grid->addWidget(defaults, 0, 1, 1, 2);
    grid->addWidget(BuddyCaption(QStringLiteral("Delay(s)"), delay_), 1, 0);
    grid->addWidget(delay_, 1, 1);
    grid->addWidget(cExt, 1, 2);
    grid->addWidget(getKey, 2, 0);
    grid->addWidget(keyEdit_, 2, 1, 1, 2);
    connect(reset, &QPushButton::clicked, this, [this] { RunEvaluationAction(bench_, "BuResetClick"); });
    connect(cExt, &QPushButton::clicked, this, [this] {
        StopLoop();
        ActiveCExt(bench_, delay_->value());
    });
    connect(getKey, &QPushButton::clicked, this, [this] {
        StopLoop();
        GetKeyInto(bench_, keyEdit_);
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        StopLoop();
        StopPageLoop(bench_, "TabKiteConfigKite1");
        DefaultSettingDialog::Open(bench_, this, [this] { options_->RestoreDefaults(); });
    });
    return group;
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
