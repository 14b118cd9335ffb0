#include "debug_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "hex_pairs.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

// The library's command block: command code, data length, time byte, payload.
constexpr int kBlockSize = 256;

}  // namespace

QStringList DebugPage::PreparedHostCommands(bool second) {
    static const QStringList kCommands = {
        QStringLiteral("<CMD> <DATALENGTH> <TIME> <D0> <D1> ... <Dn-1> <Dn><SPC>:Comment"),
        QStringLiteral("C2 03 00 01 02 :Read RC500 00 00 7F 01 <REG#> "),
        QStringLiteral("C2 04 00 00 02 00 :Write RC500 00 00 7F 00 <REG#> <DATA>  "),
        QStringLiteral("C2 03 00 01 02 :Read RC500 - FIFO"),
        QStringLiteral("C2 03 00 01 04 :Read RC 500 - FIFO Length"),
        QStringLiteral("C2 04 00 00 02 00 :Write RC500 - FIFO"),
        QStringLiteral("C6 04 00 10 00 10 :READE2  "),
        QStringLiteral("C7 05 00 10 00 01 FF :WRITEE2"),
        QStringLiteral("C7 24 00 10 00 20 00 58 3F 3F 19 13 00 00 00 73 08 AD FF 00 41 00 00 06 03 63 63 00 00 00 00 "
                       "08 07 06 0A 02 00 00 :WRITEE2"),
    };
    if (!second)
        return kCommands;
    QStringList firstSix = kCommands.mid(0, 6);
    firstSix[0] += QLatin1Char(' ');
    return firstSix;
}

DebugPage::DebugPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateHostGroup(), 0, 0, 1, 2);
    grid->addWidget(
        CreatePreparedGroup("GroupBoxHostCMD1", QStringLiteral("Host Command 1"), "CB_HostCMD1", "B_SendCMD1", false),
        1, 0, 1, 2);
    grid->addWidget(
        CreatePreparedGroup("GroupBoxHostCMD2", QStringLiteral("Host Command 2"), "CB_HostCMD2", "B_SendCMD2", true), 2,
        0, 1, 2);
    grid->addWidget(CreateRegisterGroup(), 3, 0);
    grid->addWidget(CreateRc500Group(), 3, 1);
    grid->setRowStretch(4, 1);
}

QGroupBox *DebugPage::CreateHostGroup() {
    auto *group = NamedGroup("GroupBoxDebug", QStringLiteral("Host CMD"));
    debugBox_ = NamedCombo("DebugBox", true);
    debugBox_->setMinimumWidth(420);
    debugBox_->setAccessibleName(QStringLiteral("Host CMD"));
    waitForReply_ = NamedCheck("CheckBox2", QStringLiteral("Enable received"));
    auto *checkBox3 = NamedCheck("CheckBox3", QStringLiteral("Delay Receive Enabled"));
    auto *send = NamedButton("Send_Receive", QStringLiteral("Send Host CMD"));
    readReceive_ = NamedButton("Read_Receive", QStringLiteral("Read_Receive"));
    auto *listBox2 = new QListWidget;
    listBox2->setObjectName(QStringLiteral("ListBox2"));
    listBox2->setAccessibleName(QStringLiteral("Replies received"));
    listBox2->setMaximumHeight(60);
    auto *format = new QLabel(QStringLiteral("CTL,CMD1,CMD0,DATA..."), group);
    format->setVisible(false);
    auto *layout = new QGridLayout(group);
    layout->addWidget(debugBox_, 0, 0, 1, 3);
    layout->addWidget(waitForReply_, 1, 0);
    layout->addWidget(checkBox3, 1, 1);
    layout->addWidget(send, 2, 0);
    layout->addWidget(readReceive_, 2, 1);
    layout->addWidget(listBox2, 0, 3, 3, 1);
    connect(send, &QPushButton::clicked, this, &DebugPage::SendReceiveClick);
    connect(readReceive_, &QPushButton::clicked, this, &DebugPage::ReadReceiveClick);
    return group;
}

QGroupBox *DebugPage::CreatePreparedGroup(const char *group, const QString &title, const char *combo,
                                          const char *button, bool second) {
    auto *box = NamedGroup(group, title);
    QComboBox *list = NamedCombo(combo, true);
    list->addItems(PreparedHostCommands(second));
    list->setEditText(QStringLiteral(" "));
    list->setMinimumWidth(520);
    list->setAccessibleName(title + QStringLiteral(" command"));
    auto *send = NamedButton(button, QStringLiteral("Send CMD"));
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(list, 1);
    layout->addWidget(send);
    (second ? hostCmd2_ : hostCmd1_) = list;
    connect(send, &QPushButton::clicked, this, second ? &DebugPage::SendCmd2Click : &DebugPage::SendCmd1Click);
    return box;
}

QGroupBox *DebugPage::CreateRegisterGroup() {
    auto *group = NamedGroup("GroupBoxRegister", QStringLiteral("Read/Write Register"));
    registerAddress_ = NamedEdit("Edit10", QStringLiteral("BF02"), 4);
    registerValue_ = NamedEdit("Edit11", QStringLiteral("00"), 2);
    auto *read = NamedButton("regRead", QStringLiteral("Read"));
    auto *write = NamedButton("regWrite", QStringLiteral("Write"));
    auto *layout = new QGridLayout(group);
    AddCaptionRow(layout, 0, QStringLiteral("Address(Hex)"), registerAddress_);
    AddCaptionRow(layout, 1, QStringLiteral("Value(Hex)"), registerValue_);
    layout->addWidget(read, 2, 0);
    layout->addWidget(write, 2, 1);
    connect(read, &QPushButton::clicked, this, &DebugPage::RegReadClick);
    connect(write, &QPushButton::clicked, this, &DebugPage::RegWriteClick);
    return group;
}

