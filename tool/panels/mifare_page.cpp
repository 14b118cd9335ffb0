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
#include <memory>

#include "background_call.h"
#include "hex_pairs.h"
#include "hex_text.h"
#include "key_define_form.h"
#include "modify_access_bits_form.h"
#include "modify_key_form.h"
#include "page_widgets.h"
#include "stepped_task.h"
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
    autoTimer_ = new QTimer(this);
    autoTimer_->setInterval(kAutoReadMs);
    autoCycle_ = new BackgroundCall(this);
    connect(autoTimer_, &QTimer::timeout, this, &MifarePage::AutoReadCycle);
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, [this] {
        if (AutoReading())
            AutoReadClick();
    });
    connect(&bench_, &Workbench::closing, this, [this] {
        autoTimer_->stop();
        storeTask_->Stop();
    });

    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateSelectionGroup(), 0, 0);
    grid->addWidget(CreateKeyGroup(), 1, 0);
    grid->addWidget(CreateTrailerGroup(), 2, 0);
    grid->addWidget(CreateCardGroup(), 0, 1);
    grid->addWidget(CreateValueGroup(), 1, 1, 2, 1);
    grid->addWidget(CreateHighLevelGroup(), 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);

    CbSectorIDChange();
    speBlockID_->setValue(1);
}

QWidget *MifarePage::CreateSelectionGroup() {
    auto *group = NamedGroup("GroupBoxSector", QStringLiteral("Sector and block"));
    cbSectorID_ = NamedCombo("CbSectorID", false);
    for (int s = 0; s < 40; ++s)
        cbSectorID_->addItem(Number(s));
    connect(cbSectorID_, &QComboBox::currentIndexChanged, this, &MifarePage::CbSectorIDChange);
    speBlockID_ = NamedSpin("SpeBlockID", 0, 3, 0);
    connect(speBlockID_, &QSpinBox::valueChanged, this, &MifarePage::SpeBlockIDChange);

    auto *grid = new QGridLayout(group);
    auto *top = new QHBoxLayout;
    top->addWidget(CaptionFor(QStringLiteral("Sector"), cbSectorID_));
    top->addWidget(cbSectorID_);
    top->addSpacing(12);
    top->addWidget(CaptionFor(QStringLiteral("Block"), speBlockID_));
    top->addWidget(speBlockID_);
    top->addStretch();
    grid->addLayout(top, 0, 0, 1, 2);
    for (int r = 0; r < 4; ++r) {
        const QByteArray name = "EtBlockValue" + QByteArray::number(r);
        QLineEdit *row = NamedEdit(name.constData(), QString(32, QChar('0')), 32);
        row->setMinimumWidth(row->fontMetrics().horizontalAdvance(QString(34, QChar('D'))));
        row->setFont(QFont(QStringLiteral("Monospace")));
        row->installEventFilter(this);
        rows_[size_t(r)] = row;
        const QByteArray labelName = "lbMifare_Block" + QByteArray::number(r);
        labels_[size_t(r)] = CaptionFor(Number(r), row);
        labels_[size_t(r)]->setObjectName(QString::fromLatin1(labelName));
        labels_[size_t(r)]->setMinimumWidth(20);
        grid->addWidget(labels_[size_t(r)], r + 1, 0);
        grid->addWidget(row, r + 1, 1);
    }
    return group;
}

