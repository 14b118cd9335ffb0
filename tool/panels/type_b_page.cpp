#include "type_b_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "generic_reply.h"
#include "hex_entry.h"
#include "hex_key_filter.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "stepped_task.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kBlocks = 16;
constexpr int kBlockBytes = 4;
constexpr uint8_t kReadFrame = 0x08, kWriteFrame = 0x09;
constexpr uint8_t kWakeUp = 0x08;  // request parameter: wake up halted cards too
constexpr int kPupiOffset = 1;     // the ATQB: 0x50, PUPI, application data, protocol info
constexpr int kMaxCommand = 253;

QComboBox *CommandBox(const char *name) {
    QComboBox *box = NamedCombo(name, true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(260);
    return box;
}

}  // namespace

TypeBPage::TypeBPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *column = new QVBoxLayout(this);
    column->addWidget(CreateCardGroup());
    column->addWidget(CreateCommandGroup());
    column->addWidget(CreateBlocksGroup(), 1);
    readTask_ = new SteppedTask(progress_, stop_, this);
    connect(readTask_, &SteppedTask::runningChanged, readAll_,
            [this](bool running) { readAll_->setEnabled(!running); });
}

QGroupBox *TypeBPage::CreateCardGroup() {
    auto *group = NamedGroup("gbTypeBCard", "Type B card");
    afi_ = NewHexEdit("edtTypeBAFI", 2, QStringLiteral("00"));
    wakeUp_ = NamedCheck("cbTypeBWakeUp", "Wake up halted cards");
    pupi_ = NewHexEdit("edtTypeBPUPI", 8, QStringLiteral("00000000"));
    attrib_ = NewHexEdit("edtTypeBAttrib", 8, QStringLiteral("00080100"));
    atqb_ = NamedReadOnlyEdit("edtTypeBATQB");
    auto *grid = new QGridLayout(group);
    grid->addWidget(CaptionFor("AFI (hex)", afi_), 0, 0);
    grid->addWidget(afi_, 0, 1);
    grid->addWidget(wakeUp_, 0, 2, 1, 2);
    grid->addWidget(CaptionFor("ATQB", atqb_), 2, 0);
    grid->addWidget(atqb_, 2, 1, 1, 3);
    grid->addWidget(CaptionFor("PUPI (hex)", pupi_), 3, 0);
    grid->addWidget(pupi_, 3, 1);
    grid->addWidget(CaptionFor("Attrib parameters (hex)", attrib_), 3, 2);
    grid->addWidget(attrib_, 3, 3);
    const struct {
        const char *name, *text;
        void (TypeBPage::*slot)();
        int row, column;
    } buttons[] = {
        {"btnTypeBRequest", "Request", &TypeBPage::BtnRequestClick, 1, 0},
        {"btnTypeBAnticoll", "Anticollision", &TypeBPage::BtnAnticollClick, 1, 1},
        {"btnRequestAB", "Request A/B", &TypeBPage::BtnRequestABClick, 1, 2},
        {"btnSetTypeB", "Type B Mode", &TypeBPage::BtnSetTypeBClick, 1, 3},
        {"btnTypeBSelect", "Attrib (Select)", &TypeBPage::BtnSelectClick, 4, 0},
        {"btnTypeBHalt", "Halt", &TypeBPage::BtnHaltClick, 4, 1},
    };
    for (const auto &b : buttons) {
        auto *button = NamedButton(b.name, b.text);
        grid->addWidget(button, b.row, b.column);
        connect(button, &QPushButton::clicked, this, b.slot);
    }
    return group;
}

