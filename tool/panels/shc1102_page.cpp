#include "shc1102_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <vector>

#include "card_routines.h"
#include "hex_pairs.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

QString BlockNumber(int block) {
    return QStringLiteral("%1 ").arg(block, 2, 10, QLatin1Char('0'));
}

// Exactly four separated hex pairs.
bool FourBytes(const QString &text, uint8_t *out) {
    const QByteArray latin = text.trimmed().toLatin1();
    return HexTextToBytes(latin.constData(), out, 4) == 4;
}

}  // namespace

Shc1102Page::Shc1102Page(Workbench &bench, QWidget *parent)
    : QWidget(parent), bench_(bench), routines_(std::make_unique<CardRoutines>(bench)) {
    auto *notes =
        new QLabel(QStringLiteral("Block00-01: CID,MID,UID (Read only)\nBlock02-07: Free data\n"
                                  "Block08: Key\nBlock12-17: Data protected by the key"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateCardGroup(), 0, 0);
    grid->addWidget(notes, 1, 0, Qt::AlignTop);
    grid->addWidget(CreateBlockGroup(), 0, 1, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
}

Shc1102Page::~Shc1102Page() = default;

QGroupBox *Shc1102Page::CreateCardGroup() {
    auto *group = NamedGroup("GroupBoxShcCard", QStringLiteral("SHC1102"));
    auto *requestIdle = NamedButton("BitShcRequestIdle", QStringLiteral("Request Idle"));
    auto *requestAll = NamedButton("BitShcRequestAll", QStringLiteral("Request All"));
    auto *auth = NamedButton("BitShcAuth", QStringLiteral("Auth"));
    auto *halt = NamedButton("BitShcHalt", QStringLiteral("Halt"));
    key_ = NamedCombo("EditShc1102Key", true);
    key_->addItems({QStringLiteral("FF FF FF FF"), QStringLiteral("A0 A1 A2 A3"), QStringLiteral("B0 B1 B2 B3"),
                    QStringLiteral("00 00 00 00")});
    key_->setCurrentIndex(1);
    auto *grid = new QGridLayout(group);
    grid->addWidget(requestIdle, 0, 0);
    grid->addWidget(requestAll, 0, 1);
    AddCaptionRow(grid, 1, QStringLiteral("Key"), key_);
    grid->addWidget(auth, 2, 0);
    grid->addWidget(halt, 2, 1);
    connect(requestIdle, &QPushButton::clicked, this, [this] { routines_->Request(true); });
    connect(requestAll, &QPushButton::clicked, this, [this] { routines_->Request(false); });
    connect(auth, &QPushButton::clicked, this, &Shc1102Page::AuthClick);
    connect(halt, &QPushButton::clicked, this, &Shc1102Page::HaltClick);
    return group;
}

QGroupBox *Shc1102Page::CreateBlockGroup() {
    auto *group = NamedGroup("GroupBoxShcData", QStringLiteral("Data"));
    auto *grid = new QGridLayout(group);
    for (int block = 0; block < kBlocks; ++block) {
        const QByteArray name = "EditShc1102Data" + QByteArray::number(block);
        data_[block] = NamedEdit(name.constData(), QStringLiteral("FF FF FF FF"), 12);
        grid->addWidget(CaptionFor(QStringLiteral("Block") + BlockNumber(block).trimmed(), data_[block]), block, 0);
        grid->addWidget(data_[block], block, 1);
    }
    auto *read = NamedButton("BitShcRead", QStringLiteral("Read"));
    auto *write = NamedButton("BitShcWrite", QStringLiteral("Wite"));
    grid->addWidget(read, kBlocks, 0);
    grid->addWidget(write, kBlocks, 1);
    connect(read, &QPushButton::clicked, this, &Shc1102Page::ReadClick);
    connect(write, &QPushButton::clicked, this, &Shc1102Page::WriteClick);
    return group;
}

int Shc1102Page::Address() const {
    return bench_.state.deviceAddress;
}

void Shc1102Page::AuthClick() {
    uint8_t key[4] = {};
    if (!FourBytes(key_->currentText(), key)) {
        bench_.LogStatus(QStringLiteral("Auth SHC1102 - the key needs four hex pairs, for example A0 A1 A2 A3"));
        return;
    }
    bench_.LogResult(bench_.Api().SHC1102_Auth(Address(), key), QStringLiteral("Auth SHC1102 "));
}

void Shc1102Page::HaltClick() {
    bench_.LogResult(bench_.Api().SHC1102_Halt(Address()), QStringLiteral("Halt SHC1102 "));
}

// Every block is tried, also after a failing one; a failing block keeps its edit.
void Shc1102Page::ReadClick() {
    for (int block = 0; block < kBlocks; ++block) {
        uint8_t bytes[kReplyBufferSize] = {};
        const int code = bench_.Api().SHC1102_Read(Address(), static_cast<uint8_t>(block), bytes);
        if (code == 0)
            data_[block]->setText(HexPairsEach(bytes, 4, u' '));
        bench_.LogResult(code, QStringLiteral("Read SHC1102 Block ") + BlockNumber(block));
    }
}

// The blocks 2-15 are checked first: when one does not hold four hex pairs nothing is written.
void Shc1102Page::WriteClick() {
    std::vector<std::array<uint8_t, 4>> blocks(kBlocks);
    for (int block = kFirstWritable; block < kBlocks; ++block) {
        if (!FourBytes(data_[block]->text(), blocks[size_t(block)].data())) {
            bench_.LogStatus(QStringLiteral("Write SHC1102 Block ") + BlockNumber(block) +
                             QStringLiteral("- the block needs four hex pairs; nothing was written"));
            return;
        }
    }
    for (int block = kFirstWritable; block < kBlocks; ++block) {
        const int code =
            bench_.Api().SHC1102_Write(Address(), static_cast<uint8_t>(block), blocks[size_t(block)].data());
        bench_.LogResult(code, QStringLiteral("Write SHC1102 Block ") + BlockNumber(block));
    }
}

}  // namespace qxtool
