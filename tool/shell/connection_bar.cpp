#include "connection_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "continuous_read.h"
#include "login_form.h"
#include "multi_comm_login_form.h"
#include "usb_select_dialog.h"
#include "workbench.h"

namespace qxtool {

int CommunicationTypeOf(const QString &portName) {
    if (portName == QLatin1String("USB"))
        return 1;
    if (portName == QLatin1String("TCP/IP"))
        return 2;
    return 0;
}

QStringList PortItems() {
    QStringList items{QStringLiteral("USB"), QStringLiteral("TCP/IP")};
    for (int n = 1; n <= 12; ++n)
        items << QStringLiteral("COM%1").arg(n);
    return items;
}

QString SerialDeviceOf(const QString &portName) {
    bool ok = false;
    const int n = portName.mid(3).toInt(&ok);
    if (!portName.startsWith(QLatin1String("COM")) || !ok)
        return {};
    const QString mapped = qEnvironmentVariable(QStringLiteral("QXAPI_COM%1").arg(n).toLatin1().constData());
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : mapped;
}

QByteArray MultiPortBytes(const QStringList &ports) {
    QByteArray bytes;
    for (const QString &port : ports) {
        const int n = port.mid(3).toInt();
        if (n >= 1 && n <= 9) {
            bytes.append(static_cast<char>('0' + n));
        } else if (n >= 10 && n <= 12) {
            bytes.append(static_cast<char>(n));
        }
        if (bytes.size() == 12)
            break;
    }
    return bytes;
}

namespace {
QLabel *BuddyLabel(const QString &name, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}
}  // namespace

ConnectionBar::ConnectionBar(Workbench &bench, QWidget *parent) : QFrame(parent), bench_(bench) {
    setObjectName(QStringLiteral("StatusBar"));
    setFrameShape(QFrame::StyledPanel);

    auto *row = new QHBoxLayout(this);
    row->addLayout(CreateLinkGroup());
    row->addWidget(CreateNetworkGroup());
    row->addLayout(CreateContinuousReadGroup());
    row->addStretch(1);

    connect(commPort_, &QComboBox::currentIndexChanged, this, &ConnectionBar::CommPortChange);
    connect(openPortButton_, &QPushButton::clicked, this, &ConnectionBar::btOpenPortClick);
    connect(remoteAddressButton_, &QPushButton::clicked, this, &ConnectionBar::SetRemoteIPPortClick);
    connect(readerAddress_, &QComboBox::currentIndexChanged, this, &ConnectionBar::CbSelectReaderAddressChange);
    connect(commandCodeButton_, &QPushButton::clicked, this, &ConnectionBar::CommandCodeClick);
}

QGridLayout *ConnectionBar::CreateLinkGroup() {
    commPort_ = new QComboBox;
    commPort_->setObjectName(QStringLiteral("CommPort"));
    commPort_->addItems(PortItems());
    for (int i = 2; i < commPort_->count(); ++i) {
        commPort_->setItemData(i, SerialDeviceOf(commPort_->itemText(i)), Qt::ToolTipRole);
    }
    commPort_->setCurrentIndex(2);
    portLabel_ = BuddyLabel(QStringLiteral("Label26"), QStringLiteral("Communication port"), commPort_);

    baudrateBox_ = NewBaudRateList(QStringLiteral("BaudrateBox"));
    baudLabel_ = BuddyLabel(QStringLiteral("Label27"), QStringLiteral("Baud Rate"), baudrateBox_);

    openPortButton_ = new QPushButton(QStringLiteral("Open Port"));
    openPortButton_->setObjectName(QStringLiteral("btOpenPort"));

    readerAddress_ = new QComboBox;
    readerAddress_->setObjectName(QStringLiteral("CbSelectReaderAddress"));
    for (int a = 0; a <= 255; ++a)
        readerAddress_->addItem(QString::number(a));
    readerAddress_->setCurrentIndex(0);
    addressLabel_ = BuddyLabel(QStringLiteral("Label37"), QStringLiteral("Reader Address"), readerAddress_);

    commandCodeButton_ = new QPushButton(QStringLiteral("CMD"));
    commandCodeButton_->setObjectName(QStringLiteral("Button11"));
    commandCodeButton_->setVisible(false);

    auto *link = new QGridLayout;
    link->addWidget(portLabel_, 0, 0);
    link->addWidget(commPort_, 0, 1);
    link->addWidget(baudLabel_, 1, 0);
    link->addWidget(baudrateBox_, 1, 1);
    link->addWidget(openPortButton_, 0, 2);
    link->addWidget(commandCodeButton_, 1, 2);
    link->addWidget(addressLabel_, 0, 3);
    link->addWidget(readerAddress_, 0, 4);
    return link;
}

QGroupBox *ConnectionBar::CreateNetworkGroup() {
    networkGroup_ = new QGroupBox(QStringLiteral("TCP/IP Setting "));
    networkGroup_->setObjectName(QStringLiteral("GroupBox41"));
    remoteIp_ = new QLineEdit(QStringLiteral("192.168.1.100"));
    remoteIp_->setObjectName(QStringLiteral("LabeledEdit1"));
    // Room for the longest address, so that a narrow window does not cut its first digits off.
    remoteIp_->setMinimumWidth(remoteIp_->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.0000")));
    remotePort_ = new QLineEdit(QStringLiteral("2000"));
    remotePort_->setObjectName(QStringLiteral("LabeledEdit7"));
    localPort_ = new QLineEdit(QStringLiteral("2000"));
    localPort_->setObjectName(QStringLiteral("LabeledEdit8"));
    // The ports too keep room for their longest value (65535) in a narrow window.
    for (QLineEdit *port : {remotePort_, localPort_})
        port->setMinimumWidth(port->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    remoteIpLabel_ = BuddyLabel(QStringLiteral("LabeledEdit1Label"), QStringLiteral("Remote IP"), remoteIp_);
    remotePortLabel_ = BuddyLabel(QStringLiteral("LabeledEdit7Label"), QStringLiteral("Remote Port:"), remotePort_);
    localPortLabel_ = BuddyLabel(QStringLiteral("LabeledEdit8Label"), QStringLiteral("Local Port:"), localPort_);
    remoteAddressButton_ = new QPushButton(QStringLiteral("QX_SetRemoteIPPort"));
    remoteAddressButton_->setObjectName(QStringLiteral("Button5"));

    auto *grid = new QGridLayout(networkGroup_);
    grid->addWidget(localPortLabel_, 0, 0);
    grid->addWidget(localPort_, 0, 1);
    grid->addWidget(remoteIpLabel_, 0, 2);
    grid->addWidget(remoteIp_, 0, 3);
    grid->addWidget(remotePortLabel_, 1, 0);
    grid->addWidget(remotePort_, 1, 1);
    grid->addWidget(remoteAddressButton_, 1, 2, 1, 2);
    networkGroup_->setEnabled(false);
    return networkGroup_;
}

// Continuous card read of the model pages; their actions belong to those pages.
QGridLayout *ConnectionBar::CreateContinuousReadGroup() {
    continuousReadButton_ = new QPushButton(QStringLiteral("Read"));
    continuousReadButton_->setObjectName(QStringLiteral("BuContinueReadSNR"));
    stopButton_ = new QPushButton(QStringLiteral("STOP"));
    stopButton_->setObjectName(QStringLiteral("BtStop"));
    stopButton_->setEnabled(false);
    cardUidCheck_ = new QCheckBox(QStringLiteral("Card UID"));
    cardUidCheck_->setObjectName(QStringLiteral("cbCardUID"));
    iso15693Check_ = new QCheckBox(QStringLiteral("ISO 15693 Card"));
    iso15693Check_->setObjectName(QStringLiteral("cbSupport15693"));
    new ContinuousRead(bench_, continuousReadButton_, stopButton_, cardUidCheck_, iso15693Check_, this);

    auto *read = new QGridLayout;
    read->addWidget(continuousReadButton_, 0, 0);
    read->addWidget(stopButton_, 0, 1);
    read->addWidget(cardUidCheck_, 1, 0);
    read->addWidget(iso15693Check_, 1, 1);
    return read;
}

QString ConnectionBar::Text(const char *key, const char *builtIn) const {
    return bench_.LookupText(QStringLiteral("Global"), QString::fromLatin1(key), QString::fromLatin1(builtIn));
}

void ConnectionBar::ApplyLanguage() {
    portLabel_->setText(Text("Str1", "Communication port"));
    baudLabel_->setText(Text("Str2", "Baud Rate"));
    networkGroup_->setTitle(Text("Str8", "TCP/IP Setting "));
    localPortLabel_->setText(Text("Str9", "Local Port:"));
    remotePortLabel_->setText(Text("Str10", "Remote Port:"));
    remoteIpLabel_->setText(Text("Str11", "Remote IP"));
    remoteAddressButton_->setText(Text("Str12", "QX_SetRemoteIPPort"));
    addressLabel_->setText(Text("Str13", "Reader Address"));
    continuousReadButton_->setText(Text("Str14", "Read SNR"));
    stopButton_->setText(Text("Str15", "STOP"));
    iso15693Check_->setText(Text("Str16", "ISO 15693 Card"));
}

void ConnectionBar::CommPortChange() {
    // With no item selected (a settings value that is no item) the port name
    // keeps that value; opening it then fails with a log line.
    if (commPort_->currentIndex() >= 0)
        bench_.state.portName = commPort_->currentText();
    const QString &port = bench_.state.portName;
    const bool usb = port == QLatin1String("USB");
    const bool net = port == QLatin1String("TCP/IP");
    baudrateBox_->setEnabled(!usb && !net);
    networkGroup_->setEnabled(net);
    openPortButton_->setText(net ? Text("Str5", "QX_UDPRun") : Text("Str3", "Open Port"));
    if (usb)
        openPortButton_->setText(Text("Str7", "USB Port"));
}

bool ConnectionBar::ReadPort(QLineEdit *edit, int *port) {
    bool ok = false;
    *port = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        bench_.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"),
                           QStringLiteral("'%1' is not a valid integer value").arg(edit->text()));
        return false;
    }
    // A socket port is 16 bits: 99999 would be bound as 34463 and -1 as 65535.
    if (*port < 1 || *port > 65535) {
        bench_.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"),
                           QStringLiteral("'%1' is not a valid port number (1-65535)").arg(edit->text()));
        return false;
    }
    return true;
}

