#include "iso14443a_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "card_routines.h"
#include "hex_key_filter.h"
#include "hex_pairs.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

QStringList Iso14443APage::RawCommandItems() {
    return {QStringLiteral("E0 50 :RATS"),
            QStringLiteral("02 60 :GetVersion"),
            QStringLiteral("02 AF :Get Addition Frame"),
            QStringLiteral("02 45 :GetKeySettings"),
            QString(),
            QStringLiteral("02 0A 00"),
            QStringLiteral("02 AF ")};
}

Iso14443APage::Iso14443APage(Workbench &bench, QWidget *parent)
    : QWidget(parent), bench_(bench), routines_(std::make_unique<CardRoutines>(bench)) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateActivationGroup(), 0, 0, 2, 1);
    grid->addWidget(CreateGenericGroup(), 0, 1);
    grid->addWidget(CreateGenericExGroup(), 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
}

Iso14443APage::~Iso14443APage() = default;

QGroupBox *Iso14443APage::CreateActivationGroup() {
    auto *group = NamedGroup("GroupBox1443A", QStringLiteral("ISO 14443A"));
    struct Row {
        const char *name, *text;
        std::function<void()> action;
    };
    const Row rows[] = {
        {"Bit1443ARequestIdle", "Request Idle", [this] { routines_->Request(true); }},
        {"Bit1443ARequestAll", "Request All", [this] { routines_->Request(false); }},
        {"Bit1443AAnticoll", "Anticoll", [this] { AnticollClick(); }},
        {"Bit1443ASelect", "Select", [this] { routines_->Select(); }},
        {"Bit1443AAnticollL2", "Anticoll L2", [this] { AnticollL2Click(); }},
        {"Bit1443ASelectL2", "Select L2", [this] { SelectL2Click(); }},
        {"Bit1443AAnticollL3", "Anticoll L3", [this] { AnticollL3Click(); }},
        {"Bit1443ASelectL3", "Select L3", [this] { SelectL3Click(); }},
        {"Bit1443AHalt", "Halt", [this] { routines_->Halt(); }},
        {"Bit1443AHLRequestIdle", "HLRequest Idle", [this] { HLRequestClick(false); }},
        {"Bit1443AHLRequestAll", "HLRequest All", [this] { HLRequestClick(true); }},
    };
    auto *grid = new QGridLayout(group);
    int n = 0;
    for (const Row &row : rows) {
        QPushButton *b = NamedButton(row.name, QString::fromLatin1(row.text));
        connect(b, &QPushButton::clicked, this, row.action);
        grid->addWidget(b, n / 2, n % 2);
        ++n;
    }
    et1443A_ = NamedReadOnlyEdit("Et1443A");
    AddCaptionRow(grid, 6, QStringLiteral("Serial Number"), et1443A_);
    return group;
}