QGroupBox *TypeBPage::CreateCommandGroup() {
    auto *group = NamedGroup("gbGenericB", "Generic_B Command");
    commands_ = CommandBox("ComboBox_Data");
    commandsEx_ = CommandBox("ComboBox_DataEx");
    crc_ = NamedCheck("cbTypeB_CRC", "CRC Enable");
    crc_->setChecked(true);
    timeout_ = NamedEdit("edtTypeB_TimeOut", QStringLiteral("100"), 3);
    KeyFilter::Install(timeout_, KeyFilter::Kind::Decimal);
    auto *send = NamedButton("btnGenericB", "Send");
    auto *sendEx = NamedButton("btnGenericBEx", "Send Ex");
    auto *grid = new QGridLayout(group);
    grid->addWidget(CaptionFor("Generic_B command", commands_), 0, 0);
    grid->addWidget(commands_, 0, 1, 1, 3);
    grid->addWidget(send, 0, 4);
    grid->addWidget(CaptionFor("Generic_BEx command", commandsEx_), 1, 0);
    grid->addWidget(commandsEx_, 1, 1, 1, 3);
    grid->addWidget(sendEx, 1, 4);
    grid->addWidget(crc_, 2, 1);
    grid->addWidget(CaptionFor("TimeOut", timeout_), 2, 2);
    grid->addWidget(timeout_, 2, 3);
    grid->addWidget(NoteLabel(QStringLiteral("Hex pairs separated by blanks; a colon starts a comment.")), 3, 0, 1, 5);
    connect(send, &QPushButton::clicked, this, &TypeBPage::BtnGenericBClick);
    connect(sendEx, &QPushButton::clicked, this, &TypeBPage::BtnGenericBExClick);
    return group;
}

QGroupBox *TypeBPage::CreateBlocksGroup() {
    auto *group = NamedGroup("gbTypeBBlocks", "Blocks");
    block_ = NamedSpin("spTypeBBlock", 0, kBlocks - 1, 0);
    blockData_ = NewHexEdit("edtTypeBBlockData", 2 * kBlockBytes, QStringLiteral("00000000"));
    auto *read = NamedButton("btnTypeBReadBlock", "Read Block");
    auto *write = NamedButton("btnTypeBWriteBlock", "Write Block");
    readAll_ = NamedButton("btnTypeBReadAll", "Read All");
    stop_ = NamedButton("btnTypeBStop", "STOP");
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("pbTypeBProgress"));
    blocks_ = new QPlainTextEdit;
    blocks_->setObjectName(QStringLiteral("memTypeBData"));
    blocks_->setReadOnly(true);
    blocks_->setAccessibleName(QStringLiteral("Blocks read"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, "Block", block_);
    grid->addWidget(CaptionFor("Block data (8 hex digits)", blockData_), 0, 2);
    grid->addWidget(blockData_, 0, 3);
    grid->addWidget(read, 1, 0);
    grid->addWidget(write, 1, 1);
    grid->addWidget(readAll_, 1, 2);
    grid->addWidget(stop_, 1, 3);
    grid->addWidget(progress_, 2, 0, 1, 4);
    grid->addWidget(blocks_, 3, 0, 1, 4);
    connect(read, &QPushButton::clicked, this, &TypeBPage::BtnReadBlockClick);
    connect(write, &QPushButton::clicked, this, &TypeBPage::BtnWriteBlockClick);
    connect(readAll_, &QPushButton::clicked, this, &TypeBPage::BtnReadAllClick);
    return group;
}

void TypeBPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The main window reads the settings after building the pages; the Generic_BEx list follows
    // them when the page is first shown.
    if (exListLoaded_)
        return;
    exListLoaded_ = true;
    for (const std::string &key : bench_.Settings().Keys("Generic_B1"))
        commandsEx_->addItem(QString::fromStdString(key));
}

void TypeBPage::ShowAtqb(const uint8_t *atqb, int length) {
    atqb_->setText(HexPairs(atqb, length, QStringLiteral(" ")));
    if (length >= kPupiOffset + 4)
        pupi_->setText(HexPairs(atqb + kPupiOffset, 4));
}

std::optional<QByteArray> TypeBPage::Pupi() {
    return HexBytes(bench_, pupi_, QStringLiteral("PUPI"), 4, 4);
}

void TypeBPage::BtnRequestClick() {
    const auto afi = HexBytes(bench_, afi_, QStringLiteral("AFI"), 1, 1);
    if (!afi)
        return;
    uint8_t atqb[kReplyBufferSize] = {};
    int32_t count = 0;
    const int code = bench_.Api().RequestType_B(bench_.state.deviceAddress, uint8_t(afi->at(0)),
                                                wakeUp_->isChecked() ? kWakeUp : 0, atqb, &count);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Request Type B -"));
        return;
    }
    count = std::clamp<int32_t>(count, 0, kReplyBufferSize - 1);
    ShowAtqb(atqb, count);
    bench_.LogStatus(QStringLiteral("Request Type B (OK) ATQB:") + HexPairs(atqb, count));
}