void ConnectionBar::btOpenPortClick() {
    ReaderApi &api = bench_.Api();
    api.SetCommunicationType(CommunicationTypeOf(bench_.state.portName));
    if (commPort_->currentIndex() == 0) {
        if (usbDialog_ == nullptr)
            usbDialog_ = new TfmUSBSelect(api, window());
        usbDialog_->exec();
        return;
    }
    const QString caption = openPortButton_->text();
    if (caption == Text("Str4", "Close Port")) {
        api.CloseComm();
        bench_.linkOpen = false;
        openPortButton_->setText(Text("Str3", "Open Port"));
        return;
    }
    if (caption == Text("Str6", "QX_UDPStop")) {
        api.UDPStop();
        bench_.linkOpen = false;
        openPortButton_->setText(Text("Str5", "QX_UDPRun"));
        return;
    }
    if (commPort_->currentIndex() >= 0)
        bench_.state.portName = commPort_->currentText();
    if (bench_.state.portName == QLatin1String("TCP/IP")) {
        OpenNetworkLink();
    } else {
        OpenSerialPort(bench_.state.portName);
    }
}

void ConnectionBar::OpenNetworkLink() {
    int localPort = 0;
    if (!ReadPort(localPort_, &localPort))
        return;
    if (bench_.Api().UDPRun(localPort) != 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str2", "Call QX_UDPRun() Failed!"));
        return;
    }
    bench_.linkOpen = true;
    bench_.LogStatus(bench_.LookupText("Messages", "Str1", "Call QX_UDPRun() OK! Local UDP Port is: ") +
                     localPort_->text());
    SetRemoteIPPortClick();
    openPortButton_->setText(Text("Str6", "QX_UDPStop"));
}

