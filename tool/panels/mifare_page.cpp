#include "mifare_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "hex_pairs.h"
#include "hex_text.h"
#include "key_define_form.h"
#include "modify_access_bits_form.h"
#include "modify_key_form.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kAutoReadMs = 1000;
constexpr int kMaxValue = 10000000;
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kGrey(0xC0, 0xC0, 0xC0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
// The key list of "Load KEY": the transport key, the MAD keys A and B, and zeros; "Mifare"/"KeyList"
// in the settings file (keys separated by ';') replaces it.
const char *const kDefaultKeyList = "FF FF FF FF FF FF;A0 A1 A2 A3 A4 A5;B0 B1 B2 B3 B4 B5;00 00 00 00 00 00";

void Paint(QLineEdit *row, const QColor &color, bool enabled) {
    QPalette p = row->palette();
    p.setColor(QPalette::Base, color);
    row->setPalette(p);
    row->setEnabled(enabled);
}

QString Number(int n) {
    return QString::number(n);
}

}  // namespace

MifarePage::MifarePage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench), card_(bench) {
    setObjectName(QStringLiteral("TabMIFARE"));
    autoTimer_ = new QTimer(this);
    autoTimer_->setInterval(kAutoReadMs);
    connect(autoTimer_, &QTimer::timeout, this, [this] {
        if (autoStep_ < 0) {
            autoStep_ = 0;
            AutoReadStep();
        }
    });
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, [this] {
        if (AutoReading())
            Button10Click();
    });
    connect(&bench_, &Workbench::closing, this, [this] {
        autoTimer_->stop();
        storeSector_ = -1;
    });

    auto *left = new QVBoxLayout;
    left->addWidget(CreateSelectionGroup());
    left->addWidget(CreateKeyGroup());
    left->addWidget(CreateTrailerGroup());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(CreateCardGroup());
    right->addWidget(CreateValueGroup());
    right->addWidget(CreateHighLevelGroup());
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    CbSectorIDChange();
    speBlockID_->setValue(1);
}

