#include "finch_config_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "auto_read_switch.h"
#include "config_widgets.h"
#include "kite_option_group.h"
#include "lcd_group.h"
#include "reader_service_actions.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

FinchConfigPage::FinchConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    setObjectName(QStringLiteral("TabFinchConfig"));
    options_ = new KiteOptionGroup(KiteOptionGroup::Variant::Finch, QStringLiteral("Finch"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, QStringLiteral("Finch"), [this] { StopLoop(); }), 0, 0);
    grid->addWidget(options_, 1, 0);
    grid->addWidget(CreateRunGroup(), 2, 0);
    grid->addWidget(new LcdGroup(bench_, LcdGroup::Model::Finch, QStringLiteral("Finch"), [this] { StopLoop(); }), 0,
                    1);
    grid->addWidget(CreateReaderGroup(), 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, &FinchConfigPage::StopLoop);
    connect(&bench_, &Workbench::readerSerialRead, this, [this](int, const QString &s) { serial_->setText(s); });
}

QGroupBox *FinchConfigPage::CreateRunGroup() {
    auto *group = new QGroupBox(QStringLiteral("Auto-Read"));
    group->setObjectName(QStringLiteral("FinchAutoRead"));
    auto *set = NamedButton("btFinchSet", QStringLiteral("SET"));
    MarkSettingsWriter(set);
    auto *setWiegand = NamedCheck("cbFinchSetWiegand", QStringLiteral("Set Wiegand"), false);
    auto *run = NamedButton("btFinchRun", QStringLiteral("Run"));
    auto *stop = NamedButton("btFinchStop", QStringLiteral("Stop"));
    loop_ = new AutoReadSwitch(bench_, this, setWiegand, run, stop, [this] { SetClick(); });
    auto *row = new QGridLayout(group);
    row->addWidget(set, 0, 0);
    row->addWidget(setWiegand, 0, 1);
    row->addWidget(run, 0, 2);
    row->addWidget(stop, 0, 3);
    connect(set, &QPushButton::clicked, this, &FinchConfigPage::SetClick);
    return group;
}

QGroupBox *FinchConfigPage::CreateReaderGroup() {
    auto *group = new QGroupBox(QStringLiteral("Reader"));
    group->setObjectName(QStringLiteral("FinchReader"));
    version_ = NamedEdit("FinchVersion", QString());
    serial_ = NamedEdit("FinchSerial", QString(), 8);
    keyEdit_ = NamedEdit("FinchKeys", QString(), 8);
    auto *getVersion = NamedButton("btFinchVersion", QStringLiteral("Get Firmware Version"));
    auto *getSerial = NamedButton("Button2", QStringLiteral("Get Serial Number"));
    auto *reset = NamedButton("btnFinchReset", QStringLiteral("Reset"));
    auto *getKey = NamedButton("btFinchGetKey", QStringLiteral("GetKey"));
    // The Finch reader has no C_Ext line: the delay and its button stay hidden.
    auto *delay = NamedSpin("FinchDelay", 0, 255, 3);
    auto *cExt = NamedButton("btFinchActiveC_Ext", QStringLiteral("Active C_Ext"));
    delay->setVisible(false);
    cExt->setVisible(false);
    auto *grid = new QGridLayout(group);
    grid->addWidget(getVersion, 0, 0);
    grid->addWidget(version_, 0, 1);
    grid->addWidget(getSerial, 1, 0);
    grid->addWidget(serial_, 1, 1);
    grid->addWidget(getKey, 2, 0);
    grid->addWidget(keyEdit_, 2, 1);
    grid->addWidget(reset, 3, 0);
    grid->addWidget(delay, 4, 0);
    grid->addWidget(cExt, 4, 1);
    connect(getSerial, &QPushButton::clicked, this, [this] { RunEvaluationAction(bench_, "BuGetSerialClick"); });
    connect(reset, &QPushButton::clicked, this, [this] { RunEvaluationAction(bench_, "BuResetClick"); });
    connect(getVersion, &QPushButton::clicked, this, [this] {
        StopLoop();
        GetFirmwareVersionInto(bench_, version_);
    });
    connect(getKey, &QPushButton::clicked, this, [this] {
        StopLoop();
        GetKeyInto(bench_, keyEdit_);
    });
    connect(cExt, &QPushButton::clicked, this, [this, delay] {
        StopLoop();
        ActiveCExt(bench_, delay->value());
    });
    return group;
}

void FinchConfigPage::StopLoop() {
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

void FinchConfigPage::SetClick() {
    StopLoop();
    KiteOutputOptions o = options_->Options();
    o.block = 0;
    o.requestCode = 0x26;
    o.iso15693Block = 0;
    o.dataWindows = {};
    SendKiteSettings(bench_, BuildKiteSettings(o), nullptr);
}

}  // namespace qxtool
