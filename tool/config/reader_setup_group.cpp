#include "reader_setup_group.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "config_widgets.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

// The evaluation page's reader serial number, which goes with an address change.
QString EvaluationSerial(Workbench &bench) {
    QWidget *page = bench.PageNamed(QStringLiteral("TabEvaluation"));
    auto *edit = page != nullptr ? page->findChild<QLineEdit *>(QStringLiteral("EtReaderSerial")) : nullptr;
    return edit != nullptr ? edit->text() : QString();
}

void SetEvaluationSerial(Workbench &bench, const QString &serial) {
    QWidget *page = bench.PageNamed(QStringLiteral("TabEvaluation"));
    if (auto *edit = page != nullptr ? page->findChild<QLineEdit *>(QStringLiteral("EtReaderSerial")) : nullptr)
        edit->setText(serial);
}

QComboBox *MainBaudRateList(Workbench &bench) {
    QWidget *window = bench.readerAddressList != nullptr ? bench.readerAddressList->window() : nullptr;
    return window != nullptr ? window->findChild<QComboBox *>(QStringLiteral("BaudrateBox")) : nullptr;
}

}  // namespace

ReaderSetupGroup::ReaderSetupGroup(Workbench &bench, const QString &prefix, std::function<void()> beforeTalk,
                                   bool followSerialRead, QWidget *parent)
    : QGroupBox(QStringLiteral("Reader Setting"), parent), bench_(bench), beforeTalk_(std::move(beforeTalk)) {
    setObjectName(prefix + QStringLiteral("ReaderSetting"));
    address_ = NamedSpin(PrefixedName(prefix, "Address").constData(), 0, 4096, 0);
    baudRate_ = NamedList(PrefixedName(prefix, "BaudRate").constData(), BaudRateItems());
    userInfo_ = NamedEdit(PrefixedName(prefix, "UserInfo").constData(), QStringLiteral("32 byte user information"), 32);
    auto *setAddress =
        NamedButton(PrefixedName(prefix, "SetAddress").constData(), QStringLiteral("Set Reader Address"));
    auto *setBaud = NamedButton(PrefixedName(prefix, "SetBaudRate").constData(), QStringLiteral("Set Reader BaudRate"));
    auto *setUser =
        NamedButton(PrefixedName(prefix, "SetUserInfo").constData(), QStringLiteral("Set User Informatioin"));
    auto *getUser =
        NamedButton(PrefixedName(prefix, "GetUserInfo").constData(), QStringLiteral("Get User Information"));
    MarkSettingsWriter(setAddress);
    MarkSettingsWriter(setBaud);
    MarkSettingsWriter(setUser);

    auto *grid = new QGridLayout(this);
    AddCaptionRow(grid, 0, QStringLiteral("Address"), address_);
    grid->addWidget(setAddress, 0, 2);
    AddCaptionRow(grid, 1, QStringLiteral("BaudRate"), baudRate_);
    grid->addWidget(setBaud, 1, 2);
    grid->addWidget(CaptionFor(QStringLiteral("User Information"), userInfo_), 2, 0);
    grid->addWidget(userInfo_, 2, 1, 1, 2);
    grid->addWidget(setUser, 3, 1);
    grid->addWidget(getUser, 3, 2);

    connect(setAddress, &QPushButton::clicked, this, &ReaderSetupGroup::SetAddressClick);
    connect(setBaud, &QPushButton::clicked, this, &ReaderSetupGroup::SetBaudRateClick);
    connect(setUser, &QPushButton::clicked, this, &ReaderSetupGroup::SetUserInfoClick);
    connect(getUser, &QPushButton::clicked, this, &ReaderSetupGroup::GetUserInfoClick);
    if (followSerialRead)
        connect(&bench_, &Workbench::readerSerialRead, this, [this](int a, const QString &) { address_->setValue(a); });
}