QGroupBox *Iso14443APage::CreateGenericGroup() {
    auto *group = NamedGroup("GroupBoxSLEGeneric", QStringLiteral("SLE_Generic Command"));
    genericCommand_ = NamedCombo("ComboBox6", true);
    genericCommand_->addItems(RawCommandItems());
    genericCommand_->setMinimumWidth(260);
    genericCommand_->setAccessibleName(QStringLiteral("Generic command"));
    crc_ = NamedCheck("CheckBox22", QStringLiteral("CRC Enable"), true);
    auto *send = NamedButton("Bit1443AGenericSend", QStringLiteral("Send"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(genericCommand_, 0, 0, 1, 2);
    grid->addWidget(crc_, 1, 0);
    grid->addWidget(send, 1, 1);
    connect(send, &QPushButton::clicked, this, &Iso14443APage::GenericSendClick);
    return group;
}

QGroupBox *Iso14443APage::CreateGenericExGroup() {
    auto *group = NamedGroup("GroupBoxSLEGenericEx", QStringLiteral("SLE_GenericEx Command"));
    genericCommandEx_ = NamedCombo("ComboBox7", true);
    genericCommandEx_->addItems(RawCommandItems());
    genericCommandEx_->setMinimumWidth(260);
    genericCommandEx_->setAccessibleName(QStringLiteral("Generic command (extended)"));
    crcEx_ = NamedCheck("cbISO14443A_CRC", QStringLiteral("CRC Enable"), true);
    timeOut_ = NamedEdit("edtISO14443A_TimeOut", QStringLiteral("100"), 3);
    KeyFilter::Install(timeOut_, KeyFilter::Kind::Decimal);
    auto *send = NamedButton("Bit1443AGenericExSend", QStringLiteral("Send"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(genericCommandEx_, 0, 0, 1, 3);
    grid->addWidget(crcEx_, 1, 0);
    grid->addWidget(CaptionFor(QStringLiteral("TimeOut"), timeOut_), 1, 1);
    grid->addWidget(timeOut_, 1, 2);
    grid->addWidget(send, 2, 2);
    connect(send, &QPushButton::clicked, this, &Iso14443APage::GenericExSendClick);
    return group;
}

int Iso14443APage::Address() const {
    return bench_.state.deviceAddress;
}

void Iso14443APage::AnticollClick() {
    QString digits;
    if (routines_->Anticoll(&digits) == 0)
        et1443A_->setText(digits);
}

// Cascade level 2 through the transparent exchange: 95 20 without CRC.
void Iso14443APage::AnticollL2Click() {
    uint8_t frame[kReplyBufferSize] = {0x95, 0x20};
    uint8_t length = 2;
    TakeSerial(bench_.Api().SLE_Generic(Address(), 0, &length, frame), frame);
}

// Cascade level 3 anticollision, logged as the level 1 one.
void Iso14443APage::AnticollL3Click() {
    uint8_t serial[kReplyBufferSize] = {};
    uint8_t extra[kReplyBufferSize] = {};
    TakeSerial(bench_.Api().MF_Anticoll3(Address(), serial, extra), serial);
}

void Iso14443APage::TakeSerial(int code, const uint8_t *serial) {
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Anticollision -"));
        return;
    }
    bench_.state.currentSerial = QByteArray(reinterpret_cast<const char *>(serial), 4);
    const QString digits = HexPairs(bench_.state.currentSerial);
    et1443A_->setText(digits);
    bench_.LogStatus(QStringLiteral("Anticollision (OK - ") + digits + QLatin1Char(')'));
}

void Iso14443APage::SelectLevel(int level) {
    const QByteArray serial = bench_.state.currentSerial.leftJustified(8, '\0');
    const auto *bytes = reinterpret_cast<const uint8_t *>(serial.constData());
    const int code = level == 2 ? bench_.Api().MF_Select2(Address(), bytes) : bench_.Api().MF_Select3(Address(), bytes);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Select card -"));
        return;
    }
    bench_.LogStatus(QStringLiteral("Select card UID:[") + HexPairs(serial.left(4)) + QStringLiteral("](OK)"));
}

void Iso14443APage::SelectL2Click() {
    SelectLevel(2);
}

void Iso14443APage::SelectL3Click() {
    SelectLevel(3);
}

void Iso14443APage::HLRequestClick(bool all) {
    QString digits;
    if (routines_->HLRequest(all, &digits) == 0)
        et1443A_->setText(digits);
}

bool Iso14443APage::RawFrame(const QString &text, QByteArray &frame) {
    const QByteArray latin = text.trimmed().toLatin1();
    constexpr int kMaxFrame = kReplyBufferSize - 2;
    // Room for any text, so that a long but valid command is told from one that is not hex.
    std::vector<uint8_t> bytes(size_t(latin.size()) / 2 + 1);
    const int count = HexTextToBytes(latin.constData(), bytes.data(), bytes.size());
    if (count <= 0) {
        constexpr int kShown = 40;  // log lines stay short: the start of the text is enough to find it
        const QString shown = text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text;
        bench_.LogStatus(QStringLiteral("CMD Echo Error - the command text is not hex, nothing sent: ") + shown);
        return false;
    }
    if (count > kMaxFrame) {
        bench_.LogStatus(QStringLiteral("CMD Echo Error - the command has %1 bytes, at most %2 fit; nothing sent")
                             .arg(count)
                             .arg(kMaxFrame));
        return false;
    }
    frame = QByteArray(reinterpret_cast<const char *>(bytes.data()), count);
    return true;
}

void Iso14443APage::ReportRaw(int code, const uint8_t *reply, uint8_t length) {
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("CMD Echo Error -"));
        return;
    }
    bench_.LogStatus(QStringLiteral("CMD Acknowledge : ") + HexPairsEach(reply, length, u','));
}

void Iso14443APage::GenericSendClick() {
    QByteArray frame;
    if (!RawFrame(genericCommand_->currentText(), frame))
        return;
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy(frame.begin(), frame.end(), buffer);
    auto length = static_cast<uint8_t>(frame.size());
    const int code = bench_.Api().SLE_Generic(Address(), crc_->isChecked() ? 1 : 0, &length, buffer);
    ReportRaw(code, buffer, length);
}

void Iso14443APage::GenericExSendClick() {
    if (timeOut_->text().isEmpty()) {
        bench_.Log().AppendLine(QStringLiteral("error! please input TimeOut value"));
        return;
    }
    bool ok = false;
    const int timeout = timeOut_->text().toInt(&ok);
    if (!ok || timeout > 255) {
        bench_.LogStatus(QStringLiteral("The TimeOut value must be a number from 0 to 255"));
        return;
    }
    QByteArray frame;
    if (!RawFrame(genericCommandEx_->currentText(), frame))
        return;
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy(frame.begin(), frame.end(), buffer);
    auto length = static_cast<uint8_t>(frame.size());
    const int code = bench_.Api().SLE_GenericEx(Address(), crcEx_->isChecked() ? 1 : 0, static_cast<uint8_t>(timeout),
                                                &length, buffer);
    ReportRaw(code, buffer, length);
}

}  // namespace qxtool
