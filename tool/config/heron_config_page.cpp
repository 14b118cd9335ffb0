/*
 * Builds the settings page with its option group and connects SET, GET, the defaults dialog and
 * the auto-read loop. controls_ is the shared record: CreateOptionGroup fills it, ApplyWiegandMode
 * and LoadWiegandMode work on it, and RestoreDefaults resets it. Actions that talk to the reader
 * call StopLoop first, except RunWiegandStatus, which runs before the loop starts. On "Run" the
 * order is status, optional settings, then the worker.
 */
#include "heron_config_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "auto_read_group.h"
#include "auto_read_switch.h"
#include "config_widgets.h"
#include "default_setting_dialog.h"
#include "heron_desfire_settings.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

HeronConfigPage::HeronConfigPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    // The setup group gets StopLoop as its action. The lambda looks at loop_ when it is called, so
    // it may be created before loop_ is set.
    setup_ = new ReaderSetupGroup(
        bench_, QStringLiteral("Heron"), [this] { StopLoop(); }, false);
    auto *run = new AutoReadGroup(
        bench_, this, QStringLiteral("Heron"), [this] { SetClick(); }, false, [this] { RunWiegandStatus(); });
    loop_ = run->Loop();
    // The left groups one under the other at their own height beside the taller option group: the
    // room left over stays below them, not inside a group.
    auto *left = new QVBoxLayout;
    left->addWidget(setup_);
    left->addWidget(run);
    left->addStretch(1);
    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addWidget(CreateOptionGroup(), 0, 1);
    grid->addWidget(new HeronDesfireSettings(bench_, [this] { StopLoop(); }), 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
}

// Must run before SetClick, GetClick or RestoreDefaults, which use set_ and controls_ without
// testing for null; the constructor sees to that.
QGroupBox *HeronConfigPage::CreateOptionGroup() {
    auto *group = new QGroupBox(QStringLiteral("Wiegand Option"));
    group->setObjectName(QStringLiteral("HeronWiegandOption"));
    WiegandControls &c = controls_;
    // This list belongs to the workbench and is shared, so it isn't added to the group's layout
    // and RestoreDefaults leaves it alone.
    c.readerAddress = bench_.readerAddressList;
    c.format = NamedList("HeronFormat", HeronFormatItems());
    c.serialOutput = NamedList("HeronSerialOutput", SerialOutputItems());
    c.keyOutput = NamedList("HeronKeyOutput", KeyOutputItems());
    c.dataOutput = NamedList("HeronDataOutput", DataOutputItems());
    c.csnReverse = NamedCheck("HeronCsnReverse", QStringLiteral("CSN Reverse"), false);
    c.readerEnable = NamedCheck("HeronReaderEnable", QStringLiteral("Reader Enable"), true);
    c.uartOut = NamedCheck("HeronUartOut", QStringLiteral("UART out enable"), true);
    c.requestIdle = NamedCheck("HeronRequestIdle", QStringLiteral("Request Idle"), true);
    c.beepLed = NamedCheck("HeronBeepLed", QStringLiteral("Beep&&LED Enable"), true);
    c.keyBeep = NamedCheck("HeronKeyBeep", QStringLiteral("Key Beep"), true);
    c.external = NamedCheck("HeronExternal", QStringLiteral("LED / Buzzer Controlle(By external)"), false);
    c.block = NamedSpin("HeronBlock", 0, 256, 0);
    // Twelve hex digits make a key of six bytes.
    c.keyA = HexDigitsEdit("HeronKeyA", QStringLiteral("FFFFFFFFFFFF"), 12);
    c.iso15693Block = NamedList("HeronIso15693Block", Iso15693BlockItems());

    auto *grid = new QGridLayout(group);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Output Format", c.format},        {"Serial Output", c.serialOutput}, {"Key Output", c.keyOutput},
        {"Data Output", c.dataOutput},      {"Mifare Block", c.block},         {"Key A", c.keyA},
        {"ISO15693 Block", c.iso15693Block}};
    for (const auto &[label, control] : rows) {
        // rowCount() is read again for each entry, so a new entry in the table above needs no row
        // number.
        const int row = grid->rowCount();
        AddCaptionRow(grid, row, QString::fromLatin1(label), control);
    }
    // The switches two a row under the lists, so that the group fits beside the reader settings.
    auto *switches = new QGridLayout;
    int index = 0;
    for (QCheckBox *box : {c.csnReverse, c.readerEnable, c.uartOut, c.requestIdle, c.beepLed, c.keyBeep}) {
        // Index 4 goes to row 2, column 0 and index 5 to row 2, column 1. After the six boxes
        // index is 6, which puts the external switch in row 3.
        switches->addWidget(box, index / 2, index % 2);
        ++index;
    }
    switches->addWidget(c.external, index / 2, 0, 1, 2);  // the long caption gets a row of its own
    int row = grid->rowCount();
    grid->addLayout(switches, row, 0, 1, 2);

    set_ = NamedButton("btHeronSet", QStringLiteral("SET"));
    auto *get = NamedButton("btHeronGet", QStringLiteral("GET"));
    auto *defaults = NamedButton("btHeronDefault", QStringLiteral("Default setting"));
    MarkSettingsWriter(set_);
    // Read again because the switches have just taken the row found before.
    row = grid->rowCount();
    grid->addWidget(set_, row, 0);
    grid->addWidget(get, row, 1);
    grid->addWidget(defaults, row + 1, 0, 1, 2);
    connect(set_, &QPushButton::clicked, this, &HeronConfigPage::SetClick);
    connect(get, &QPushButton::clicked, this, &HeronConfigPage::GetClick);
    // The loop is stopped before the dialog opens, even if the user then cancels. The restore
    // action changes controls only; the values reach the reader with the next SET.
    connect(defaults, &QPushButton::clicked, this, [this] {
        StopLoop();
        DefaultSettingDialog::Open(
            bench_, this, [this] { RestoreDefaults(); }, true);
    });
    return group;
}