QPushButton *MifarePage::Button(const char *name, const char *caption, void (MifarePage::*slot)()) {
    auto *b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

QWidget *MifarePage::CreateSelectionGroup() {
    auto *group = new QGroupBox(QStringLiteral("Sector and block"));
    cbSectorID_ = new QComboBox;
    cbSectorID_->setObjectName(QStringLiteral("CbSectorID"));
    for (int s = 0; s < 40; ++s)
        cbSectorID_->addItem(Number(s));
    connect(cbSectorID_, &QComboBox::currentIndexChanged, this, &MifarePage::CbSectorIDChange);
    speBlockID_ = new QSpinBox;
    speBlockID_->setObjectName(QStringLiteral("SpeBlockID"));
    speBlockID_->setRange(0, 3);
    connect(speBlockID_, &QSpinBox::valueChanged, this, &MifarePage::SpeBlockIDChange);

    auto *grid = new QGridLayout(group);
    auto *sectorLabel = new QLabel(QStringLiteral("Sector"));
    sectorLabel->setBuddy(cbSectorID_);
    auto *blockLabel = new QLabel(QStringLiteral("Block"));
    blockLabel->setBuddy(speBlockID_);
    auto *top = new QHBoxLayout;
    top->addWidget(sectorLabel);
    top->addWidget(cbSectorID_);
    top->addSpacing(12);
    top->addWidget(blockLabel);
    top->addWidget(speBlockID_);
    top->addStretch();
    grid->addLayout(top, 0, 0, 1, 2);
    for (int r = 0; r < 4; ++r) {
        labels_[size_t(r)] = new QLabel(Number(r));
        labels_[size_t(r)]->setObjectName(QStringLiteral("lbMifare_Block%1").arg(r));
        labels_[size_t(r)]->setMinimumWidth(20);
        auto *row = new QLineEdit(QString(32, QChar('0')));
        row->setObjectName(QStringLiteral("EtBlockValue%1").arg(r));
        row->setMaxLength(32);
        row->setAccessibleName(QStringLiteral("Block row %1").arg(r));
        row->setMinimumWidth(300);
        row->setFont(QFont(QStringLiteral("Monospace")));
        row->installEventFilter(this);
        rows_[size_t(r)] = row;
        grid->addWidget(labels_[size_t(r)], r + 1, 0);
        grid->addWidget(row, r + 1, 1);
    }
    return group;
}

QWidget *MifarePage::CreateKeyGroup() {
    auto *group = new QGroupBox(QStringLiteral("Key and card"));
    cbKeyValue_ = new QComboBox;
    cbKeyValue_->setObjectName(QStringLiteral("CbKeyValue"));
    cbKeyValue_->setEditable(true);
    const QString keys = QString::fromStdString(bench_.Settings().ReadString("Mifare", "KeyList", kDefaultKeyList));
    cbKeyValue_->addItems(keys.split(';', Qt::SkipEmptyParts));
    cbKeyValue_->setCurrentIndex(0);
    riKeyA_ = new QRadioButton(QStringLiteral("KEYA"));
    riKeyA_->setObjectName(QStringLiteral("RiKEYA"));
    riKeyA_->setChecked(true);
    riKeyB_ = new QRadioButton(QStringLiteral("KEYB"));
    riKeyB_->setObjectName(QStringLiteral("RiKEYB"));
    connect(riKeyA_, &QRadioButton::toggled, this,
            [this](bool keyA) { bench_.state.authCommand = keyA ? 0x60 : 0x61; });
    etMifareSN_ = new QLineEdit(QStringLiteral("00000000"));
    etMifareSN_->setObjectName(QStringLiteral("EtMifareSN"));
    etMifareSN_->setReadOnly(true);
    connect(etMifareSN_, &QLineEdit::textChanged, this, &MifarePage::SerialEditChanged);

    auto *grid = new QGridLayout(group);
    auto *keyLabel = new QLabel(QStringLiteral("Key"));
    keyLabel->setBuddy(cbKeyValue_);
    auto *snLabel = new QLabel(QStringLiteral("Card SN"));
    snLabel->setBuddy(etMifareSN_);
    grid->addWidget(keyLabel, 0, 0);
    grid->addWidget(cbKeyValue_, 0, 1);
    grid->addWidget(riKeyA_, 0, 2);
    grid->addWidget(riKeyB_, 0, 3);
    grid->addWidget(snLabel, 1, 0);
    grid->addWidget(etMifareSN_, 1, 1);
    return group;
}

QWidget *MifarePage::CreateTrailerGroup() {
    auto *group = new QGroupBox(QStringLiteral("Sector trailer"));
    button10_ = Button("Button10", "AUTO READ", &MifarePage::Button10Click);
    auto *row = new QHBoxLayout(group);
    row->addWidget(Button("BitMFModifyKey", "Modify Key", &MifarePage::ModifyKeyClick));
    row->addWidget(Button("BitMFModifyAccessBit", "Modify Access Bits", &MifarePage::ModifyAccessBitClick));
    row->addWidget(button10_);
    return group;
}

QWidget *MifarePage::CreateCardGroup() {
    auto *group = new QGroupBox(QStringLiteral("Card commands"));
    auto *grid = new QGridLayout(group);
    const struct {
        const char *name, *caption;
        void (MifarePage::*slot)();
    } buttons[] = {
        {"BitMFRequestIdle", "RequestIdle", &MifarePage::RequestIdleClick},
        {"BitMFRequestAll", "Request All", &MifarePage::RequestAllClick},
        {"BitMFAntiColl", "AntiColl", &MifarePage::AntiCollClick},
        {"BitMFSelect", "Select", &MifarePage::SelectClick},
        {"BitMFLoadKey", "Load KEY", &MifarePage::LoadKeyClick},
        {"BitMFAuth", "Authentication", &MifarePage::AuthenticationClick},
        {"BitMFRead", "Read", &MifarePage::ReadClick},
        {"BitMFWrite", "Write", &MifarePage::WriteClick},
        {"BitMFHalt", "Halt", &MifarePage::HaltClick},
    };
    int i = 0;
    for (const auto &b : buttons) {
        grid->addWidget(Button(b.name, b.caption, b.slot), i / 3, i % 3);
        ++i;
    }
    return group;
}

QWidget *MifarePage::CreateValueGroup() {
    auto *group = new QGroupBox(QStringLiteral("Value block"));
    cSpValue_ = new QSpinBox;
    cSpValue_->setObjectName(QStringLiteral("CSpValue"));
    cSpValue_->setRange(0, kMaxValue);
    auto *valueLabel = new QLabel(QStringLiteral("Value"));
    valueLabel->setBuddy(cSpValue_);
    auto *grid = new QGridLayout(group);
    grid->addWidget(valueLabel, 0, 0);
    grid->addWidget(cSpValue_, 0, 1, 1, 2);
    const struct {
        const char *name, *caption;
        void (MifarePage::*slot)();
    } buttons[] = {
        {"BitMFInit", "INIT", &MifarePage::InitClick},
        {"BitMFReadValue", "ReadValue", &MifarePage::ReadValueClick},
        {"BitMFInc", "INC", &MifarePage::IncClick},
        {"BitMFDec", "DEC", &MifarePage::DecClick},
        {"BitMFTransfer", "Transfer", &MifarePage::TransferClick},
        {"BitMFRestore", "RES", &MifarePage::RestoreClick},
    };
    int i = 0;
    for (const auto &b : buttons) {
        grid->addWidget(Button(b.name, b.caption, b.slot), 1 + i / 3, i % 3);
        ++i;
    }
    return group;
}

QWidget *MifarePage::CreateHighLevelGroup() {
    auto *group =
        new QGroupBox(QStringLiteral("High Level CMD (The following High Level Commands only support Mifare1 card)"));
    group->setObjectName(QStringLiteral("GroupBoxHighLevel"));
    cbEPROMKey_ = new QComboBox;
    cbEPROMKey_->setObjectName(QStringLiteral("CbEPROMKey"));
    for (int s = 0; s < 16; ++s)
        cbEPROMKey_->addItem(Number(s));
    cbAll_ = new QCheckBox(QStringLiteral("All"));
    cbAll_->setObjectName(QStringLiteral("CB_All"));
    cbSNR_ = new QCheckBox(QStringLiteral("SNR#"));
    cbSNR_->setObjectName(QStringLiteral("CB_SNR"));
    cbKeyB_ = new QCheckBox(QStringLiteral("Key B"));
    cbKeyB_->setObjectName(QStringLiteral("CB_KeyB"));
    storeProgress_ = new QProgressBar;
    storeProgress_->setObjectName(QStringLiteral("PbStoreKeyToEE"));
    storeProgress_->setRange(0, TKeyDefineForm::kSectors);
    storeProgress_->setFormat(QStringLiteral("Sector %v of %m"));
    storeProgress_->setVisible(false);

    auto *grid = new QGridLayout(group);
    auto *sectorLabel = new QLabel(QStringLiteral("-->Sector#"));
    sectorLabel->setBuddy(cbEPROMKey_);
    grid->addWidget(sectorLabel, 0, 0);
    grid->addWidget(cbEPROMKey_, 0, 1);
    grid->addWidget(cbAll_, 1, 0);
    grid->addWidget(cbSNR_, 1, 1);
    grid->addWidget(cbKeyB_, 1, 2);
    storeKeyButton_ = Button("BitHLStoreKeyToEE", "StoreKeyToEE", &MifarePage::HLStoreKeyToEEClick);
    grid->addWidget(Button("BitHLLoadKeyFromEE", "LoadKeyFromEE", &MifarePage::HLLoadKeyFromEEClick), 2, 0);
    grid->addWidget(storeKeyButton_, 2, 1);
    grid->addWidget(Button("BitHLWrite", "Write", &MifarePage::HLWriteClick), 3, 0);
    grid->addWidget(Button("BitHLRead", "Read", &MifarePage::HLReadClick), 3, 1);
    grid->addWidget(Button("BitHLInitial", "Initial", &MifarePage::HLInitialClick), 4, 0);
    grid->addWidget(Button("BitHLIncrement", "Increment", &MifarePage::HLIncrementClick), 4, 1);
    grid->addWidget(Button("BitHLDecrement", "Decrement", &MifarePage::HLDecrementClick), 4, 2);
    grid->addWidget(storeProgress_, 5, 0, 1, 3);
    return group;
}

void MifarePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (keyListRead_)
        return;
    // The settings file is read after the pages are built: its key list replaces the built-in one
    // the first time the page is shown.
    keyListRead_ = true;
    const QString keys = QString::fromStdString(bench_.Settings().ReadString("Mifare", "KeyList", ""));
    if (keys.trimmed().isEmpty())
        return;
    cbKeyValue_->clear();
    cbKeyValue_->addItems(keys.split(';', Qt::SkipEmptyParts));
    cbKeyValue_->setCurrentIndex(0);
}

