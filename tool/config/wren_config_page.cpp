#include "wren_config_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include "auto_read_group.h"
#include "auto_read_switch.h"
#include "config_widgets.h"
#include "reader_setup_group.h"
#include "wiegand_mode.h"
#include "workbench.h"

namespace qxtool {

WrenConfigPage::WrenConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, QStringLiteral("Wren"), [this] { StopLoop(); }), 0, 0);
    grid->addWidget(CreateWiegandGroup(), 1, 0);
    auto *run = new AutoReadGroup(
        bench_, this, QStringLiteral("Wren"), [this] { SetWiegandClick(); }, false);
    loop_ = run->Loop();
    grid->addWidget(run, 2, 0);
    grid->addWidget(CreatePortGroup(), 0, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
}

QGroupBox *WrenConfigPage::CreateWiegandGroup() {
    auto *group = new QGroupBox(QStringLiteral("Wiegand Option"));
    group->setObjectName(QStringLiteral("WrenWiegandOption"));
    enable_ = NamedCheck("WrenEnableReader", QStringLiteral("Enable Reader"), true);
    beepInternal_ = NamedCheck("WrenBeepIntControl", QStringLiteral("Beep IntControl"), true);
    beepExternal_ = NamedCheck("WrenBeepExtControl", QStringLiteral("Beep ExtControl"), true);
    auto *set = NamedButton("btWrenSet", QStringLiteral("SET"));
    MarkSettingsWriter(set);
    auto *grid = new QGridLayout(group);
    grid->addWidget(enable_, 0, 0);
    grid->addWidget(beepInternal_, 0, 1);
    grid->addWidget(beepExternal_, 0, 2);
    grid->addWidget(set, 1, 0);
    connect(set, &QPushButton::clicked, this, &WrenConfigPage::SetWiegandClick);
    return group;
}

QGroupBox *WrenConfigPage::CreatePortGroup() {
    auto *group = new QGroupBox(QStringLiteral("Port"));
    group->setObjectName(QStringLiteral("WrenPort"));
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        inputs_[size_t(i)] = NamedCheck(QStringLiteral("WrenInputPort%1").arg(i).toLatin1().constData(),
                                        QStringLiteral("Input Port%1").arg(i), true);
        outputs_[size_t(i)] = NamedCheck(QStringLiteral("WrenOutputPort%1").arg(i).toLatin1().constData(),
                                         QStringLiteral("Output Port%1").arg(i), false);
        QCheckBox *in = inputs_[size_t(i)], *out = outputs_[size_t(i)];
        // A port is either an input or an output.
        connect(in, &QCheckBox::toggled, out, [out](bool on) { out->setChecked(!on); });
        connect(out, &QCheckBox::toggled, in, [in](bool on) { in->setChecked(!on); });
        grid->addWidget(in, i, 0);
        grid->addWidget(out, i, 1);
    }
    auto *setPort = NamedButton("btWrenSetPort", QStringLiteral("Set port info"));
    auto *getPort = NamedButton("btWrenGetPort", QStringLiteral("Get port info"));
    grid->addWidget(setPort, 3, 0);
    grid->addWidget(getPort, 3, 1);
    connect(setPort, &QPushButton::clicked, this, &WrenConfigPage::SetPortClick);
    connect(getPort, &QPushButton::clicked, this, &WrenConfigPage::GetPortClick);
    return group;
}

void WrenConfigPage::StopLoop() {
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

void WrenConfigPage::SetWiegandClick() {
    StopLoop();
    const int status = WiegandStatusByte(enable_->isChecked(), beepInternal_->isChecked(), beepExternal_->isChecked());
    const int code = bench_.Api().SetWiegandStatus(bench_.state.deviceAddress, status);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Set Wiegand Mode (OK )"));
    else
        bench_.LogResult(code, QStringLiteral("Set Wiegand Mode -"));
}

void WrenConfigPage::SetPortClick() {
    StopLoop();
    int value = 0;
    for (int i = 0; i < 3; ++i)
        value |= inputs_[size_t(i)]->isChecked() ? 1 << i : 0;
    const int code = bench_.Api().SetExtPort(bench_.state.deviceAddress, value);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Set port information (OK)!"));
    else
        bench_.LogResult(code, QStringLiteral("Set port information -"));
}

void WrenConfigPage::GetPortClick() {
    StopLoop();
    std::uint8_t value = 0;
    for (int i = 0; i < 3; ++i)
        value |= (inputs_[size_t(i)]->isChecked() ? 1 << i : 0) | (outputs_[size_t(i)]->isChecked() ? 0x10 << i : 0);
    const int code = bench_.Api().GetPort(bench_.state.deviceAddress, &value);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Get port information -"));
        return;
    }
    // The boxes show the bits as the reader gives them, without the input/output pairing.
    for (int i = 0; i < 3; ++i) {
        for (auto [box, bit] : {std::pair{inputs_[size_t(i)], 1 << i}, std::pair{outputs_[size_t(i)], 0x10 << i}}) {
            const QSignalBlocker quiet(box);
            box->setChecked(value & bit);
        }
    }
    bench_.LogStatus(QStringLiteral("Get port information (OK)!"));
}

}  // namespace qxtool