void TypeBPage::BtnAnticollClick() {
    uint8_t cards = 0, atqb[kReplyBufferSize] = {};
    const int code = bench_.Api().AntiType_B(bench_.state.deviceAddress, &cards, atqb);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Anticollision Type B -"));
        return;
    }
    constexpr int kAtqbBytes = 12;
    ShowAtqb(atqb, kAtqbBytes);
    bench_.LogStatus(QStringLiteral("Anticollision Type B (OK - %1 card(s)) ATQB:").arg(cards) +
                     HexPairs(atqb, kAtqbBytes));
}

void TypeBPage::BtnRequestABClick() {
    int32_t type = 0;
    uint8_t bytes[kReplyBufferSize] = {};
    const int code = bench_.Api().Request_AB(bench_.state.deviceAddress, &type, bytes);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Request A/B -"));
        return;
    }
    if (type == 1) {
        constexpr int kAtqbBytes = 12;
        ShowAtqb(bytes, kAtqbBytes);
        bench_.LogStatus(QStringLiteral("Request A/B (OK) Type B ATQB:") + HexPairs(bytes, kAtqbBytes));
    } else {
        bench_.LogStatus(QStringLiteral("Request A/B (OK) Type A UID:") + HexPairs(bytes, 4));
    }
}

void TypeBPage::BtnSetTypeBClick() {
    const int code = bench_.Api().SetTypeB(bench_.state.deviceAddress);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Set reader to Type B mode (OK)"));
    else
        bench_.LogResult(code, QStringLiteral("Set reader to Type B mode -"));
}

void TypeBPage::BtnSelectClick() {
    const auto pupi = Pupi();
    const auto p = pupi ? HexBytes(bench_, attrib_, QStringLiteral("Attrib parameters"), 4, 4) : std::nullopt;
    if (!p)
        return;
    const int code =
        bench_.Api().SelectType_B(bench_.state.deviceAddress, reinterpret_cast<const uint8_t *>(pupi->constData()),
                                  uint8_t(p->at(0)), uint8_t(p->at(1)), uint8_t(p->at(2)), uint8_t(p->at(3)));
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Select Type B PUPI:[") + HexPairs(*pupi) + QStringLiteral("](OK)"));
    else
        bench_.LogResult(code, QStringLiteral("Select Type B -"));
}

void TypeBPage::BtnHaltClick() {
    const auto pupi = Pupi();
    if (!pupi)
        return;
    const int code =
        bench_.Api().Halt_B(bench_.state.deviceAddress, reinterpret_cast<const uint8_t *>(pupi->constData()));
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Halt Type B PUPI:[") + HexPairs(*pupi) + QStringLiteral("](OK)"));
    else
        bench_.LogResult(code, QStringLiteral("Halt Type B -"));
}

std::optional<QByteArray> TypeBPage::ReadBlock(int block) {
    uint8_t buffer[kReplyBufferSize] = {kReadFrame, uint8_t(block)};
    uint8_t length = 2;
    const int code = bench_.Api().Generic_B(bench_.state.deviceAddress, &length, buffer);
    if (code != 0 || length < kBlockBytes) {
        if (code != 0)
            bench_.LogResult(code, QStringLiteral("Type B Read block %1 -").arg(block));
        else
            bench_.LogStatus(
                QStringLiteral("Type B Read block %1 - the card answered %2 bytes").arg(block).arg(length));
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char *>(buffer), kBlockBytes);
}

void TypeBPage::BtnReadBlockClick() {
    const int block = block_->value();
    if (const auto bytes = ReadBlock(block)) {
        blockData_->setText(HexPairs(*bytes));
        bench_.LogStatus(QStringLiteral("Type B Read block %1 (OK): ").arg(block) +
                         HexPairs(*bytes, QStringLiteral(" ")));
    }
}

