#include "nfc_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <vector>

#include "generic_command_box.h"
#include "hex_key_filter.h"
#include "hex_pairs.h"
#include "page_switch.h"
#include "page_widgets.h"
#include "peer_exchange_worker.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kIdCharacters = 20;
// PN_ExchangeData sends mode, baud rate, time-out and the ID before the data.
constexpr int kMaxPeerData = 241;
const char *const kModeCaptions[] = {"Peer Sender", "Peer Receiver"};

QString ErrorCode(int code) {
    return QStringLiteral("%1").arg(static_cast<uint32_t>(code), 2, 16, QLatin1Char('0')).toUpper();
}

QComboBox *BaudRates(const char *name) {
    QComboBox *c = NamedCombo(name, false);
    c->addItems({QStringLiteral("106 kbps"), QStringLiteral("212 kbps"), QStringLiteral("424 kbps")});
    return c;
}

// A radio group whose buttons carry their index as id.
QGroupBox *RadioGroup(const char *name, const QString &title, const QStringList &items, QButtonGroup *&buttons,
                      QWidget *owner) {
    QGroupBox *group = NamedGroup(name, title);
    auto *layout = new QVBoxLayout(group);
    buttons = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i]);
        radio->setChecked(i == 0);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

QLineEdit *HexEdit(const char *name, const QString &text, int maxLength = 32767) {
    QLineEdit *e = NamedEdit(name, text, maxLength);
    KeyFilter::Install(e, KeyFilter::Kind::Hex);
    return e;
}

}  // namespace