void ConnectionBar::OpenSerialPort(const QString &port) {
    ReaderApi &api = bench_.Api();
    bench_.state.baudRate = baudrateBox_->currentText().toInt();
    api.SetRS232BytesTimeOut(17);
    const QByteArray name = port.toLatin1();
    if (api.OpenComm(name.constData(), bench_.state.baudRate) != 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str4", "Open port failed!"));
        return;
    }
    bench_.linkOpen = true;
    bench_.LogStatus(bench_.LookupText("Messages", "Str3", "Open port OK: ") + port + " " +
                     Text("Str2", "Baud Rate: ") + QString::number(bench_.state.baudRate));
    openPortButton_->setText(Text("Str4", "Close Port"));
}

void ConnectionBar::SetRemoteIPPortClick() {
    int remotePort = 0;
    if (!ReadPort(remotePort_, &remotePort))
        return;
    bench_.Log().AppendLine(QString());
    const QByteArray ip = remoteIp_->text().toLatin1();
    if (bench_.Api().SetRemoteIPPort(ip.constData(), remotePort) == 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str5", "Call QX_SetRemoteIPPort() OK! ") + remoteIp_->text() +
                         " : " + remotePort_->text());
    } else {
        bench_.LogStatus(bench_.LookupText("Messages", "Str6", "Call QX_SetRemoteIPPort() Failed !"));
    }
}