QWidget *MifarePage::CreateKeyGroup() {
    auto *group = NamedGroup("GroupBoxKey", QStringLiteral("Key and card"));
    cbKeyValue_ = NamedCombo("CbKeyValue", true);
    const QString keys = QString::fromStdString(bench_.Settings().ReadString("Mifare", "KeyList", kDefaultKeyList));
    cbKeyValue_->addItems(keys.split(';', Qt::SkipEmptyParts));
    cbKeyValue_->setCurrentIndex(0);
    riKeyA_ = NamedRadio("RiKEYA", QStringLiteral("KEYA"));
    riKeyA_->setChecked(true);
    riKeyB_ = NamedRadio("RiKEYB", QStringLiteral("KEYB"));
    connect(riKeyA_, &QRadioButton::toggled, this,
            [this](bool keyA) { bench_.state.authCommand = keyA ? 0x60 : 0x61; });
    etMifareSN_ = NamedReadOnlyEdit("EtMifareSN");
    etMifareSN_->setText(QStringLiteral("00000000"));
    connect(etMifareSN_, &QLineEdit::textChanged, this, &MifarePage::SerialEditChanged);

    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Key"), cbKeyValue_);
    grid->addWidget(riKeyA_, 0, 2);
    grid->addWidget(riKeyB_, 0, 3);
    AddCaptionRow(grid, 1, QStringLiteral("Card SN"), etMifareSN_);
    return group;
}

QWidget *MifarePage::CreateTrailerGroup() {
    auto *group = NamedGroup("GroupBoxTrailer", QStringLiteral("Sector trailer"));
    auto *modifyKey = NamedButton("BitMFModifyKey", QStringLiteral("Modify Key"));
    auto *modifyAccess = NamedButton("BitMFModifyAccessBit", QStringLiteral("Modify Access Bits"));
    autoRead_ = NamedButton("Button10", QStringLiteral("AUTO READ"));
    auto *row = new QHBoxLayout(group);
    row->addWidget(modifyKey);
    row->addWidget(modifyAccess);
    row->addWidget(autoRead_);
    connect(modifyKey, &QPushButton::clicked, this, &MifarePage::ModifyKeyClick);
    connect(modifyAccess, &QPushButton::clicked, this, &MifarePage::ModifyAccessBitClick);
    connect(autoRead_, &QPushButton::clicked, this, &MifarePage::AutoReadClick);
    return group;
}

QWidget *MifarePage::CreateCardGroup() {
    auto *group = NamedGroup("GroupBoxCard", QStringLiteral("Card commands"));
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
        auto *button = NamedButton(b.name, QString::fromLatin1(b.caption));
        grid->addWidget(button, i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, b.slot);
        ++i;
    }
    return group;
}

QWidget *MifarePage::CreateValueGroup() {
    auto *group = NamedGroup("GroupBoxValue", QStringLiteral("Value block"));
    cSpValue_ = NamedSpin("CSpValue", 0, kMaxValue, 0);
    auto *grid = new QGridLayout(group);
    grid->addWidget(CaptionFor(QStringLiteral("Value"), cSpValue_), 0, 0);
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
        auto *button = NamedButton(b.name, QString::fromLatin1(b.caption));
        grid->addWidget(button, 1 + i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, b.slot);
        ++i;
    }
    grid->setRowStretch(3, 1);
    return group;
}

