#include "desfire_auto_read_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "mifare_plus_page.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

QComboBox *StandInList(QWidget *owner, const QStringList &items, const QString &current) {
    auto *box = new QComboBox(owner);
    box->addItems(items);
    box->setCurrentText(current);
    return box;
}

QCheckBox *StandInBox(QWidget *owner, bool ticked) {
    auto *box = new QCheckBox(owner);
    box->setChecked(ticked);
    return box;
}

}  // namespace

PlusAutoReadOutput::PlusAutoReadOutput(Workbench &bench) : standIns_(std::make_unique<QWidget>()) {
    // The MIFARE Plus page sits in the page table under both of its names; the one built is used.
    for (const char *name : {"TabMifarePlus", "Tab_MifarePlus"}) {
        if (auto *plus = qobject_cast<MifarePlusPage *>(bench.PageNamed(QString::fromLatin1(name)))) {
            controls_ = plus->AutoReadControls();
            break;
        }
    }
    controls_.readerAddress = bench.readerAddressList;
    StandInForMissing();
}

PlusAutoReadOutput::~PlusAutoReadOutput() = default;

void PlusAutoReadOutput::StandInForMissing() {
    QWidget *owner = standIns_.get();
    auto &c = controls_;
    if (!c.format)
        c.format = StandInList(owner, HeronFormatItems(), QStringLiteral("Wiegand26"));
    if (!c.serialOutput)
        c.serialOutput = StandInList(owner, SerialOutputItems(), QStringLiteral("HEX+Protocol"));
    if (!c.keyOutput)
        c.keyOutput = StandInList(owner, KeyOutputItems(), QStringLiteral("4-bit Burst"));
    if (!c.dataOutput)
        c.dataOutput = StandInList(owner, DataOutputItems(), QStringLiteral("DEC"));
    if (!c.iso15693Block)
        c.iso15693Block = StandInList(owner, Iso15693BlockItems(), QStringLiteral("0"));
    const struct {
        QCheckBox *WiegandControls::*box;
        bool ticked;
    } boxes[] = {{&WiegandControls::csnReverse, false}, {&WiegandControls::readerEnable, true},
                 {&WiegandControls::external, false},   {&WiegandControls::uartOut, true},
                 {&WiegandControls::requestIdle, true}, {&WiegandControls::beepLed, true},
                 {&WiegandControls::keyBeep, true}};
    for (const auto &b : boxes) {
        if (!(c.*b.box))
            c.*b.box = StandInBox(owner, b.ticked);
    }
    if (!c.block) {
        c.block = new QSpinBox(owner);
        c.block->setRange(0, 256);
    }
    if (!c.keyA)
        c.keyA = new QLineEdit(QStringLiteral("FFFFFFFFFFFF"), owner);
}

int PlusAutoReadOutput::Send(Workbench &bench) const {
    return ApplyWiegandMode(bench, controls_, false);
}

}  // namespace qxtool::desfire