void ConnectionBar::CbSelectReaderAddressChange() {
    if (readerAddress_->currentIndex() >= 0)
        bench_.state.deviceAddress = readerAddress_->currentIndex();
}

void ConnectionBar::CommandCodeClick() {
    auto line = [](const char *head, const uint8_t *bytes, int32_t count) {
        QString text = QString::fromLatin1(head);
        for (int i = 0; i < qBound(0, count, kReplyBufferSize); ++i) {
            text += QString::asprintf("0x%02X ", bytes[i]);
        }
        return text;
    };
    uint8_t buffer[kReplyBufferSize] = {};
    int32_t count = 0;
    bench_.Api().WriteCommandCode(bench_.state.deviceAddress, buffer, &count);
    bench_.LogStatus(line("[W] ", buffer, count));
    uint8_t reply[kReplyBufferSize] = {};
    int32_t replyCount = 0;
    bench_.Api().ReadCommandCode(bench_.state.deviceAddress, reply, &replyCount);
    bench_.LogStatus(line("[R] ", reply, replyCount));
}

bool ConnectionBar::RunLoginSequence() {
    TLoginForm form(window());
    if (form.exec() != QDialog::Accepted)
        return false;
    // Items 10 and on (COM9 to COM12) take the device-namespace form "\\.\COMnn"
    // everywhere: port name, list selection (none, as no item reads so), log
    // line and OpenComm, which accepts it like the plain name.
    const QString item = form.SelectedPort();
    const QString port = form.PortList()->currentIndex() >= 10 ? QStringLiteral("\\\\.\\") + item : item;
    const int rate = form.SelectedBaudRate();
    bench_.state.portName = port;
    bench_.state.baudRate = rate;
    {
        const QSignalBlocker block(commPort_);  // the change handler does not run
        commPort_->setCurrentIndex(commPort_->findText(port, Qt::MatchExactly));
    }
    ReaderApi &api = bench_.Api();
    const int type = CommunicationTypeOf(port);
    api.SetCommunicationType(type);
    if (type == 0) {
        api.CloseComm();
        const QByteArray name = port.toLatin1();
        const bool ok = api.OpenComm(name.constData(), rate) == 0;
        bench_.linkOpen = ok;
        bench_.LogStatus(QStringLiteral("Initial %1 Baud Rate %2%3").arg(port).arg(rate).arg(ok ? "(OK)" : "(FAILED)"));
    }
    return true;
}

bool ConnectionBar::RunMultiCommSequence() {
    TMultiCommLoginForm form(window());
    if (form.exec() != QDialog::Accepted) {
        bench_.LogStatus(QStringLiteral("Initial communication port fail"));
        return false;
    }
    const QStringList ports = form.SelectedPorts();
    if (ports.isEmpty()) {
        bench_.ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Warning"),
                           QStringLiteral("Please,Select COMM port!"));
        return false;
    }
    QByteArray bytes = MultiPortBytes(ports);
    if (bench_.Api().CreateCommPort(static_cast<int32_t>(bytes.size()), reinterpret_cast<uint8_t *>(bytes.data()),
                                    form.SelectedBaudRate()) != 0) {
        return false;
    }
    bench_.linkOpen = true;
    for (const QString &port : ports) {
        bench_.LogStatus(QStringLiteral("Initial Communication port  COM%1(OK)").arg(port.mid(3)));
    }
    return true;
}

}  // namespace qxtool