NfcPage::NfcPage(Workbench &bench, QWidget *parent)
    : QWidget(parent), bench_(bench), worker_(std::make_unique<PeerExchangeWorker>(bench.Api())) {
    auto *pn532 = new GenericCommandBox(
        bench,
        {"GroupBoxPN532", "lbedtGenNFC_Send", "lbedtGenNFC_Receive", "lbSLE_NFC_RLen", "btnGenNFC",
         "cbNFCAutoSendPN532", "tmNFCGeneric", QStringLiteral("PN532"), QStringLiteral("Data To Send to PN532 (Hex)"),
         QStringLiteral("Data Returned From PN532 (Hex)"), QStringLiteral("SLE_Generic_PN532"), QStringLiteral("02")},
        &ReaderApi::SLE_Generic_PN532);
    auto *sam = new GenericCommandBox(
        bench,
        {"GroupBoxSAM", "lbedtGenSAM_Send", "lbedtGenSAM_Receive", "lbSLE_SAM_RLen", "btnGenSAM", "cbAutoSendSAM",
         "tmSAMGeneric", QStringLiteral("SAM"), QStringLiteral("Data To Send to SAM (Hex)"),
         QStringLiteral("Data Returned From SAM (Hex)"), QStringLiteral("SLE_Generic_SAM"), QString()},
        &ReaderApi::SLE_Generic_SAM);
    pcNFCMode_ = new QTabWidget;
    pcNFCMode_->setObjectName(QStringLiteral("pcNFCMode"));
    AddSubPage(pcNFCMode_, CreatePeerToPeerPage(), "tsNFCPTP", QStringLiteral("Peer To Peer"));
    AddSubPage(pcNFCMode_, CreateAsReaderPage(), "tsNFCReaderMF", QStringLiteral("As Reader"));
    unlock_ = new QTimer(this);
    unlock_->setSingleShot(true);
    unlock_->setInterval(1000);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Commands here are only valid for Raven(S)-X")), 0, 0, 1, 2);
    grid->addWidget(pn532, 1, 0);
    grid->addWidget(sam, 2, 0);
    grid->addWidget(pcNFCMode_, 1, 1, 3, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    connect(worker_.get(), &PeerExchangeWorker::exchanged, this, &NfcPage::Exchanged);
    connect(pcNFCMode_, &QTabWidget::currentChanged, this, &NfcPage::ModeTabChanged);
    connect(unlock_, &QTimer::timeout, this, [this] {
        running_ = false;
        bench_.UnlockPage(this);
    });
    connect(&bench_, &Workbench::closing, this, [this] {
        if (!start_->isEnabled())
            ExchangeStopClick();
    });
}

NfcPage::~NfcPage() {
    // Waits for an exchange under way; its outcome is dropped.
    disconnect(worker_.get(), nullptr, this, nullptr);
    worker_.reset();
    bench_.UnlockPage(this);
}

QWidget *NfcPage::CreatePeerToPeerPage() {
    auto *page = new QWidget;
    // No length limit of its own: a longer paste is refused whole, not cut to the edit's limit.
    dataToSend_ = HexEdit("lbedtPN532DataToSend", QStringLiteral("0001020304050607080909080706050403020100"),
                          std::numeric_limits<int>::max());
    dataReceived_ = NamedReadOnlyEdit("lbedtPN532DataReceived");
    nfcId_ = HexEdit("lbedtNFCID", QStringLiteral("112233445566778899AA"), kIdCharacters);
    ptpBaudRate_ = BaudRates("cbNFCPTPBR");
    timeOut_ = NamedSpin("csNFCPTPTimeOUt", 1, 1000, 10);
    repeatTimes_ = NamedSpin("ceNFCRepeatTimes", 0, 10000, 100);
    exchangeOnce_ = NamedButton("btnNFCDEFDataExchange", QStringLiteral("Data Exchange"));
    start_ = NamedButton("btnNFCExchangeStart", QStringLiteral("Start"));
    stop_ = NamedButton("btnNFCExchangeStop", QStringLiteral("Stop"));
    stop_->setEnabled(false);

    auto *grid = new QGridLayout(page);
    grid->addWidget(CaptionFor(QStringLiteral("Data To be Sent (Hex)"), dataToSend_), 0, 0, 1, 3);
    grid->addWidget(dataToSend_, 1, 0, 1, 3);
    grid->addWidget(CaptionFor(QStringLiteral("Data received (Hex)"), dataReceived_), 2, 0, 1, 3);
    grid->addWidget(dataReceived_, 3, 0, 1, 3);
    grid->addWidget(CaptionFor(QStringLiteral("ID (Hex): used to identify the Peer Sender"), nfcId_), 4, 0, 1, 3);
    nfcId_->setAccessibleName(QStringLiteral("ID (Hex)"));
    grid->addWidget(nfcId_, 5, 0, 1, 3);
    grid->addWidget(CreatePeerModeGroup(), 6, 0, 3, 1);
    grid->addWidget(ptpBaudRate_, 6, 1, 1, 2);
    grid->addWidget(CaptionFor(QStringLiteral("Time Out"), timeOut_), 7, 1);
    grid->addWidget(timeOut_, 7, 2);
    grid->addWidget(CaptionFor(QStringLiteral("Repeat Times"), repeatTimes_), 8, 1);
    grid->addWidget(repeatTimes_, 8, 2);
    grid->addWidget(exchangeOnce_, 9, 0);
    grid->addWidget(start_, 9, 1);
    grid->addWidget(stop_, 9, 2);
    grid->setRowStretch(10, 1);

    connect(exchangeOnce_, &QPushButton::clicked, this, &NfcPage::DataExchangeClick);
    connect(start_, &QPushButton::clicked, this, &NfcPage::ExchangeStartClick);
    connect(stop_, &QPushButton::clicked, this, &NfcPage::ExchangeStopClick);
    return page;
}

QGroupBox *NfcPage::CreatePeerModeGroup() {
    readerModeGroup_ =
        RadioGroup("rgNFCReaderMode", QStringLiteral("Mode"),
                   {QString::fromLatin1(kModeCaptions[0]), QString::fromLatin1(kModeCaptions[1])}, readerMode_, this);
    return readerModeGroup_;
}

QWidget *NfcPage::CreateAsReaderPage() {
    auto *page = new QWidget;
    auto *note = new QLabel(
        QStringLiteral("After press the button, you will go to the corresponding tab page to operate card, Note that: "
                       "These commands are unnecessary any more: Request, AntiCollL1, Select_L1, AntiCollL2, "
                       "Select_L2,  RATS"));
    note->setWordWrap(true);
    auto *initialize = NamedButton("BitBtn19", QStringLiteral("Initialize"));
    auto *initializeMf = NamedButton("btnNFCInitialize_MF", QStringLiteral("Initialize"));
    initialize->setVisible(false);
    initializeMf->setVisible(false);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(CreateListGroup());
    layout->addWidget(CreateCardTypeGroup());
    layout->addWidget(note);
    layout->addWidget(initialize);
    layout->addWidget(initializeMf);
    layout->addStretch(1);
    connect(initialize, &QPushButton::clicked, this, &NfcPage::InitializeClick);
    connect(initializeMf, &QPushButton::clicked, this, &NfcPage::InitializeClick);
    return page;
}

QGroupBox *NfcPage::CreateListGroup() {
    auto *group = NamedGroup("GroupBoxInList", QStringLiteral("PN_InListPassiveTarget"));
    QGroupBox *type = RadioGroup("rgNFCType", QString(), {QStringLiteral("Normal"), QStringLiteral("Mifare Plus SL0")},
                                 nfcType_, this);
    maxNum_ = NamedSpin("csNFCMaxNum", 1, 2, 2);
    listBaudRate_ = BaudRates("cbNFCBaudRate");
    initData_ = HexEdit("lbedtNFCInitData", QString());
    cardsFound_ = NamedCombo("cbNFCCardsFound", false);
    cardsFound_->setMinimumWidth(220);
    auto *list = NamedButton("btnInListTgs_MF", QStringLiteral("PN_InListPassiveTarget"));
    selectTarget_ = NamedButton("btnNFCSeclect_MF", QStringLiteral("PN_SelectTarget"));
    selectTarget_->setEnabled(false);

    auto *grid = new QGridLayout(group);
    grid->addWidget(type, 0, 0, 3, 1);
    grid->addWidget(CaptionFor(QStringLiteral("Max. Num"), maxNum_), 0, 1);
    grid->addWidget(maxNum_, 0, 2);
    grid->addWidget(CaptionFor(QStringLiteral("Baud Rate"), listBaudRate_), 1, 1);
    grid->addWidget(listBaudRate_, 1, 2);
    grid->addWidget(CaptionFor(QStringLiteral("InitData  "), initData_), 2, 1);
    grid->addWidget(initData_, 2, 2);
    grid->addWidget(list, 3, 0);
    grid->addWidget(CaptionFor(QStringLiteral("Cards found"), cardsFound_), 3, 1);
    grid->addWidget(cardsFound_, 3, 2);
    grid->addWidget(selectTarget_, 4, 0);
    connect(list, &QPushButton::clicked, this, &NfcPage::InListClick);
    connect(selectTarget_, &QPushButton::clicked, this, &NfcPage::SelectTargetClick);
    return group;
}

QGroupBox *NfcPage::CreateCardTypeGroup() {
    QGroupBox *group = RadioGroup(
        "rgNFCCardType", QStringLiteral("Card Type"),
        {QStringLiteral("Mifare"), QStringLiteral("Mifare Plus"), QStringLiteral("DESFire EV1")}, cardType_, this);
    auto *operate = NamedButton("btnNFCOperateCard", QStringLiteral("Operate card"));
    group->layout()->addWidget(operate);
    connect(operate, &QPushButton::clicked, this, &NfcPage::OperateCardClick);
    return group;
}

int NfcPage::Address() const {
    return bench_.state.deviceAddress;
}

bool NfcPage::PeerRequest(PeerExchange &request) {
    const auto bytes = HexPairsToBytes(dataToSend_->text());
    const auto id = HexPairsToBytes(nfcId_->text());
    // The ID is all ten bytes, never padded with zeros.
    if (!id || id->size() != kIdCharacters / 2) {
        bench_.LogStatus(FieldName(nfcId_) + QStringLiteral(" - needs 20 hex digits (10 bytes); nothing sent"));
        return false;
    }
    if (!bytes) {
        bench_.LogStatus(FieldName(dataToSend_) + QStringLiteral(" - needs hex digit pairs; nothing sent"));
        return false;
    }
    if (bytes->size() > kMaxPeerData) {
        bench_.LogStatus(QStringLiteral("PN_ExchangeData: at most %1 data bytes, nothing sent").arg(kMaxPeerData));
        return false;
    }
    request.address = Address();
    request.mode = readerMode_->checkedId();
    request.baudRate = ptpBaudRate_->currentIndex();
    request.timeout = timeOut_->value();
    request.id = *id;
    request.data = *bytes;
    return true;
}

void NfcPage::SendExchange(const PeerExchange &request) {
    dataReceived_->clear();
    bench_.Log().AppendLine(QString());
    inFlight_ = true;
    exchangeOnce_->setEnabled(false);
    worker_->Exchange(request);
}

void NfcPage::Exchanged(int code, const QByteArray &id, const QByteArray &bytes) {
    inFlight_ = false;
    exchangeOnce_->setEnabled(true);
    ResultLog &log = bench_.Log();
    if (code != 0) {
        log.AppendLine(QStringLiteral("***PN_ExchangeData Fails!--error code: 0x") + ErrorCode(code));
    } else {
        const QString hex = HexPairs(bytes);
        dataReceived_->setText(hex);
        const int other = readerMode_->checkedId() == 1 ? 0 : 1;
        log.AppendLine(QStringLiteral("PN_ExchangeData OK:"));
        log.AppendLine(QStringLiteral("      From ") + QString::fromLatin1(kModeCaptions[other]) +
                       QStringLiteral(": ") + HexPairs(id));
        log.AppendLine(QStringLiteral("      Data: ") + hex);
    }
    if (looping_) {
        if (start_->isEnabled())
            looping_ = false;
        else
            LoopPass();
    }
}

void NfcPage::DataExchangeClick() {
    PeerExchange request;
    if (inFlight_ || !PeerRequest(request))
        return;
    SendExchange(request);
}

void NfcPage::ExchangeStartClick() {
    if (dataToSend_->text().isEmpty() || inFlight_)
        return;
    start_->setEnabled(false);
    readerModeGroup_->setEnabled(false);
    stop_->setEnabled(true);
    unlock_->stop();
    running_ = true;
    bench_.LockPage(this);
    looping_ = true;
    LoopPass();
}

// One pass of the loop, on the user-interface thread; the exchange itself runs on the worker and
// its outcome starts the next pass.
void NfcPage::LoopPass() {
    dataReceived_->clear();
    const auto end = [this] {
        looping_ = false;
        if (!start_->isEnabled())
            ExchangeStopClick();
    };
    if (repeatTimes_->value() == 0)
        return end();
    repeatTimes_->setValue(repeatTimes_->value() - 1);
    if (nfcId_->text().size() != kIdCharacters) {
        bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Warning"),
                           QStringLiteral("ID must be 10 bytes!"));
        return end();
    }
    QString bytes = dataToSend_->text();
    if (bytes.isEmpty()) {
        bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Warning"),
                           QStringLiteral("Please input data!"));
        return end();
    }
    if (bytes.size() % 2 != 0) {
        bytes.insert(bytes.size() - 1, QLatin1Char('0'));
        dataToSend_->setText(bytes);
    }
    PeerExchange request;
    if (!PeerRequest(request) || start_->isEnabled())
        return end();
    SendExchange(request);
}

