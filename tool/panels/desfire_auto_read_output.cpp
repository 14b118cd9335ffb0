#include "desfire_auto_read_output.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "workbench.h"

namespace qxtool::desfire {

namespace {

const QString kGroupCaption = QStringLiteral("Auto-Read(Wiegand)");

// A caption as shown: "&&" is one ampersand, a single "&" marks a shortcut.
QString Shown(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QChar('&'));
    text.replace(QChar('\x01'), QChar('&'));
    return text.trimmed();
}

QStringList Items(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The group box or sub-page of the MIFARE Plus page that carries the caption.
QWidget *FindGroup(QWidget *page) {
    if (page == nullptr)
        return nullptr;
    for (auto *group : page->findChildren<QGroupBox *>()) {
        if (Shown(group->title()) == kGroupCaption)
            return group;
    }
    for (auto *tabs : page->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (Shown(tabs->tabText(i)) == kGroupCaption)
                return tabs->widget(i);
        }
    }
    return nullptr;
}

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
    controls_.readerAddress = bench.readerAddressList;
    if (QWidget *group = FindGroup(bench.PageNamed(QStringLiteral("TabMifarePlus"))))
        FindOnPage(group);
    StandInForMissing();
}

PlusAutoReadOutput::~PlusAutoReadOutput() = default;

void PlusAutoReadOutput::FindOnPage(QWidget *group) {
    for (auto *box : group->findChildren<QComboBox *>()) {
        const QStringList items = Items(box);
        if (items.contains(QStringLiteral("Wiegand26")))
            controls_.format = box;
        else if (items.contains(QStringLiteral("HEX+Protocol")))
            controls_.serialOutput = box;
        else if (items.contains(QStringLiteral("4-bit Burst")))
            controls_.keyOutput = box;
        else if (items.contains(QStringLiteral("DEC")))
            controls_.dataOutput = box;
        else if (items.contains(QStringLiteral("255")))
            controls_.iso15693Block = box;
    }
    const struct {
        const char *caption;
        QCheckBox *WiegandControls::*box;
    } boxes[] = {{"CSN Reverse", &WiegandControls::csnReverse},
                 {"Reader Enable", &WiegandControls::readerEnable},
                 {"LED / Buzzer Controlle(By external)", &WiegandControls::external},
                 {"UART out enable", &WiegandControls::uartOut},
                 {"Request Idle", &WiegandControls::requestIdle},
                 {"Beep&LED Enable", &WiegandControls::beepLed},
                 {"Key Beep", &WiegandControls::keyBeep}};
    for (auto *check : group->findChildren<QCheckBox *>()) {
        for (const auto &b : boxes) {
            if (Shown(check->text()) == QLatin1String(b.caption))
                controls_.*b.box = check;
        }
    }
    controls_.block = group->findChild<QSpinBox *>();
    for (auto *edit : group->findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(edit->parentWidget()) == nullptr && edit->maxLength() <= 12) {
            controls_.keyA = edit;
            break;
        }
    }
    controls_.cardType = group->findChild<QButtonGroup *>();
}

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