QWidget *MifarePage::CreateHighLevelGroup() {
    auto *group = NamedGroup("GroupBoxHighLevel", QStringLiteral("High Level CMD (The following High Level Commands "
                                                                 "only support Mifare1 card)"));
    cbEPROMKey_ = NamedCombo("CbEPROMKey", false);
    for (int s = 0; s < 16; ++s)
        cbEPROMKey_->addItem(Number(s));
    cbAll_ = NamedCheck("CB_All", QStringLiteral("All"));
    cbSNR_ = NamedCheck("CB_SNR", QStringLiteral("SNR#"));
    cbKeyB_ = NamedCheck("CB_KeyB", QStringLiteral("Key B"));
    storeProgress_ = new QProgressBar;
    storeProgress_->setObjectName(QStringLiteral("PbStoreKeyToEE"));
    storeProgress_->setAccessibleName(QStringLiteral("Keys stored"));
    storeProgress_->setFormat(QStringLiteral("%v of %m keys"));
    storeProgress_->setVisible(false);
    auto *storeStop = NamedButton("BitHLStoreKeyStop", QStringLiteral("Stop"));
    storeStop->setAccessibleName(QStringLiteral("Stop storing keys"));
    storeStop->setVisible(false);
    storeTask_ = new SteppedTask(storeProgress_, storeStop, this);
    connect(storeTask_, &SteppedTask::runningChanged, this, [this, storeStop](bool running) {
        storeKeyButton_->setEnabled(!running);
        storeProgress_->setVisible(running);
        storeStop->setVisible(running);
    });

    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("-->Sector#"), cbEPROMKey_);
    grid->addWidget(cbAll_, 0, 2);
    grid->addWidget(cbSNR_, 0, 3);
    grid->addWidget(cbKeyB_, 0, 4);
    // Writes the reader's key memory: a settings writer, disabled with "IsCanSet"=0.
    storeKeyButton_ = NamedButton("BuStoreKeyTo500", QStringLiteral("StoreKeyToEE"));
    MarkSettingsWriter(storeKeyButton_);
    connect(storeKeyButton_, &QPushButton::clicked, this, &MifarePage::HLStoreKeyToEEClick);
    auto *loadKey = NamedButton("BitHLLoadKeyFromEE", QStringLiteral("LoadKeyFromEE"));
    connect(loadKey, &QPushButton::clicked, this, &MifarePage::HLLoadKeyFromEEClick);
    grid->addWidget(loadKey, 1, 0);
    grid->addWidget(storeKeyButton_, 1, 1);
    grid->addWidget(storeProgress_, 1, 2, 1, 2);
    grid->addWidget(storeStop, 1, 4);
    const struct {
        const char *name, *caption;
        void (MifarePage::*slot)();
    } commands[] = {
        {"BitHLWrite", "Write", &MifarePage::HLWriteClick},
        {"BitHLRead", "Read", &MifarePage::HLReadClick},
        {"BitHLInitial", "Initial", &MifarePage::HLInitialClick},
        {"BitHLIncrement", "Increment", &MifarePage::HLIncrementClick},
        {"BitHLDecrement", "Decrement", &MifarePage::HLDecrementClick},
    };
    int column = 0;
    for (const auto &c : commands) {
        auto *button = NamedButton(c.name, QString::fromLatin1(c.caption));
        grid->addWidget(button, 2, column++);
        connect(button, &QPushButton::clicked, this, c.slot);
    }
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
        rows_[size_t(r)]->setAccessibleName(QStringLiteral("Block ") + Number(shown));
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
        rows_[size_t(r)]->setText(HexPairs(blocks.mid(qsizetype{16} * r, 16)));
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
        serial[size_t(i)] = static_cast<uint8_t>(text.mid(qsizetype{2} * (3 - i), 2).toUInt(nullptr, 16));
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

// The keys go one call per step (a slow link keeps the window answering), with a Stop; a failing
// sector is logged and the next one follows, and one box at the end names the sectors that failed.
void MifarePage::HLStoreKeyToEEClick() {
    if (storeTask_->Running())
        return;
    TKeyDefineForm form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    for (int s = 0; s < TKeyDefineForm::kSectors; ++s) {
        const QString keys[2] = {form.KeyA(s), form.KeyB(s)};
        for (int k = 0; k < 2; ++k) {
            const QByteArray text = keys[k].toLatin1();
            if (HexTextToBytes(text.constData(), storeKeys_[2 * size_t(s) + size_t(k)].data(), 6) != 6) {
                // The key itself stays out of the log.
                bench_.LogStatus(QStringLiteral("Store Key To EEPROM not started: key %1 of sector %2 must be six hex "
                                                "pairs separated by blanks")
                                     .arg(k == 0 ? 'A' : 'B')
                                     .arg(s));
                return;
            }
        }
    }
    storeFailed_.clear();
    storeTask_->Start(
        2 * TKeyDefineForm::kSectors, [this](int index) { return StoreKeyStep(index); },
        [this](bool completed) { StoreKeysDone(completed); });
}

