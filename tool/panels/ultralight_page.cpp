#include "ultralight_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "card_routines.h"
#include "hex_pairs.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

UltraLightPage::UltraLightPage(Workbench &bench, QWidget *parent)
    : QWidget(parent), bench_(bench), routines_(std::make_unique<CardRoutines>(bench)) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateCardGroup(), 0, 0);
    grid->addWidget(CreatePageGroup(), 1, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    StartPageChanged();
}

UltraLightPage::~UltraLightPage() = default;

QWidget *UltraLightPage::CreateCardGroup() {
    auto *group = NamedGroup("GroupBoxULCard", QStringLiteral("Card"));
    auto *requestIdle = NamedButton("BitULRequestIdle", QStringLiteral("Request Idle"));
    auto *requestAll = NamedButton("BitULRequestAll", QStringLiteral("Request All"));
    auto *halt = NamedButton("BitULHalt", QStringLiteral("Halt"));
    auto *anticollL1 = NamedButton("BitULAnticollL1", QStringLiteral("Anticoll L1"));
    auto *selectL1 = NamedButton("BitULSelectL1", QStringLiteral("Select L1"));
    auto *anticollL2 = NamedButton("BitULAnticollL2", QStringLiteral("Anticoll L2"));
    auto *selectL2 = NamedButton("BitULSelectL2", QStringLiteral("Select L2"));
    etUltraLightSN_ = NamedReadOnlyEdit("EtUltraLightSN");
    auto *grid = new QGridLayout(group);
    grid->addWidget(requestIdle, 0, 0);
    grid->addWidget(requestAll, 0, 1);
    grid->addWidget(halt, 0, 2);
    grid->addWidget(anticollL1, 1, 0);
    grid->addWidget(selectL1, 1, 1);
    grid->addWidget(anticollL2, 2, 0);
    grid->addWidget(selectL2, 2, 1);
    grid->addWidget(CaptionFor(QStringLiteral("Serial Number"), etUltraLightSN_), 3, 0);
    grid->addWidget(etUltraLightSN_, 3, 1, 1, 2);
    connect(requestIdle, &QPushButton::clicked, this, [this] { routines_->Request(true); });
    connect(requestAll, &QPushButton::clicked, this, [this] { routines_->Request(false); });
    connect(halt, &QPushButton::clicked, this, [this] { routines_->Halt(); });
    connect(anticollL1, &QPushButton::clicked, this, &UltraLightPage::AnticollL1Click);
    connect(selectL1, &QPushButton::clicked, this, &UltraLightPage::SelectL1Click);
    connect(anticollL2, &QPushButton::clicked, this, &UltraLightPage::AnticollL2Click);
    connect(selectL2, &QPushButton::clicked, this, &UltraLightPage::SelectL2Click);
    return group;
}