void NfcPage::ExchangeStopClick() {
    start_->setEnabled(true);
    readerModeGroup_->setEnabled(true);
    stop_->setEnabled(false);
    if (!inFlight_)
        looping_ = false;
    unlock_->start();
}

void NfcPage::ModeTabChanged(int index) {
    if (!start_->isEnabled() && index != 0)
        pcNFCMode_->setCurrentIndex(0);
}

void NfcPage::InListClick() {
    cardsFound_->clear();
    selectTarget_->setEnabled(false);
    const auto init = HexPairsToBytes(initData_->text());
    if (!init || init->size() > 64) {
        bench_.LogStatus(QStringLiteral("PN_InListPassiveTarget: InitData must be hex, nothing sent"));
        return;
    }
    uint8_t count = 0, length = 0, bytes[kReplyBufferSize] = {};
    const int baud = listBaudRate_->currentIndex();
    const int code = bench_.Api().PN_InListPassiveTarget(
        Address(), static_cast<uint8_t>(nfcType_->checkedId()), static_cast<uint8_t>(maxNum_->value()),
        static_cast<uint8_t>(baud), static_cast<uint8_t>(init->size()),
        reinterpret_cast<const uint8_t *>(init->constData()), &count, &length, bytes);
    bench_.Log().AppendLine(QString());
    if (code != 0) {
        bench_.Log().AppendLine(QStringLiteral("***PN_InListPassiveTarget Fails!--error code: 0x") + ErrorCode(code));
        return;
    }
    ShowCards(baud, bytes, length, count);
    bench_.Log().AppendLine(QStringLiteral("PN_InListPassiveTarget OK"));
}

