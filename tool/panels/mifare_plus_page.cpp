#include "mifare_plus_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "card_routines.h"
#include "hex_entry.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kPlusBlockBytes = 16;
constexpr int kAesKeyBytes = 16;
constexpr int kMaxReadBlocks = 15;  // 240 bytes: one reply
constexpr uint16_t kLevel2SwitchKey = 0x9002, kLevel3SwitchKey = 0x9003;
constexpr int kAutoReadSettingBytes = 19;
const QString kAllFF = QString(qsizetype(2) * kAesKeyBytes, u'F');

const char *const kValueOperations[] = {
    "Initialise value",      "Read value", "Increment", "Decrement", "Transfer", "Restore", "Increment and transfer",
    "Decrement and transfer"};

QString Bnr4(uint16_t bnr) {
    return QStringLiteral("%1").arg(bnr, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

MifarePlusPage::MifarePlusPage(Workbench &bench, QWidget *parent)
    : QWidget(parent), bench_(bench), routines_(new CardRoutines(bench)) {
    subPages_ = new QTabWidget;
    subPages_->setObjectName(QStringLiteral("pcMifarePlus"));
    AddSubPage(subPages_, CreateActivationPage(), "tsMPActivation", QStringLiteral("ISO14443-3 && 4"));
    AddSubPage(subPages_, CreateLevel0Page(), "tsMPLevel0", QStringLiteral("Security Level 0 "));
    AddSubPage(subPages_, CreateLevel12Page(), "tsMPLevel12", QStringLiteral("Security Level 1 && 2"));
    AddSubPage(subPages_, CreateLevel3Page(), "Security Level 3 ", QStringLiteral("Security Level 3 "));
    AddSubPage(subPages_, CreateAutoReadPage(), "tsMPAutoRead", QStringLiteral("Auto-Read(Wiegand)"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(CreateStrip());
    column->addWidget(subPages_, 1);
    connect(&bench_, &Workbench::closing, this, [this] {
        if (running_)
            BtnAutoStopClick();
    });
}

MifarePlusPage::~MifarePlusPage() {
    delete routines_;
}

QWidget *MifarePlusPage::CreateStrip() {
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("pnMPStrip"));
    cid_ = NamedSpin("spMPCID", 0, 13, 1);
    plusType_ = NamedList("cbMPPlusType", {QStringLiteral("MIFARE Plus S"), QStringLiteral("MIFARE Plus X")}, 1);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(CaptionFor(QStringLiteral("CID"), cid_));
    row->addWidget(cid_);
    row->addWidget(CaptionFor(QStringLiteral("Card"), plusType_));
    row->addWidget(plusType_);
    row->addWidget(NoteLabel(QStringLiteral("Activate the card (RATS) on the first sub-page before the AES commands; "
                                            "SL1 and SL2 authentication work on the selected card.")),
                   1);
    return strip;
}

QWidget *MifarePlusPage::CreateActivationPage() {
    auto *page = new QWidget;
    uid_ = NamedReadOnlyEdit("edtMPUID");
    auto *grid = new QGridLayout(page);
    const struct {
        const char *name, *text;
        std::function<void()> action;
        int row, column;
    } buttons[] = {
        {"btnMPRequestIdle", "Request Idle", [this] { routines_->Request(true); }, 0, 0},
        {"btnMPRequestAll", "Request All", [this] { routines_->Request(false); }, 0, 1},
        {"btnMPHLRequest", "Select (all cascade levels)", [this] { BtnHLRequestClick(); }, 1, 0},
        {"btnMPRATS", "RATS", [this] { BtnRatsClick(); }, 2, 0},
        {"btnMPDeselect", "DESELECT", [this] { BtnDeselectClick(); }, 2, 1},
        {"btnMPHalt", "Halt", [this] { routines_->Halt(); }, 3, 0},
    };
    for (const auto &b : buttons) {
        QPushButton *button = NamedButton(b.name, QString::fromLatin1(b.text));
        grid->addWidget(button, b.row, b.column);
        connect(button, &QPushButton::clicked, this, b.action);
    }
    grid->addWidget(CaptionFor(QStringLiteral("UID"), uid_), 1, 1);
    grid->addWidget(uid_, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget *MifarePlusPage::CreateLevel0Page() {
    auto *page = new QWidget;
    persoBnr_ = NewHexEdit("edtMPPersoBNr", 4, QStringLiteral("4000"));
    persoData_ = NewHexEdit("edtMPPersoData", 2 * kPlusBlockBytes, kAllFF);
    auto *write = NamedButton("btnMPWritePerso", QStringLiteral("Write Perso"));
    auto *commit = NamedButton("btnMPCommitPerso", QStringLiteral("Commit Perso"));
    auto *grid = new QGridLayout(page);
    AddCaptionRow(grid, 0, QStringLiteral("Block number (hex)"), persoBnr_);
    AddCaptionRow(grid, 1, QStringLiteral("Data or key (32 hex digits)"), persoData_);
    grid->addWidget(write, 2, 0);
    grid->addWidget(commit, 2, 1);
    grid->addWidget(NoteLabel(QStringLiteral("Write the keys (9000-9004, 4000-404F), configuration blocks (B000-B003) "
                                             "and data blocks; Commit Perso moves the card to security level 1.")),
                    3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    connect(write, &QPushButton::clicked, this, &MifarePlusPage::BtnWritePersoClick);
    connect(commit, &QPushButton::clicked, this, &MifarePlusPage::BtnCommitPersoClick);
    return page;
}

QWidget *MifarePlusPage::CreateLevel12Page() {
    auto *page = new QWidget;
    levelKey_ = NewHexEdit("edtMPLevelKey", 2 * kAesKeyBytes, kAllFF);
    sl2Bnr_ = NewHexEdit("edtMPSL2BNr", 4, QStringLiteral("4000"));
    mifareKey_ = NewHexEdit("edtMPMifareKey", 12, QStringLiteral("FFFFFFFFFFFF"));
    sl2Key_ = NamedReadOnlyEdit("edtMPSL2Key");
    auto *grid = new QGridLayout(page);
    grid->addWidget(CaptionFor(QStringLiteral("AES key (32 hex digits)"), levelKey_), 0, 0);
    grid->addWidget(levelKey_, 0, 1, 1, 2);
    AddCaptionRow(grid, 2, QStringLiteral("SL2: block number (hex)"), sl2Bnr_);
    AddCaptionRow(grid, 3, QStringLiteral("SL2: MIFARE key (12 hex digits)"), mifareKey_);
    AddCaptionRow(grid, 4, QStringLiteral("Key for the MIFARE authentication"), sl2Key_);
    const struct {
        const char *name, *text;
        void (MifarePlusPage::*slot)();
        int row, column;
    } buttons[] = {
        {"btnMPSL1Auth", "SL1 AES Auth", &MifarePlusPage::BtnSL1AuthClick, 1, 0},
        {"btnMPSwitchLevel2", "Switch to Level 2 (key 9002)", &MifarePlusPage::BtnSwitchLevel2Click, 1, 1},
        {"btnMPSwitchLevel3", "Switch to Level 3 (key 9003)", &MifarePlusPage::BtnSwitchLevel3Click, 1, 2},
        {"btnMPSL2Auth", "SL2 AES Auth", &MifarePlusPage::BtnSL2AuthClick, 5, 0},
    };
    for (const auto &b : buttons) {
        QPushButton *button = NamedButton(b.name, QString::fromLatin1(b.text));
        grid->addWidget(button, b.row, b.column);
        connect(button, &QPushButton::clicked, this, b.slot);
    }
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget *MifarePlusPage::CreateLevel3Page() {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(CreateAuthGroup());
    auto *row = new QHBoxLayout;
    row->addWidget(CreateBlockGroup(), 2);
    row->addWidget(CreateValueGroup(), 1);
    column->addLayout(row, 1);
    return page;
}

QGroupBox *MifarePlusPage::CreateAuthGroup() {
    QGroupBox *group = NamedGroup("gbMPAuthentication", QStringLiteral("Authentication"));
    authBnr_ = NewHexEdit("edtMPAuthBNr", 4, QStringLiteral("4000"));
    authKey_ = NewHexEdit("edtMPAuthKey", 2 * kAesKeyBytes, kAllFF);
    auto *first = NamedButton("btnMPFirstAuth", QStringLiteral("First Auth"));
    auto *follow = NamedButton("btnMPFollowAuth", QStringLiteral("Follow Auth"));
    auto *reset = NamedButton("btnMPResetAuth", QStringLiteral("Reset Auth"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Key block number (hex)"), authBnr_);
    grid->addWidget(CaptionFor(QStringLiteral("AES key (32 hex digits)"), authKey_), 0, 2);
    grid->addWidget(authKey_, 0, 3);
    grid->addWidget(first, 1, 0);
    grid->addWidget(follow, 1, 1);
    grid->addWidget(reset, 1, 2);
    connect(first, &QPushButton::clicked, this, &MifarePlusPage::BtnFirstAuthClick);
    connect(follow, &QPushButton::clicked, this, &MifarePlusPage::BtnFollowAuthClick);
    connect(reset, &QPushButton::clicked, this, &MifarePlusPage::BtnResetAuthClick);
    return group;
}

QGroupBox *MifarePlusPage::CreateBlockGroup() {
    QGroupBox *group = NamedGroup("gbMPBlocks", QStringLiteral("Blocks"));
    blockBnr_ = NewHexEdit("edtMPBlockBNr", 4, QStringLiteral("0004"));
    blockCount_ = NamedSpin("spMPBlockCount", 1, kMaxReadBlocks, 1);
    macCmd_ = NamedCheck("cbMPMacCmd", QStringLiteral("MAC on command"), true);
    plain_ = NamedCheck("cbMPPlain", QStringLiteral("Plain"), true);
    macResp_ = NamedCheck("cbMPMacResp", QStringLiteral("MAC on response"), true);
    data_ = NewHexEdit("lbedtMPData", 2 * kPlusBlockBytes, QString(qsizetype(2) * kPlusBlockBytes, u'0'));
    auto *read = NamedButton("btnMPRead", QStringLiteral("Read"));
    auto *write = NamedButton("btnMPWrite", QStringLiteral("Write"));
    blocks_ = new QPlainTextEdit;
    blocks_->setObjectName(QStringLiteral("memMPData"));
    blocks_->setReadOnly(true);
    blocks_->setAccessibleName(QStringLiteral("Blocks read"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Block number (hex)"), blockBnr_);
    grid->addWidget(CaptionFor(QStringLiteral("Blocks to read"), blockCount_), 0, 2);
    grid->addWidget(blockCount_, 0, 3);
    grid->addWidget(macCmd_, 1, 0);
    grid->addWidget(plain_, 1, 1);
    grid->addWidget(macResp_, 1, 2);
    grid->addWidget(CaptionFor(QStringLiteral("Data (32 hex digits)"), data_), 2, 0);
    grid->addWidget(data_, 2, 1, 1, 3);
    grid->addWidget(read, 3, 0);
    grid->addWidget(write, 3, 1);
    grid->addWidget(blocks_, 4, 0, 1, 4);
    connect(read, &QPushButton::clicked, this, &MifarePlusPage::BtnReadClick);
    connect(write, &QPushButton::clicked, this, &MifarePlusPage::BtnWriteClick);
    return group;
}

QGroupBox *MifarePlusPage::CreateValueGroup() {
    QGroupBox *group = NamedGroup("gbMPValue", QStringLiteral("Value block"));
    QStringList operations;
    for (const char *op : kValueOperations)
        operations << QString::fromLatin1(op);
    valueOp_ = NamedList("cbMPValueOp", operations, 1);
    value_ = NamedSpin("spMPValue", INT32_MIN, INT32_MAX, 0);
    auto *run = NamedButton("btnMPValue", QStringLiteral("Value"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Operation"), valueOp_);
    AddCaptionRow(grid, 1, QStringLiteral("Value"), value_);
    grid->addWidget(run, 2, 0);
    grid->addWidget(NoteLabel(QStringLiteral("On the block of the Blocks group; a change is kept\nby Transfer or by "
                                             "the combined operations.")),
                    3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    connect(run, &QPushButton::clicked, this, &MifarePlusPage::BtnValueClick);
    return group;
}

QWidget *MifarePlusPage::CreateAutoReadPage() {
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->addWidget(CreateWiegandGroup(), 2);
    auto *right = new QVBoxLayout;
    right->addWidget(CreateAutoReadSettingGroup());
    right->addStretch(1);
    row->addLayout(right, 1);
    return page;
}

QGroupBox *MifarePlusPage::CreateWiegandGroup() {
    QGroupBox *group = NamedGroup("gbMPAutoReadWiegand", QStringLiteral("Auto-Read(Wiegand)"));
    format_ = NamedList("cbMPWiegandFormat", HeronFormatItems());
    serialOutput_ = NamedList("cbMPSerialOutput", SerialOutputItems());
    keyOutput_ = NamedList("cbMPKeyOutput", KeyOutputItems());
    dataOutput_ = NamedList("cbMPDataOutput", DataOutputItems());
    iso15693Block_ = NamedList("cbMPISO15693Block", Iso15693BlockItems());
    csnReverse_ = NamedCheck("cbMPCSNReverse", QStringLiteral("CSN Reverse"));
    readerEnable_ = NamedCheck("cbMPReaderEnable", QStringLiteral("Reader Enable"), true);
    uartOut_ = NamedCheck("cbMPUARTOut", QStringLiteral("UART out enable"), true);
    requestIdle_ = NamedCheck("cbMPRequestIdle", QStringLiteral("Request Idle"), true);
    beepLed_ = NamedCheck("cbMPBeepLED", QStringLiteral("Beep&&LED Enable"), true);
    keyBeep_ = NamedCheck("cbMPKeyBeep", QStringLiteral("Key Beep"), true);
    external_ = NamedCheck("cbMPExternal", QStringLiteral("LED / Buzzer Controlle(By external)"));
    wiegandBlock_ = NamedSpin("spMPWiegandBlock", 0, 256, 0);
    wiegandKeyA_ = NewHexEdit("edtMPWiegandKeyA", 12, QStringLiteral("FFFFFFFFFFFF"));
    setWiegand_ = NamedCheck("cbMPSetWiegand", QStringLiteral("Set Wiegand"));
    auto *grid = new QGridLayout(group);
    const std::pair<const char *, QWidget *> fields[] = {
        {"Output format", format_},         {"Serial output", serialOutput_}, {"Key output", keyOutput_},
        {"Data output", dataOutput_},       {"MIFARE block", wiegandBlock_},  {"Key A (12 hex digits)", wiegandKeyA_},
        {"ISO 15693 block", iso15693Block_}};
    int at = 0;
    for (const auto &[caption, field] : fields) {
        grid->addWidget(CaptionFor(QString::fromLatin1(caption), field), at, 0);
        grid->addWidget(field, at++, 1);
    }
    for (QCheckBox *box : {csnReverse_, readerEnable_, uartOut_, requestIdle_, beepLed_, keyBeep_, external_})
        grid->addWidget(box, at++, 0, 1, 2);
    // Inside the group, so that pages that look for the group's controls find the card type too.
    grid->addWidget(CreateCardTypeGroup(), 0, 2, at, 1, Qt::AlignTop);
    auto *set = NamedButton("btnMPWiegandSet", QStringLiteral("SET"));
    auto *get = NamedButton("btnMPWiegandGet", QStringLiteral("GET"));
    run_ = NamedButton("btnMPAutoRun", QStringLiteral("Run"));
    stop_ = NamedButton("btnMPAutoStop", QStringLiteral("Stop"));
    stop_->setEnabled(false);
    MarkSettingsWriter(set);
    grid->addWidget(set, at, 0);
    grid->addWidget(get, at++, 1);
    grid->addWidget(setWiegand_, at, 0);
    grid->addWidget(run_, at + 1, 0);
    grid->addWidget(stop_, at + 1, 1);
    connect(set, &QPushButton::clicked, this, &MifarePlusPage::BtnWiegandSetClick);
    connect(get, &QPushButton::clicked, this, &MifarePlusPage::BtnWiegandGetClick);
    connect(run_, &QPushButton::clicked, this, &MifarePlusPage::BtnAutoRunClick);
    connect(stop_, &QPushButton::clicked, this, &MifarePlusPage::BtnAutoStopClick);
    return group;
}

QGroupBox *MifarePlusPage::CreateCardTypeGroup() {
    QGroupBox *group = NamedGroup("rgMPCardType", QStringLiteral("Card Type"));
    cardType_ = new QButtonGroup(group);
    cardType_->setObjectName(QStringLiteral("bgMPCardType"));
    auto *column = new QVBoxLayout(group);
    const std::pair<const char *, const char *> items[] = {
        {"rbMPCardMifare", "Mifare"}, {"rbMPCardMifarePlus", "Mifare Plus"}, {"rbMPCardDESFire", "DESFire EV1"}};
    int id = 0;
    for (const auto &[name, text] : items) {
        QRadioButton *button = NamedRadio(name, QString::fromLatin1(text));
        cardType_->addButton(button, id++);
        column->addWidget(button);
    }
    cardType_->button(1)->setChecked(true);
    return group;
}

QGroupBox *MifarePlusPage::CreateAutoReadSettingGroup() {
    QGroupBox *group = NamedGroup("gbMPAutoReadSetting", QStringLiteral("MIFARE Plus auto-read setting"));
    autoReadMode_ = NamedList("cbMPAutoReadMode", {QStringLiteral("Card UID"), QStringLiteral("Block, with key A"),
                                                   QStringLiteral("Block, with key B")});
    autoReadBlock_ = NamedSpin("spMPAutoReadBlock", 0, 255, 4);
    autoReadKey_ = NewHexEdit("edtMPAutoReadKey", 2 * kAesKeyBytes, kAllFF);
    auto *set = NamedButton("btnMPAutoReadSet", QStringLiteral("Set"));
    auto *get = NamedButton("btnMPAutoReadGet", QStringLiteral("Get"));
    MarkSettingsWriter(set);
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Report"), autoReadMode_);
    AddCaptionRow(grid, 1, QStringLiteral("Block"), autoReadBlock_);
    AddCaptionRow(grid, 2, QStringLiteral("AES sector key"), autoReadKey_);
    grid->addWidget(set, 3, 0);
    grid->addWidget(get, 3, 1);
    connect(set, &QPushButton::clicked, this, &MifarePlusPage::BtnAutoReadSetClick);
    connect(get, &QPushButton::clicked, this, &MifarePlusPage::BtnAutoReadGetClick);
    return group;
}

WiegandControls MifarePlusPage::AutoReadControls() const {
    WiegandControls c;
    c.readerAddress = bench_.readerAddressList;
    c.serialOutput = serialOutput_;
    c.format = format_;
    c.keyOutput = keyOutput_;
    c.dataOutput = dataOutput_;
    c.csnReverse = csnReverse_;
    c.readerEnable = readerEnable_;
    c.external = external_;
    c.uartOut = uartOut_;
    c.requestIdle = requestIdle_;
    c.beepLed = beepLed_;
    c.keyBeep = keyBeep_;
    c.block = wiegandBlock_;
    c.keyA = wiegandKeyA_;
    c.iso15693Block = iso15693Block_;
    c.cardType = cardType_;
    return c;
}

// --- Helpers ----------------------------------------------------------------------------------

uint8_t MifarePlusPage::Cid() const {
    return uint8_t(cid_->value());
}

uint8_t MifarePlusPage::PlusType() const {
    return uint8_t(plusType_->currentIndex());
}

std::optional<uint16_t> MifarePlusPage::Bnr(const QLineEdit *edit, const QString &what) {
    const auto bytes = HexBytes(bench_, edit, what, 2, 2);
    if (!bytes)
        return std::nullopt;
    return uint16_t(uint8_t(bytes->at(0)) << 8 | uint8_t(bytes->at(1)));
}

std::optional<QByteArray> MifarePlusPage::AesKey(const QLineEdit *edit) {
    return HexBytes(bench_, edit, QStringLiteral("AES key"), kAesKeyBytes, kAesKeyBytes);
}

// --- Activation -------------------------------------------------------------------------------

void MifarePlusPage::BtnHLRequestClick() {
    QString digits;
    if (routines_->HLRequest(true, &digits) == 0)
        uid_->setText(digits);
}

void MifarePlusPage::BtnRatsClick() {
    uint8_t ats[kReplyBufferSize] = {};
    int32_t count = 0;
    const int code = bench_.Api().RATS(bench_.state.deviceAddress, Cid(), 5, ats, &count);
    routines_->Report(
        code,
        QStringLiteral("MIFARE Plus RATS (OK) ATS:") + HexPairs(ats, std::clamp<int32_t>(count, 0, kReplyBufferSize)),
        QStringLiteral("MIFARE Plus RATS -"));
}

void MifarePlusPage::BtnDeselectClick() {
    routines_->Report(bench_.Api().DESELECT(bench_.state.deviceAddress, Cid()),
                      QStringLiteral("MIFARE Plus DESELECT (OK)"), QStringLiteral("MIFARE Plus DESELECT -"));
}

// --- Security levels 0 to 2 -------------------------------------------------------------------

void MifarePlusPage::BtnWritePersoClick() {
    const auto bnr = Bnr(persoBnr_, QStringLiteral("Block number"));
    const auto bytes =
        bnr ? HexBytes(bench_, persoData_, QStringLiteral("Data"), kPlusBlockBytes, kPlusBlockBytes) : std::nullopt;
    if (!bytes)
        return;
    const int code = bench_.Api().MF_Plus_WritePerso(bench_.state.deviceAddress, Cid(), *bnr,
                                                     reinterpret_cast<const uint8_t *>(bytes->constData()));
    routines_->Report(code, QStringLiteral("MIFARE Plus Write Perso [") + Bnr4(*bnr) + QStringLiteral("](OK)"),
                      QStringLiteral("MIFARE Plus Write Perso -"));
}

void MifarePlusPage::BtnCommitPersoClick() {
    routines_->Report(bench_.Api().MF_Plus_CommitPerso(bench_.state.deviceAddress, Cid()),
                      QStringLiteral("MIFARE Plus Commit Perso (OK)"), QStringLiteral("MIFARE Plus Commit Perso -"));
}

void MifarePlusPage::BtnSL1AuthClick() {
    const auto key = AesKey(levelKey_);
    if (!key)
        return;
    routines_->Report(bench_.Api().MF_Plus_SL1AESAuth(bench_.state.deviceAddress,
                                                      reinterpret_cast<const uint8_t *>(key->constData())),
                      QStringLiteral("MIFARE Plus SL1 AES Authentication (OK)"),
                      QStringLiteral("MIFARE Plus SL1 AES Authentication -"));
}

void MifarePlusPage::BtnSL2AuthClick() {
    const auto key = AesKey(levelKey_);
    const auto bnr = key ? Bnr(sl2Bnr_, QStringLiteral("Block number")) : std::nullopt;
    const auto mifare = bnr ? HexBytes(bench_, mifareKey_, QStringLiteral("MIFARE key"), 6, 6) : std::nullopt;
    if (!mifare)
        return;
    uint8_t derived[6] = {};
    const int code = bench_.Api().MF_Plus_SL2AESAuth(bench_.state.deviceAddress, *bnr,
                                                     reinterpret_cast<const uint8_t *>(key->constData()),
                                                     reinterpret_cast<const uint8_t *>(mifare->constData()), derived);
    if (code == 0)
        sl2Key_->setText(HexPairs(derived, 6));
    // The derived key is a secret: it goes into its edit for the MIFARE authentication, not into the log.
    routines_->Report(code, QStringLiteral("MIFARE Plus SL2 AES Authentication (OK)"),
                      QStringLiteral("MIFARE Plus SL2 AES Authentication -"));
}

void MifarePlusPage::SwitchLevel(int level) {
    const auto key = AesKey(levelKey_);
    if (!key)
        return;
    const uint16_t bnr = level == 2 ? kLevel2SwitchKey : kLevel3SwitchKey;
    const int code = bench_.Api().MF_Plus_FirstAuth(bench_.state.deviceAddress, Cid(), bnr,
                                                    reinterpret_cast<const uint8_t *>(key->constData()));
    routines_->Report(code, QStringLiteral("MIFARE Plus switched to security level %1 (OK)").arg(level),
                      QStringLiteral("MIFARE Plus Switch to level %1 -").arg(level));
}

void MifarePlusPage::BtnSwitchLevel2Click() {
    SwitchLevel(2);
}

void MifarePlusPage::BtnSwitchLevel3Click() {
    SwitchLevel(3);
}

// --- Security level 3 -------------------------------------------------------------------------

void MifarePlusPage::BtnFirstAuthClick() {
    const auto bnr = Bnr(authBnr_, QStringLiteral("Key block number"));
    const auto key = bnr ? AesKey(authKey_) : std::nullopt;
    if (!key)
        return;
    routines_->Report(bench_.Api().MF_Plus_FirstAuth(bench_.state.deviceAddress, Cid(), *bnr,
                                                     reinterpret_cast<const uint8_t *>(key->constData())),
                      QStringLiteral("MIFARE Plus First Authentication [") + Bnr4(*bnr) + QStringLiteral("](OK)"),
                      QStringLiteral("MIFARE Plus First Authentication -"));
}

void MifarePlusPage::BtnFollowAuthClick() {
    const auto bnr = Bnr(authBnr_, QStringLiteral("Key block number"));
    const auto key = bnr ? AesKey(authKey_) : std::nullopt;
    if (!key)
        return;
    routines_->Report(bench_.Api().MF_Plus_FollowAuth(bench_.state.deviceAddress, Cid(), PlusType(), *bnr,
                                                      reinterpret_cast<const uint8_t *>(key->constData())),
                      QStringLiteral("MIFARE Plus Following Authentication [") + Bnr4(*bnr) + QStringLiteral("](OK)"),
                      QStringLiteral("MIFARE Plus Following Authentication -"));
}

void MifarePlusPage::BtnResetAuthClick() {
    routines_->Report(bench_.Api().MF_Plus_SL3ResetAuth(bench_.state.deviceAddress, Cid()),
                      QStringLiteral("MIFARE Plus Reset Authentication (OK)"),
                      QStringLiteral("MIFARE Plus Reset Authentication -"));
}

void MifarePlusPage::BtnReadClick() {
    const auto bnr = Bnr(blockBnr_, QStringLiteral("Block number"));
    if (!bnr)
        return;
    const int blocks = blockCount_->value();
    uint8_t bytes[kReplyBufferSize] = {};
    uint8_t count = 0;
    const int code =
        bench_.Api().MF_Plus_SL3Read(bench_.state.deviceAddress, Cid(), PlusType(), *bnr, uint8_t(blocks),
                                     macCmd_->isChecked(), plain_->isChecked(), macResp_->isChecked(), bytes, &count);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("MIFARE Plus Read block -"));
        return;
    }
    blocks_->clear();
    for (int i = 0; i < std::min<int>(count / kPlusBlockBytes, blocks); ++i)
        blocks_->appendPlainText(
            Bnr4(uint16_t(*bnr + i)) + QStringLiteral(": ") +
            HexPairs(bytes + std::ptrdiff_t(i) * kPlusBlockBytes, kPlusBlockBytes, QStringLiteral(" ")));
    if (count >= kPlusBlockBytes)
        data_->setText(HexPairs(bytes, kPlusBlockBytes));
    bench_.LogStatus(QStringLiteral("MIFARE Plus Read block [") + Bnr4(*bnr) +
                     QStringLiteral("] %1 bytes (OK)").arg(count));
}

void MifarePlusPage::BtnWriteClick() {
    const auto bnr = Bnr(blockBnr_, QStringLiteral("Block number"));
    const auto bytes =
        bnr ? HexBytes(bench_, data_, QStringLiteral("Block data"), kPlusBlockBytes, kPlusBlockBytes) : std::nullopt;
    if (!bytes)
        return;
    const int code =
        bench_.Api().MF_Plus_SL3Write(bench_.state.deviceAddress, Cid(), PlusType(), *bnr, plain_->isChecked(),
                                      macResp_->isChecked(), reinterpret_cast<const uint8_t *>(bytes->constData()));
    routines_->Report(code,
                      QStringLiteral("MIFARE Plus Write block [") + Bnr4(*bnr) + QStringLiteral("] [") +
                          HexPairs(*bytes) + QStringLiteral("](OK)"),
                      QStringLiteral("MIFARE Plus Write block -"));
}

void MifarePlusPage::BtnValueClick() {
    const auto bnr = Bnr(blockBnr_, QStringLiteral("Block number"));
    if (!bnr)
        return;
    const int op = valueOp_->currentIndex();
    const QString name = QString::fromLatin1(kValueOperations[op]);
    int32_t value = value_->value();
    const int code = bench_.Api().MF_Plus_SL3Value(bench_.state.deviceAddress, Cid(), uint8_t(op), *bnr,
                                                   macResp_->isChecked(), &value);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("MIFARE Plus Value ") + name + QStringLiteral(" -"));
        return;
    }
    QString line = QStringLiteral("MIFARE Plus Value ") + name + QStringLiteral(" [") + Bnr4(*bnr) + QLatin1Char(']');
    if (op == 1) {
        value_->setValue(value);
        line += QStringLiteral(" %1").arg(value);
    }
    bench_.LogStatus(line + QStringLiteral(" (OK)"));
}

// --- Auto-read --------------------------------------------------------------------------------

void MifarePlusPage::BtnWiegandSetClick() {
    ApplyWiegandMode(bench_, AutoReadControls(), true);
}

void MifarePlusPage::BtnWiegandGetClick() {
    LoadWiegandMode(bench_, AutoReadControls());
}

void MifarePlusPage::BtnAutoReadSetClick() {
    const auto key = AesKey(autoReadKey_);
    if (!key)
        return;
    // Mode (0 the UID, 1 a block with key A, 2 with key B), block number, AES sector key.
    uint8_t setting[kAutoReadSettingBytes] = {uint8_t(autoReadMode_->currentIndex()), uint8_t(autoReadBlock_->value()),
                                              0};
    std::copy(key->cbegin(), key->cend(), reinterpret_cast<char *>(setting + 3));
    routines_->Report(bench_.Api().MF_Plus_AutoReadSetting(bench_.state.deviceAddress, setting),
                      QStringLiteral("MIFARE Plus auto-read setting (OK)"),
                      QStringLiteral("MIFARE Plus auto-read setting -"));
}

void MifarePlusPage::BtnAutoReadGetClick() {
    uint8_t setting[kAutoReadSettingBytes] = {};
    const int code = bench_.Api().MF_Plus_GetAutoReadSetting(bench_.state.deviceAddress, setting);
    if (code == 0) {
        if (setting[0] < autoReadMode_->count())
            autoReadMode_->setCurrentIndex(setting[0]);
        autoReadBlock_->setValue(setting[1] | setting[2] << 8);
        autoReadKey_->setText(HexPairs(setting + 3, kAesKeyBytes));
    }
    routines_->Report(code, QStringLiteral("MIFARE Plus get auto-read setting (OK)"),
                      QStringLiteral("MIFARE Plus get auto-read setting -"));
}

void MifarePlusPage::BtnAutoRunClick() {
    if (setWiegand_->isChecked()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Send Wiegand mcommand to reader"),
                        QStringLiteral("You have selected \"Set Wiegand\" (Wiegand mcommand)to have reader work in "
                                       "auto-read mode, are you sure?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("SetWiegandQuestion"));
        if (box.exec() == QMessageBox::Yes)
            BtnWiegandSetClick();
    }
    bench_.Api().AutoRead_Run();
    SetRunning(true);
}

void MifarePlusPage::BtnAutoStopClick() {
    bench_.Api().AutoRead_Stop();
    SetRunning(false);
}

void MifarePlusPage::SetRunning(bool running) {
    running_ = running;
    if (running)
        bench_.LockPage(this);
    else
        bench_.UnlockPage(this);
    run_->setEnabled(!running);
    stop_->setEnabled(running);
    emit runningChanged(running);
}

}  // namespace qxtool