QGroupBox *DebugPage::CreateRc500Group() {
    auto *group = NamedGroup("GroupBoxRC500", QStringLiteral("RC500 Register"));
    rc500Offset_ = NamedEdit("Edit2", QStringLiteral("00"), 4);
    rc500Value_ = NamedEdit("Edit8", QStringLiteral("00"), 2);
    rc500Length_ = NamedSpin("CSpinEdit3", 0, 255, 1);
    auto *read = NamedButton("Button7", QStringLiteral("Read"));
    auto *write = NamedButton("Button8", QStringLiteral("Write"));
    auto *layout = new QGridLayout(group);
    AddCaptionRow(layout, 0, QStringLiteral("Add Offset(Hex)"), rc500Offset_);
    AddCaptionRow(layout, 1, QStringLiteral("Value"), rc500Value_);
    AddCaptionRow(layout, 2, QStringLiteral("Length"), rc500Length_);
    layout->addWidget(read, 3, 0);
    layout->addWidget(write, 3, 1);
    connect(read, &QPushButton::clicked, this, &DebugPage::Rc500ReadClick);
    connect(write, &QPushButton::clicked, this, &DebugPage::Rc500WriteClick);
    return group;
}

int DebugPage::Address() const {
    return bench_.state.deviceAddress;
}

void DebugPage::SendReceiveClick() {
    SendHostCommand(debugBox_->currentText(), waitForReply_->isChecked());
}

void DebugPage::SendCmd1Click() {
    SendHostCommand(hostCmd1_->currentText(), true);
}

void DebugPage::SendCmd2Click() {
    SendHostCommand(hostCmd2_->currentText(), true);
}

// The block is sent with the length its <DATALENGTH> field gives (the frame's
// length byte); text that is not hex sends nothing.
void DebugPage::SendHostCommand(const QString &text, bool wait) {
    const QByteArray latin = text.trimmed().toLatin1();
    const QString command = QString::fromLatin1(latin).section(QLatin1Char(':'), 0, 0).trimmed();
    if (command.isEmpty()) {
        bench_.LogStatus(QStringLiteral("Host command is empty: nothing sent"));
        return;
    }
    uint8_t block[kBlockSize] = {};
    const int count = HexTextToBytes(latin.constData(), block, kBlockSize - 1);
    if (count <= 0) {
        bench_.LogStatus(QStringLiteral("Host command is not hex: nothing sent (") + command + QLatin1Char(')'));
        return;
    }
    int32_t length = count >= 2 ? block[1] : 1;
    if (bench_.Api().GenericCMD(Address(), wait ? 1 : 0, block, &length) != 0)
        return;
    bench_.LogStatus(QStringLiteral("CMD Acknowledge : ") + HexPairsEach(block, qBound(0, length, kBlockSize), u','));
}

void DebugPage::ReadReceiveClick() {
    received_.clear();
    readReceive_->setEnabled(false);
    ReadReceiveStep();
}

// One ReadChar per step, so the window keeps answering while bytes come in.
void DebugPage::ReadReceiveStep() {
    uint8_t record[kBlockSize] = {};
    if (bench_.Api().ReadChar(record) != 0) {
        readReceive_->setEnabled(true);
        bench_.LogStatus(received_);
        return;
    }
    received_ += HexPairsEach(record + 1, record[0], u',');
    QTimer::singleShot(0, this, &DebugPage::ReadReceiveStep);
}

void DebugPage::RefuseAddress(const QLineEdit *edit) {
    bench_.LogStatus(FieldName(edit) + QStringLiteral(" - needs two or four hex digits (high byte first, for example "
                                                      "BF or BF02); nothing was sent"));
}

void DebugPage::RefuseValue(const QLineEdit *edit) {
    bench_.LogStatus(FieldName(edit) + QStringLiteral(" - needs one or two hex digits; nothing was sent"));
}

void DebugPage::RegReadClick() {
    const auto address = HexWordHighFirst(registerAddress_->text());
    if (!address) {
        RefuseAddress(registerAddress_);
        return;
    }
    uint8_t value = 0;
    if (bench_.Api().ReadWriteXdata(Address(), 1, *address, &value) == 0)
        registerValue_->setText(TwoHexDigits(value));
}

void DebugPage::RegWriteClick() {
    const auto address = HexWordHighFirst(registerAddress_->text());
    const auto value = HexByte(registerValue_->text());
    if (!address) {
        RefuseAddress(registerAddress_);
        return;
    }
    if (!value) {
        RefuseValue(registerValue_);
        return;
    }
    uint8_t byte = *value;
    if (bench_.Api().ReadWriteXdata(Address(), 0, *address, &byte) == 0)
        registerValue_->setText(TwoHexDigits(byte));
}

void DebugPage::Rc500ReadClick() {
    const auto address = HexWordHighFirst(rc500Offset_->text());
    if (!address) {
        RefuseAddress(rc500Offset_);
        return;
    }
    uint8_t value = 0;
    if (bench_.Api().CMD_ReadRC500E2(Address(), *address, static_cast<uint8_t>(rc500Length_->value()), &value) == 0)
        rc500Value_->setText(TwoHexDigits(value));
}

void DebugPage::Rc500WriteClick() {
    const auto address = HexWordHighFirst(rc500Offset_->text());
    const auto value = HexByte(rc500Value_->text());
    if (!address) {
        RefuseAddress(rc500Offset_);
        return;
    }
    if (!value) {
        RefuseValue(rc500Value_);
        return;
    }
    if (bench_.Api().CMD_WriteRC500E2(Address(), *address, static_cast<uint8_t>(rc500Length_->value()), *value) == 0)
        rc500Value_->setText(TwoHexDigits(*value));
}

}  // namespace qxtool