// ---- Selection ----------------------------------------------------------------------------------

int MifarePage::Address() const {
    return bench_.state.deviceAddress;
}

quint8 MifarePage::AbsoluteBlock() const {
    return static_cast<quint8>((bench_.state.sectorStartBlock + speBlockID_->value()) % 256);
}

void MifarePage::CbSectorIDChange() {
    const int sector = cbSectorID_->currentIndex();
    const bool large = sector >= 32;
    Paint(rows_[0], sector != 0 ? kLime : kGrey, sector != 0);
    Paint(rows_[1], kWhite, true);
    Paint(rows_[2], kWhite, true);
    Paint(rows_[3], large ? kWhite : kGrey, large);
    speBlockID_->setMaximum(large ? 15 : 3);
    bench_.state.sectorStartBlock = static_cast<quint8>(large ? 128 + (sector - 32) * 16 : sector * 4);
    if (speBlockID_->value() == 0)
        SpeBlockIDChange();
    else
        speBlockID_->setValue(0);
}

void MifarePage::SpeBlockIDChange() {
    const int sector = cbSectorID_->currentIndex();
    const int block = speBlockID_->value();
    const int groupStart = block / 4 * 4;
    const int trailer = sector >= 32 ? 15 : 3;
    for (int r = 0; r < 4; ++r) {
        const int shown = groupStart + r;
        labels_[size_t(r)]->setText(Number(shown));
        if (shown == trailer || (r == 0 && sector == 0))
            Paint(rows_[size_t(r)], kGrey, false);
        else
            Paint(rows_[size_t(r)], shown == block ? kLime : kWhite, true);
    }
}