bool MifarePage::StoreKeyStep(int index) {
    const int sector = index / 2;
    const bool keyB = index % 2 == 1;
    const auto s = static_cast<uint8_t>(sector);
    storeResult_[keyB ? 1 : 0] = bench_.Api().MF_StoreKeyToEE(Address(), uint8_t{keyB ? uint8_t{0x61} : uint8_t{0x60}},
                                                              s, storeKeys_[size_t(index)].data());
    if (!keyB)
        return true;
    if (storeResult_[0] == 0 && storeResult_[1] == 0) {
        bench_.LogStatus(QStringLiteral("Store keyA to reader EEPROM (OK)[Sector") + Number(sector) +
                         QStringLiteral("]"));
        bench_.LogStatus(QStringLiteral("Store keyB to reader EEPROM (OK)[Sector") + Number(sector) +
                         QStringLiteral("]"));
    } else {
        bench_.LogStatus(QString::asprintf("Sector : %2d \nStore Key To EEPROM Error", sector));
        storeFailed_ << Number(sector);
    }
    return true;
}

void MifarePage::StoreKeysDone(bool completed) {
    if (!completed) {
        bench_.LogStatus(QStringLiteral("Store Key To EEPROM stopped after ") + Number(storeProgress_->value() / 2) +
                         QStringLiteral(" of 16 sectors"));
        return;
    }
    if (!storeFailed_.isEmpty()) {
        bench_.ShowMessage(
            Workbench::MessageKind::Error, QStringLiteral("Store Key To EEPROM"),
            QStringLiteral("Store Key To EEPROM Error in sector ") + storeFailed_.join(QStringLiteral(", ")));
        return;
    }
    bench_.ShowMessage(Workbench::MessageKind::Information, QStringLiteral("Load Key OK"),
                       QStringLiteral("Store key to reader EEPROM (OK)"));
}

// ---- AUTO READ and the sector trailer -----------------------------------------------------------

bool MifarePage::AutoReading() const {
    return autoTimer_->isActive();
}

void MifarePage::AutoReadClick() {
    if (AutoReading()) {
        autoTimer_->stop();  // a cycle on its way still ends and logs
        autoRead_->setText(QStringLiteral("AUTO READ"));
    } else {
        autoTimer_->start();
        autoRead_->setText(QStringLiteral("STOP READ"));
    }
}

// One AUTO READ cycle on a worker: request, anticollision, select, key, authentication and the sector
// read, each logging as its button does; the lines and the results come back to this thread. A tick
// that finds the last cycle still running (a slow link) is skipped.
void MifarePage::AutoReadCycle() {
    if (autoCycle_->Busy())
        return;
    struct Outcome {
        QByteArray serial, sector;
        bool serialRead = false, sectorRead = false;
    };
    auto outcome = std::make_shared<Outcome>();
    CardRoutines::Output out{[this](const QString &line) {
                                 QMetaObject::invokeMethod(
                                     this, [this, line] { bench_.LogStatus(line); }, Qt::QueuedConnection);
                             },
                             [this](int code, const QString &prefix) {
                                 QMetaObject::invokeMethod(
                                     this, [this, code, prefix] { bench_.LogResult(code, prefix); },
                                     Qt::QueuedConnection);
                             },
                             [this](const QString &line) {
                                 QMetaObject::invokeMethod(
                                     this, [this, line] { bench_.Log().AppendLine(line); }, Qt::QueuedConnection);
                             }};
    const QString key = cbKeyValue_->currentText();
    const quint8 authCommand = bench_.state.authCommand;
    const quint8 start = bench_.state.sectorStartBlock;
    auto card = std::make_shared<CardRoutines>(bench_.Api(), Address(), bench_.state.currentSerial, std::move(out));
    autoCycle_->Run(
        [card, outcome, key, authCommand, start] {
            card->Request(false);
            outcome->serialRead = card->Anticoll() == 0;
            card->Select();
            card->LoadKey(key);
            card->Authenticate(authCommand, start);
            outcome->sectorRead = card->ReadSector(start, &outcome->sector) == 0;
            outcome->serial = card->Serial();
            return 0;
        },
        [this, outcome](int) {
            if (outcome->serialRead)
                etMifareSN_->setText(HexPairs(outcome->serial));
            if (outcome->sectorRead)
                ShowSector(outcome->sector);
        });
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