QWidget *UltraLightPage::CreatePageGroup() {
    auto *group = NamedGroup("GroupBoxULPages", QStringLiteral("Read / Write"));
    uStartPage_ = NamedCombo("UStartPage", true);
    for (int page = 0; page < 16; ++page)
        uStartPage_->addItem(TwoHexDigits(page));
    auto *read = NamedButton("BitULRead", QStringLiteral("Read"));
    write_ = NamedButton("BitULWrite", QStringLiteral("Write"));
    auto *compatibility = NamedButton("BitULCompatibilityWrite", QStringLiteral("Compatibility_Write"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Start Page"), uStartPage_);
    for (int i = 0; i < 4; ++i) {
        const QByteArray index = QByteArray::number(i);
        editPage_[i] = NamedEdit(("EditPage" + index).constData(), QString(), i == 0 ? 11 : 12);
        labelPage_[i] = new QLabel;
        labelPage_[i]->setObjectName(QString::fromLatin1("LabelPage" + index));
        labelPage_[i]->setBuddy(editPage_[i]);
        grid->addWidget(labelPage_[i], i + 1, 0);
        grid->addWidget(editPage_[i], i + 1, 1);
    }
    grid->addWidget(read, 5, 0);
    grid->addWidget(write_, 5, 1);
    grid->addWidget(compatibility, 6, 0, 1, 2);
    connect(uStartPage_, &QComboBox::currentIndexChanged, this, &UltraLightPage::StartPageChanged);
    connect(uStartPage_->lineEdit(), &QLineEdit::editingFinished, this, &UltraLightPage::StartPageChanged);
    connect(read, &QPushButton::clicked, this, &UltraLightPage::ReadClick);
    connect(write_, &QPushButton::clicked, this, &UltraLightPage::WriteClick);
    connect(compatibility, &QPushButton::clicked, this, &UltraLightPage::CompatibilityWriteClick);
    return group;
}

std::optional<uint8_t> UltraLightPage::StartPage() {
    const QByteArray text = uStartPage_->currentText().toLatin1();
    uint8_t page = 0;
    if (HexTextToBytes(text.constData(), &page, 1) != 1 || page > 0x0F) {
        bench_.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("Error"),
                           QStringLiteral("Invalid start page number must be 2 digit Hex format !"));
        return std::nullopt;
    }
    return page;
}

// Runs when the focus leaves the edit too: an invalid text is reported once, not every time the
// focus passes through (a box on each pass would trap keyboard users).
void UltraLightPage::StartPageChanged() {
    const QString text = uStartPage_->currentText();
    if (text == checkedStartText_)
        return;
    checkedStartText_ = text;
    const auto start = StartPage();
    if (!start)
        return;
    for (int i = 0; i < 4; ++i) {
        labelPage_[i]->setText(QStringLiteral("Page") + TwoHexDigits((*start + i) % 16));
        editPage_[i]->clear();
    }
    write_->setEnabled(*start >= 2);
}

// Both levels keep the four serial bytes and the check byte as the current serial.
void UltraLightPage::Anticoll(bool levelTwo) {
    uint8_t serial[kReplyBufferSize] = {};
    uint8_t check[kReplyBufferSize] = {};
    ReaderApi &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const auto code = static_cast<uint8_t>(levelTwo ? api.MF_UL_AnticollL2(address, serial, check)
                                                    : api.MF_UL_AnticollL1(address, serial, check));
    const QString name = levelTwo ? QStringLiteral("AnticollisionL2") : QStringLiteral("Anticollision_L1");
    if (code != 0) {
        etUltraLightSN_->clear();
        bench_.LogResult(code, name + QStringLiteral(" -"));
        return;
    }
    QByteArray current(reinterpret_cast<const char *>(serial), 4);
    current.append(static_cast<char>(check[0]));
    bench_.state.currentSerial = current;
    const QString digits = HexPairs(current.left(4));
    etUltraLightSN_->setText(digits);
    bench_.LogStatus(name + QStringLiteral(" (OK - ") + digits + QLatin1Char(')'));
}

void UltraLightPage::SelectLevel(bool levelTwo) {
    QByteArray current = bench_.state.currentSerial.leftJustified(5, '\0');
    const auto *serial = reinterpret_cast<const uint8_t *>(current.constData());
    ReaderApi &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const int code =
        levelTwo ? api.MF_UL_SelectL2(address, serial, serial[4]) : api.MF_UL_SelectL1(address, serial, serial[4]);
    const QString name = levelTwo ? QStringLiteral("Select_L2 card") : QStringLiteral("Select card");
    if (code != 0) {
        etUltraLightSN_->clear();
        bench_.LogResult(code, name + QStringLiteral(" -"));
        return;
    }
    const QString digits = HexPairs(current.left(4));
    if (!levelTwo)
        etUltraLightSN_->setText(digits);
    bench_.LogStatus(name + QStringLiteral(" UID:[") + digits + QStringLiteral("](OK)"));
}

void UltraLightPage::AnticollL1Click() {
    Anticoll(false);
}

void UltraLightPage::SelectL1Click() {
    SelectLevel(false);
}

void UltraLightPage::AnticollL2Click() {
    Anticoll(true);
}

void UltraLightPage::SelectL2Click() {
    SelectLevel(true);
}

void UltraLightPage::ReadClick() {
    const auto start = StartPage();
    if (!start)
        return;
    uint8_t bytes[kReplyBufferSize] = {};
    const int code = bench_.Api().MF_UL_Read(bench_.state.deviceAddress, *start, bytes);
    const QString page = QStringLiteral("[") + TwoHexDigits(*start) + QLatin1Char(']');
    if (code == 0) {
        for (int i = 0; i < 4; ++i)
            editPage_[i]->setText(HexPairsEach(bytes + ptrdiff_t{4} * i, 4, u' '));
        bench_.Log().AppendLine(QString::number(operations_) + QStringLiteral(": Read page ") + page +
                                QStringLiteral(" -->( OK )"));
    } else {
        bench_.LogResult(code, QStringLiteral(": Read page") + page);
    }
    ++operations_;
}

void UltraLightPage::WriteClick() {
    const auto start = StartPage();
    if (!start)
        return;
    const QString text = editPage_[0]->text();
    uint8_t bytes[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto b = text.size() >= 3 * i + 2 ? HexByte(text.mid(qsizetype{3} * i, 2)) : std::nullopt;
        if (!b) {
            bench_.LogStatus(QStringLiteral("Write page - the page needs four hex pairs, for example 00 11 22 33"));
            return;
        }
        bytes[i] = *b;
    }
    const int code = bench_.Api().MF_UL_Write(bench_.state.deviceAddress, *start, bytes);
    const QString page = QStringLiteral("[") + TwoHexDigits(*start) + QLatin1Char(']');
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral(": Write page") + page);
        return;
    }
    bench_.Log().AppendLine(QString::number(operations_) + QStringLiteral(": Write page ") + page +
                            QStringLiteral(" -->( OK )"));
    ++operations_;
}

// The write command of the MIFARE compatibility form (A0, page 4, sixteen data bytes), sent raw.
void UltraLightPage::CompatibilityWriteClick() {
    uint8_t frame[kReplyBufferSize] = {0xA0, 0x04};
    std::fill(frame + 2, frame + 16, 0x0A);
    uint8_t length = 18;
    const int code = bench_.Api().SLE_Generic(0, 1, &length, frame);
    bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Compatibility_Write"), QString::number(code));
}

}  // namespace qxtool