// Target data: at 106 kbps per card its number, ATQA (2), SAK, UID length and UID; at 212 and
// 424 kbps the 8 bytes at offsets 4-11 (and 23-30 for a second card). Nothing past the reply.
void NfcPage::ShowCards(int baudIndex, const uint8_t *bytes, int length, int count) {
    const auto add = [&](const char *label, int from, int size) {
        if (size > 0 && from + size <= length)
            cardsFound_->addItem(QString::fromLatin1(label) + HexPairs(bytes + from, size));
    };
    if (baudIndex == 0) {
        const int first = length > 4 ? bytes[4] : 0;
        add("1st card:  ", 5, first);
        if (count == 2 && first + 9 < length)
            add("2nd card:  ", first + 10, bytes[first + 9]);
    } else {
        add("1st card:  ", 4, 8);
        if (count == 2)
            add("2nd card:  ", 23, 8);
    }
    if (cardsFound_->count() > 0) {
        cardsFound_->setCurrentIndex(0);
        selectTarget_->setEnabled(true);
    }
}

void NfcPage::SelectTargetClick() {
    const int code = bench_.Api().PN_SelectTarget(Address(), static_cast<uint8_t>(cardsFound_->currentIndex() + 1));
    bench_.Log().AppendLine(QString());
    bench_.Log().AppendLine(code != 0 ? QStringLiteral("***PN_SelectTarget Fails!--error code: 0x") + ErrorCode(code)
                                      : QStringLiteral("PN_SelectTarget OK"));
    if (cardsFound_->count() == 0)
        return;
    if (QWidget *mifare = bench_.PageNamed(QStringLiteral("TabMIFARE"))) {
        if (auto *serial = mifare->findChild<QLineEdit *>(QStringLiteral("EtMifareSN")))
            serial->setText(cardsFound_->currentText().mid(11));
    }
}

