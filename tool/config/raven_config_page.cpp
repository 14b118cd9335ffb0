#include "raven_config_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "auto_read_switch.h"
#include "config_widgets.h"
#include "kite_option_group.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

RavenConfigPage::RavenConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, QStringLiteral("Raven"), {}), 0, 0);
    grid->addWidget(CreateReadGroup(), 1, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
}

QGroupBox *RavenConfigPage::CreateReadGroup() {
    auto *group = new QGroupBox(QStringLiteral("Wiegand Option (Read Automatically)"));
    group->setObjectName(QStringLiteral("RavenWiegandOption"));
    block_ = DigitsEdit("RavenBlock", QStringLiteral("0"));
    keyA_ = NamedEdit("RavenKeyA", QStringLiteral("FF FF FF FF FF FF"), 17);
    auto *set = NamedButton("btRavenSet", QStringLiteral("Set"));
    MarkSettingsWriter(set);
    auto *setWiegand = NamedCheck("cbRavenSetWiegand", QStringLiteral("Set Wiegand"), false);
    auto *run = NamedButton("btRavenAutoRead", QStringLiteral("Auto Read"));
    auto *stop = NamedButton("btRavenStop", QStringLiteral("STOP"));
    auto *defaults = NamedButton("btRavenDefault", QStringLiteral("Default Setting"));
    defaults->setVisible(false);
    loop_ = new AutoReadSwitch(bench_, this, setWiegand, run, stop, [this] { SetClick(); });
    auto *notes =
        new QLabel(QStringLiteral("Note: this function needs the Raven reader with the auto-read firmware.\n"
                                  "Block 0: the reader reads the card UID; any other block: the data of that block.\n"
                                  "Keep the card away from the reader while you press \"Set\"."));
    notes->setObjectName(QStringLiteral("RavenNotes"));

    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Mifare Block"), block_);
    AddCaptionRow(grid, 1, QStringLiteral("Key A"), keyA_);
    grid->addWidget(set, 2, 0);
    grid->addWidget(setWiegand, 2, 1);
    grid->addWidget(run, 3, 0);
    grid->addWidget(stop, 3, 1);
    grid->addWidget(defaults, 4, 0);
    grid->addWidget(notes, 5, 0, 1, 2);
    connect(set, &QPushButton::clicked, this, &RavenConfigPage::SetClick);
    return group;
}

void RavenConfigPage::StopLoop() {
    loop_->StopIfRunning();
}

void RavenConfigPage::SetClick() {
    int block = 0;
    std::uint8_t key[6] = {};
    if (!ReadBlockNumber(bench_, block_, &block) || !ReadSeparatedKey(bench_, keyA_, key))
        return;
    QWidget *kitePage = bench_.PageNamed(QStringLiteral("TabKiteConfig"));
    auto *kite = kitePage != nullptr ? kitePage->findChild<KiteOptionGroup *>() : nullptr;
    KiteOutputOptions o = kite != nullptr ? kite->Options() : KiteOutputOptions{};
    o.block = block;
    o.csnReverse = false;
    o.uartOut = bench_.state.portName != QLatin1String("USB");
    o.dataWindows = DataWindows(bench_);
    KiteSendTexts texts;
    texts.ok = " Auto-Read  ---ok!";
    texts.errorPrefix = ": Auto-Read -";
    texts.logStore = false;
    if (SendKiteSettings(bench_, BuildKiteSettings(o), key, texts) == 0 && loop_->Running())
        loop_->Restart();
}

}  // namespace qxtool