void ReaderSetupGroup::SetAddressClick() {
    if (beforeTalk_)
        beforeTalk_();
    std::uint8_t newAddress = static_cast<std::uint8_t>(address_->value());
    const int current = bench_.state.deviceAddress;
    const int mode = current != 0 ? 1 : 0;
    std::uint8_t serial[8] = {};
    const QByteArray serialText = EvaluationSerial(bench_).toLatin1().left(8);
    std::copy(serialText.begin(), serialText.end(), serial);
    const int code = bench_.Api().SetDeviceAddress(current, &newAddress, mode, serial);
    if (code != 0) {
        bench_.LogResult(code, bench_.LookupText("Messages", "Str34", "Set reader address"));
        return;
    }
    int32_t readBack = 0;
    std::uint8_t readSerial[kReplyBufferSize] = {};
    if (bench_.Api().GetSerialNum(newAddress, &readBack, readSerial) == 0)
        SetEvaluationSerial(bench_, QString::fromLatin1(reinterpret_cast<const char *>(readSerial), 8));
    if (bench_.readerAddressList != nullptr)
        bench_.readerAddressList->setCurrentIndex(newAddress);
    bench_.state.deviceAddress = newAddress;
    bench_.LogStatus(bench_.LookupText("Messages", "Str34", "Set reader address (OK --0)") + QStringLiteral(" : ") +
                     QString::number(newAddress));
}

void ReaderSetupGroup::SetBaudRateClick() {
    if (beforeTalk_)
        beforeTalk_();
    const int rate = baudRate_->currentText().toInt();
    const QString prefix = bench_.LookupText("Messages", "Str36", "Set Firmware baudrate -");
    const int rateCode = BaudRateCode(rate);
    if (rateCode == 0) {
        const QString text = QStringLiteral("Set Firmware baudrate %1bps (failed)").arg(baudRate_->currentText());
        bench_.LogStatus(text);
        bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Warning!"), text);
        return;
    }
    const int code = bench_.Api().SetFirmwareBaudrate(bench_.state.deviceAddress, rateCode);
    if (code == 0)
        bench_.LogStatus(prefix + QString::number(rate) + QStringLiteral("bps (OK)"));
    else
        bench_.LogResult(code, prefix);
    const QString port = bench_.state.portName;
    if (port != QLatin1String("USB") && port != QLatin1String("TCP/IP"))
        ReopenAt(rate);
}

void ReaderSetupGroup::ReopenAt(int rate) {
    const QString port = bench_.state.portName;
    bench_.state.baudRate = rate;
    bench_.Api().CloseComm();
    if (bench_.Api().OpenComm(port.toLatin1().constData(), rate) != 0) {
        bench_.LogStatus(QStringLiteral("Initial %1 Baud Rate %2( FAILED )").arg(port).arg(rate));
        return;
    }
    if (QComboBox *mainList = MainBaudRateList(bench_)) {
        const int index = mainList->findText(QString::number(rate));
        if (index >= 0)
            mainList->setCurrentIndex(index);
    }
    bench_.WriteSetting(QStringLiteral("Port"), QStringLiteral("COM"), port);
    bench_.WriteSetting(QStringLiteral("Port"), QStringLiteral("Baudrate"), QString::number(rate));
}

void ReaderSetupGroup::SetUserInfoClick() {
    if (beforeTalk_)
        beforeTalk_();
    const QString text = userInfo_->text();
    // The reader holds 32 bytes of Latin-1: other text is refused rather than sent with '?'.
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
    if (!latin1 || text.size() > 32) {
        bench_.LogStatus(FieldName(userInfo_) +
                         QStringLiteral(" - the reader holds up to 32 Latin-1 characters; nothing was sent"));
        return;
    }
    std::uint8_t info[32] = {};
    const QByteArray bytes = text.toLatin1();
    std::copy(bytes.begin(), bytes.end(), info);
    const int code = bench_.Api().SetUserInfo(bench_.state.deviceAddress, info);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("Set User Information ") + text + QStringLiteral(" (OK)"));
    else
        bench_.LogResult(code, QStringLiteral("Set User Information "));
}

void ReaderSetupGroup::GetUserInfoClick() {
    if (beforeTalk_)
        beforeTalk_();
    std::uint8_t info[kReplyBufferSize] = {};
    const int code = bench_.Api().GetUserInfo(bench_.state.deviceAddress, info);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("Get User Information -"));
        return;
    }
    const char *chars = reinterpret_cast<const char *>(info);
    const QString text = QString::fromLatin1(chars, static_cast<int>(strnlen(chars, 32)));
    userInfo_->setText(text);
    bench_.LogStatus(QStringLiteral(" Get User Information ") + text + QStringLiteral("(OK)"));
}

}  // namespace qxtool