void NfcPage::OperateCardClick() {
    switch (cardType_->checkedId()) {
        case 1:
            ShowPage(bench_, QStringLiteral("Tab_MifarePlus"), QStringLiteral("Security Level 3 "));
            break;
        case 2:
            ShowPage(bench_, QStringLiteral("TabDesEv1"), QStringLiteral("2: Security"));
            break;
        default:
            ShowPage(bench_, QStringLiteral("TabMIFARE"), QString());
    }
}

// The PN532 initialisation behind the hidden "Initialize" buttons: SAM off, RF settings, then
// the parameters for MIFARE cards; the first failing step ends it.
void NfcPage::InitializeClick() {
    struct RfItem {
        uint8_t item;
        std::vector<uint8_t> data;
    };
    const RfItem items[] = {{0x01, {0x03}},
                            {0x02, {0x00, 0x10, 0x10}},
                            {0x05, {0xFF, 0xFF, 0xFF}},
                            {0x0D, {0x85, 0x15, 0x8A, 0x85, 0x08, 0xB2, 0x85, 0x01, 0xDA}}};
    ResultLog &log = bench_.Log();
    const auto step = [&log](int code, const QString &what) {
        log.AppendLine(QString());
        log.AppendLine(code != 0
                           ? QStringLiteral("***") + what + QStringLiteral(" Fails!--error code: 0x") + ErrorCode(code)
                           : what + QStringLiteral(" OK"));
        return code == 0;
    };
    ReaderApi &api = bench_.Api();
    if (!step(api.PN532_SAMConfiguration(Address(), 1, 0, 1), QStringLiteral("PN532_SAMConfiguration (turn off SAM)")))
        return;
    for (const RfItem &i : items) {
        const QString what = QStringLiteral("PN532_RFConfiguration (CfgItem=0x%1)").arg(ErrorCode(i.item));
        if (!step(api.PN532_RFConfiguration(Address(), i.item, i.data.data()), what))
            return;
    }
    step(api.PN532_SetParameters(Address(), 0x16), QStringLiteral("SetParameters (Mifare card)"));
}

}  // namespace qxtool