void HeronConfigPage::StopLoop() {
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

// Runs from the SET button and also from "Run" after a Yes to "Set Wiegand". In that second case
// the worker is started after this returns, so stopping the loop here does not undo the start.
void HeronConfigPage::SetClick() {
    StopLoop();
    // SET stays disabled while the settings are sent and is enabled again whatever the outcome.
    set_->setEnabled(false);
    ApplyWiegandMode(bench_, controls_, true);
    set_->setEnabled(true);
}

void HeronConfigPage::GetClick() {
    StopLoop();
    LoadWiegandMode(bench_, controls_);
}

// Called by the auto-read switch ahead of the settings question. A failure here is logged and does
// not keep the loop from starting.
void HeronConfigPage::RunWiegandStatus() {
    std::uint8_t record[100] = {};
    const int read = bench_.Api().GetWiegandMode(bench_.state.deviceAddress, record);
    // Takes the two low bits of the fourth settings byte and sets bit 4: a byte of 06 gives 12
    // hex. If the settings can't be read, both low bits are taken as set, giving 13 hex.
    const int status = read == 0 ? 0x10 | (record[3] & 0x03) : 0x13;
    // Leaves 200 ms between the two reader commands. The sleep blocks the calling thread, so the
    // window doesn't react meanwhile when "Run" was clicked.
    QThread::msleep(200);
    const int code = bench_.Api().SetWiegandStatus(bench_.state.deviceAddress, status);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Runing Wiegand Mode!"));
    else
        bench_.LogResult(code, QStringLiteral(" Run Wiegand Mode -"));
}

// These values repeat the ones given in CreateOptionGroup, so a changed start value has to be
// changed in both places. A new control has to be added here too.
void HeronConfigPage::RestoreDefaults() {
    const WiegandControls &c = controls_;
    for (QComboBox *list : {c.format, c.serialOutput, c.keyOutput, c.dataOutput, c.iso15693Block})
        list->setCurrentIndex(0);
    for (QCheckBox *box : {c.readerEnable, c.uartOut, c.requestIdle, c.beepLed, c.keyBeep})
        box->setChecked(true);
    c.csnReverse->setChecked(false);
    c.external->setChecked(false);
    c.block->setValue(0);
    c.keyA->setText(QStringLiteral("FFFFFFFFFFFF"));
}

}  // namespace qxtool