void TypeBPage::BtnWriteBlockClick() {
    const auto bytes = HexBytes(bench_, blockData_, QStringLiteral("Block data"), kBlockBytes, kBlockBytes);
    if (!bytes)
        return;
    const int block = block_->value();
    uint8_t buffer[kReplyBufferSize] = {kWriteFrame, uint8_t(block)};
    std::copy_n(bytes->constData(), kBlockBytes, reinterpret_cast<char *>(buffer + 2));
    uint8_t length = 2 + kBlockBytes;
    // The library writes, waits 200 ms and reads the block back: -1 when it differs.
    const int code = bench_.Api().Generic_B(bench_.state.deviceAddress, &length, buffer);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Type B Write block %1 [").arg(block) + HexPairs(*bytes) +
                         QStringLiteral("](OK)"));
    else if (code == -1)
        bench_.LogStatus(
            QStringLiteral("Type B Write block %1 - the block read back differs (or no answer)").arg(block));
    else
        bench_.LogResult(code, QStringLiteral("Type B Write block %1 -").arg(block));
}

void TypeBPage::BtnReadAllClick() {
    if (readTask_->Running())
        return;
    blocks_->clear();
    readTask_->Start(
        kBlocks,
        [this](int block) {
            const auto bytes = ReadBlock(block);
            if (bytes)
                blocks_->appendPlainText(QStringLiteral("Block %1: ").arg(block, 2, 10, QLatin1Char('0')) +
                                         HexPairs(*bytes, QStringLiteral(" ")));
            return bytes.has_value();
        },
        [this](bool completed) {
            if (completed)
                bench_.LogStatus(QStringLiteral("Type B Read block 0 to %1 (OK)").arg(kBlocks - 1));
        });
}

std::optional<QByteArray> TypeBPage::CommandBytes(const QComboBox *box) {
    const QByteArray text = box->currentText().toLatin1();
    uint8_t bytes[kMaxCommand] = {};
    const int count = HexTextToBytes(text.constData(), bytes, sizeof bytes);
    if (count <= 0) {
        bench_.LogStatus(QStringLiteral("Error: the command must be hex pairs separated by blanks (at most %1), "
                                        "a colon starts a comment")
                             .arg(kMaxCommand));
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char *>(bytes), count);
}

void TypeBPage::Remember(QComboBox *box, const char *section) {
    const QString text = box->currentText().trimmed();
    if (box->findText(text, Qt::MatchExactly) >= 0)
        return;
    box->addItem(text);
    // A key holding '=' or starting a section or comment would not read back as the same key.
    if (text.contains(u'=') || text.startsWith(u'[') || text.startsWith(u';'))
        return;
    QString error;
    if (!bench_.WriteSetting(QString::fromLatin1(section), text, QString(), &error))
        bench_.LogStatus(QStringLiteral("The command was not stored: ") + error);
}

void TypeBPage::BtnGenericBClick() {
    const auto command = CommandBytes(commands_);
    if (!command)
        return;
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy(command->cbegin(), command->cend(), reinterpret_cast<char *>(buffer));
    uint8_t length = uint8_t(command->size());
    const int code = bench_.Api().Generic_B(bench_.state.deviceAddress, &length, buffer);
    LogGenericReply(bench_, code, buffer, length);
    Remember(commands_, "Generic_B");
}

void TypeBPage::BtnGenericBExClick() {
    bool number = false;
    const int timeout = timeout_->text().toInt(&number);
    if (!number || timeout < 0 || timeout > 255) {
        bench_.LogStatus(QStringLiteral("Error: please input the TimeOut value (0-255)"));
        return;
    }
    const auto command = CommandBytes(commandsEx_);
    if (!command)
        return;
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy(command->cbegin(), command->cend(), reinterpret_cast<char *>(buffer));
    uint8_t length = uint8_t(command->size());
    const int code = bench_.Api().Generic_BEx(bench_.state.deviceAddress, crc_->isChecked() ? 1 : 0, uint8_t(timeout),
                                              &length, buffer);
    LogGenericReply(bench_, code, buffer, length);
    Remember(commandsEx_, "Generic_B1");
}

}  // namespace qxtool