bool MifarePage::eventFilter(QObject *watched, QEvent *event) {
    for (int r = 0; r < 4; ++r) {
        if (watched != rows_[size_t(r)])
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            speBlockID_->setValue(labels_[size_t(r)]->text().toInt());
        } else if (event->type() == QEvent::MouseButtonDblClick && (r == 0 || r == 3)) {
            bench_.LogStatus(rows_[size_t(r)]->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MifarePage::SerialEditChanged(const QString &text) {
    const std::vector<uint8_t> bytes = PackedHexToBytes(text.toLatin1().constData());
    bench_.state.currentSerial = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// ---- Card commands ------------------------------------------------------------------------------

void MifarePage::RequestIdleClick() {
    card_.Request(true);
}

void MifarePage::RequestAllClick() {
    card_.Request(false);
}

void MifarePage::AntiCollClick() {
    QString serial;
    if (card_.Anticoll(&serial) == 0)
        etMifareSN_->setText(serial);
}

void MifarePage::SelectClick() {
    card_.Select();
}

void MifarePage::LoadKeyClick() {
    card_.LoadKey(cbKeyValue_->currentText());
}

void MifarePage::AuthenticationClick() {
    card_.Authenticate(bench_.state.authCommand, bench_.state.sectorStartBlock);
}

void MifarePage::ReadClick() {
    QByteArray block;
    if (card_.ReadBlock(AbsoluteBlock(), &block) == 0)
        rows_[size_t(RowOf(speBlockID_->value()))]->setText(HexPairs(block));
}

void MifarePage::WriteClick() {
    card_.WriteBlock(AbsoluteBlock(), rows_[size_t(RowOf(speBlockID_->value()))]->text());
}

void MifarePage::HaltClick() {
    card_.Halt();
}

void MifarePage::ShowSector(const QByteArray &blocks) {
    for (int r = 0; r < 4; ++r)
        rows_[size_t(r)]->setText(HexPairs(blocks.mid(16 * r, 16)));
}

void MifarePage::ReadSectorClick() {
    QByteArray blocks;
    if (card_.ReadSector(bench_.state.sectorStartBlock, &blocks) == 0)
        ShowSector(blocks);
}

// ---- Value blocks -------------------------------------------------------------------------------

void MifarePage::InitClick() {
    const quint8 block = AbsoluteBlock();
    const int value = cSpValue_->value();
    card_.Report(bench_.Api().MF_InitValue(Address(), block, value),
                 {QStringLiteral("Initial Value ") + Number(value) + QStringLiteral(" Block") + Number(block) +
                  QStringLiteral(" (OK)")},
                 QStringLiteral("Initial Value Block -"));
}

void MifarePage::ReadValueClick() {
    const quint8 block = AbsoluteBlock();
    int32_t value = 0;
    const int code = bench_.Api().MF_ReadValue(Address(), block, &value);
    card_.Report(code, {QStringLiteral("MIFARE Value Block ") + Number(block) + QStringLiteral(" Read(OK)")},
                 QStringLiteral(" MIFARE Value Block Read -"));
    cSpValue_->setValue(code == 0 ? value : 0);
}

void MifarePage::IncClick() {
    const quint8 block = AbsoluteBlock();
    const int value = cSpValue_->value();
    card_.Report(bench_.Api().MF_Increment(Address(), block, value),
                 {QStringLiteral("MIFARE Value Block ") + Number(block) + QStringLiteral(" Increment[") +
                  Number(value) + QStringLiteral("](OK)")},
                 QStringLiteral("MIFARE Value Block Increment -"));
}

void MifarePage::DecClick() {
    const quint8 block = AbsoluteBlock();
    const int value = cSpValue_->value();
    card_.Report(bench_.Api().MF_Decrement(Address(), block, value),
                 {QStringLiteral("MIFARE Value Block ") + Number(block) + QStringLiteral(" Decrement [") +
                  Number(value) + QStringLiteral("] (OK)")},
                 QStringLiteral("MIFARE Value Block Decrement -"));
}

void MifarePage::TransferClick() {
    const quint8 block = AbsoluteBlock();
    card_.Report(bench_.Api().MF_Transfer(Address(), block),
                 {QStringLiteral("MIFARE Value Block ") + Number(block) + QStringLiteral("Transfer[") + Number(block) +
                  QStringLiteral("](OK)")},
                 QStringLiteral("MIFARE Value Block Transfer  -"));
    ReadValueClick();
}

void MifarePage::RestoreClick() {
    const quint8 block = AbsoluteBlock();
    card_.Report(bench_.Api().MF_Restore(Address(), block),
                 {QStringLiteral("MIFARE Value Block ") + Number(block) + QStringLiteral(" Restore [") + Number(block) +
                  QStringLiteral("] (OK)")},
                 QStringLiteral("MIFARE Value Block Restore ") + Number(block) + QStringLiteral(" -"));
}

// ---- High-level commands ------------------------------------------------------------------------

quint8 MifarePage::HighLevelMode() const {
    return static_cast<quint8>((cbAll_->isChecked() ? 1 : 0) | (cbSNR_->isChecked() ? 2 : 0) |
                               (cbKeyB_->isChecked() ? 4 : 0));
}

std::optional<std::array<uint8_t, 4>> MifarePage::HighLevelSerial() {
    static const QRegularExpression kEightHexDigits(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    const QString text = etMifareSN_->text();
    if (!kEightHexDigits.match(text).hasMatch()) {
        bench_.LogStatus(QStringLiteral("High level command not sent: the card serial number must be 8 hex digits, "
                                        "not \"") +
                         text + QStringLiteral("\""));
        return std::nullopt;
    }
    std::array<uint8_t, 4> serial{};
    for (int i = 0; i < 4; ++i)
        serial[size_t(i)] = static_cast<uint8_t>(text.mid(2 * (3 - i), 2).toUInt(nullptr, 16));
    return serial;
}

void MifarePage::ShowHighLevelSerial(const std::array<uint8_t, 4> &serial) {
    etMifareSN_->setText(HexPairs(QByteArray(reinterpret_cast<const char *>(serial.data()), 4)));
}

void MifarePage::HLReadClick() {
    auto serial = HighLevelSerial();
    if (!serial)
        return;
    std::array<uint8_t, kReplyBufferSize> block{};
    const int code =
        bench_.Api().MF_HLRead(Address(), HighLevelMode(), AbsoluteBlock(), 1, serial->data(), block.data());
    if (code != 0) {
        bench_.LogResult(code, QString());
        return;
    }
    ShowHighLevelSerial(*serial);
    if (speBlockID_->value() <= 3)
        rows_[size_t(speBlockID_->value())]->setText(
            HexPairs(QByteArray(reinterpret_cast<const char *>(block.data()), 16)));
    bench_.LogStatus(QStringLiteral("High level read sector [") + Number(bench_.state.sectorStartBlock) +
                     QStringLiteral("](OK)"));
}

void MifarePage::HLWriteClick() {
    const int spin = speBlockID_->value();
    if (spin > 2)
        return;
    const quint8 block = AbsoluteBlock();
    const QString text = rows_[size_t(spin)]->text();
    if (!CardRoutines::IsBlockText(text)) {
        bench_.LogStatus(QStringLiteral("High Level Write ") + Number(block) +
                         QStringLiteral(" - the block needs 32 hex digits (0-9, A-F); nothing was written"));
        return;
    }
    auto serial = HighLevelSerial();
    if (!serial)
        return;
    const std::vector<uint8_t> bytes = PackedHexToBytes(text.toLatin1().constData());
    const int code = bench_.Api().MF_HLWrite(Address(), HighLevelMode(), block, 1, serial->data(), bytes.data());
    if (code == 0)
        ShowHighLevelSerial(*serial);
    card_.Report(code,
                 {QStringLiteral("High level write page [") + Number(block) + QStringLiteral("](OK)"),
                  QStringLiteral("High level write block data [") + text + QStringLiteral("](OK)")},
                 QStringLiteral("High Level Write "));
}

void MifarePage::HighLevelValue(const std::function<int(uint8_t mode, uint8_t sector, uint8_t *serial)> &call,
                                const QString &success, const QString &successEnd, const QString &prefix) {
    auto serial = HighLevelSerial();
    if (!serial)
        return;
    const int code = call(HighLevelMode(), static_cast<uint8_t>(cbEPROMKey_->currentIndex()), serial->data());
    if (code == 0)
        ShowHighLevelSerial(*serial);
    card_.Report(code, {success + etMifareSN_->text() + successEnd}, prefix);
}

void MifarePage::HLInitialClick() {
    HighLevelValue(
        [this](uint8_t mode, uint8_t sector, uint8_t *serial) {
            return bench_.Api().MF_HLInitVal(Address(), mode, sector, serial, cSpValue_->value());
        },
        QStringLiteral("High level initial value (OK) - "), QString(), QStringLiteral("High level initial value -"));
}

void MifarePage::HLIncrementClick() {
    HighLevelValue(
        [this](uint8_t mode, uint8_t sector, uint8_t *serial) {
            int32_t value = cSpValue_->value();  // the new value the reader returns is not shown
            return bench_.Api().MF_HLInc(Address(), mode, sector, serial, &value);
        },
        QStringLiteral("High Level increment (OK) - "), QStringLiteral(")"), QStringLiteral("High level increment -"));
}

void MifarePage::HLDecrementClick() {
    HighLevelValue(
        [this](uint8_t mode, uint8_t sector, uint8_t *serial) {
            int32_t value = cSpValue_->value();
            return bench_.Api().MF_HLDec(Address(), mode, sector, serial, &value);
        },
        QStringLiteral("High level decremnet (OK) - "), QStringLiteral(")"), QStringLiteral("High level decremnet -"));
}

void MifarePage::HLLoadKeyFromEEClick() {
    const int sector = cbEPROMKey_->currentIndex();
    card_.Report(bench_.Api().MF_LoadKeyFromEE(Address(), bench_.state.authCommand, static_cast<uint8_t>(sector)),
                 {QStringLiteral("Load key sector#") + Number(sector) + QStringLiteral(" from EEProm (OK) ")},
                 QStringLiteral("Load Key From EEPROM"));
}

void MifarePage::HLStoreKeyToEEClick() {
    if (storeSector_ >= 0)
        return;  // a store is running
    TKeyDefineForm form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    for (int s = 0; s < TKeyDefineForm::kSectors; ++s) {
        const QString keys[2] = {form.KeyA(s), form.KeyB(s)};
        for (int k = 0; k < 2; ++k) {
            const QByteArray text = keys[k].toLatin1();
            if (HexTextToBytes(text.constData(), storeKeys_[size_t(2 * s + k)].data(), 6) != 6) {
                bench_.LogStatus(QStringLiteral("Store Key To EEPROM not started: key %1 of sector %2 must be six hex "
                                                "pairs separated by blanks, not \"%3\"")
                                     .arg(k == 0 ? 'A' : 'B')
                                     .arg(s)
                                     .arg(keys[k]));
                return;
            }
        }
    }
    storeSector_ = 0;
    storeKeyButton_->setEnabled(false);
    storeProgress_->setValue(0);
    storeProgress_->setVisible(true);
    QTimer::singleShot(0, this, &MifarePage::StoreKeyStep);
}

void MifarePage::StoreKeyStep() {
    if (storeSector_ < 0)
        return;  // stopped
    const int sector = storeSector_;
    const auto s = static_cast<uint8_t>(sector);
    const int a = bench_.Api().MF_StoreKeyToEE(Address(), uint8_t{0x60}, s, storeKeys_[size_t(2 * sector)].data());
    const int b = bench_.Api().MF_StoreKeyToEE(Address(), uint8_t{0x61}, s, storeKeys_[size_t(2 * sector + 1)].data());
    if (a == 0 && b == 0) {
        bench_.LogStatus(QStringLiteral("Store keyA to reader EEPROM (OK)[Sector") + Number(sector) +
                         QStringLiteral("]"));
        bench_.LogStatus(QStringLiteral("Store keyB to reader EEPROM (OK)[Sector") + Number(sector) +
                         QStringLiteral("]"));
    } else {
        const QString text = QString::asprintf("Sector : %2d \nStore Key To EEPROM Error", sector);
        bench_.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("Store Key To EEPROM"), text);
        bench_.LogStatus(text);
    }
    storeProgress_->setValue(sector + 1);
    if (storeSector_ < 0)
        return;  // the window closed while the box was open
    if (++storeSector_ < TKeyDefineForm::kSectors) {
        QTimer::singleShot(0, this, &MifarePage::StoreKeyStep);
        return;
    }
    storeSector_ = -1;
    storeKeyButton_->setEnabled(true);
    storeProgress_->setVisible(false);
    bench_.ShowMessage(Workbench::MessageKind::Information, QStringLiteral("Load Key OK"),
                       QStringLiteral("Store key to reader EEPROM (OK)"));
}

// ---- AUTO READ and the sector trailer -----------------------------------------------------------

bool MifarePage::AutoReading() const {
    return autoTimer_->isActive();
}

void MifarePage::Button10Click() {
    if (AutoReading()) {
        autoTimer_->stop();
        autoStep_ = -1;
        button10_->setText(QStringLiteral("AUTO READ"));
    } else {
        autoTimer_->start();
        button10_->setText(QStringLiteral("STOP READ"));
    }
}

void MifarePage::AutoReadStep() {
    if (!AutoReading() || autoStep_ < 0)
        return;
    switch (autoStep_) {
        case 0:
            RequestAllClick();
            break;
        case 1:
            AntiCollClick();
            break;
        case 2:
            SelectClick();
            break;
        case 3:
            LoadKeyClick();
            break;
        case 4:
            AuthenticationClick();
            break;
        default:
            ReadSectorClick();
            autoStep_ = -1;
            return;
    }
    ++autoStep_;
    // One library call per turn of the event loop keeps the window answering.
    QTimer::singleShot(0, this, &MifarePage::AutoReadStep);
}

void MifarePage::WriteTrailer(const QString &text) {
    rows_[3]->setText(text);
    const int block = labels_[3]->text().toInt() + bench_.state.sectorStartBlock;
    card_.WriteBlock(static_cast<quint8>(block % 256), text);
}

void MifarePage::ModifyKeyClick() {
    TModifyKeyForm form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    const QString trailer = TModifyKeyForm::JoinTrailer(form.KeyA(), rows_[3]->text(), form.KeyB());
    bench_.LogStatus(QStringLiteral("KEYA [") + form.KeyA() + QStringLiteral("]"));
    bench_.LogStatus(QStringLiteral("KEYB [") + form.KeyB() + QStringLiteral("]"));
    WriteTrailer(trailer);
}

void MifarePage::ModifyAccessBitClick() {
    TModifyAccessBitsForm form(bench_, this);
    if (form.exec() != QDialog::Accepted)
        return;
    const QString row = rows_[3]->text();
    const QString access = form.AccessText().trimmed();
    const QString trailer = row.left(12).trimmed() + access + row.mid(18).trimmed();
    bench_.LogStatus(QStringLiteral("Access Bits ") + access);
    WriteTrailer(trailer);
}

}  // namespace qxtool
