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

    commPort_ = new QComboBox;
    commPort_->setObjectName(QStringLiteral("CommPort"));
    commPort_->addItems(PortItems());
    for (int i = 2; i < commPort_->count(); ++i) {
        commPort_->setItemData(i, SerialDeviceOf(commPort_->itemText(i)), Qt::ToolTipRole);
    }
    commPort_->setCurrentIndex(2);
    label26_ = BuddyLabel(QStringLiteral("Label26"), QStringLiteral("Communication port"), commPort_);

    baudrateBox_ = NewBaudRateList(QStringLiteral("BaudrateBox"));
    label27_ = BuddyLabel(QStringLiteral("Label27"), QStringLiteral("Baud Rate"), baudrateBox_);

    btOpenPort_ = new QPushButton(QStringLiteral("Open Port"));
    btOpenPort_->setObjectName(QStringLiteral("btOpenPort"));

    readerAddress_ = new QComboBox;
    readerAddress_->setObjectName(QStringLiteral("CbSelectReaderAddress"));
    for (int a = 0; a <= 255; ++a)
        readerAddress_->addItem(QString::number(a));
    readerAddress_->setCurrentIndex(0);
    label37_ = BuddyLabel(QStringLiteral("Label37"), QStringLiteral("Reader Address"), readerAddress_);

    groupBox41_ = new QGroupBox(QStringLiteral("TCP/IP Setting "));
    groupBox41_->setObjectName(QStringLiteral("GroupBox41"));
    remoteIp_ = new QLineEdit(QStringLiteral("192.168.1.100"));
    remoteIp_->setObjectName(QStringLiteral("LabeledEdit1"));
    remotePort_ = new QLineEdit(QStringLiteral("2000"));
    remotePort_->setObjectName(QStringLiteral("LabeledEdit7"));
    localPort_ = new QLineEdit(QStringLiteral("2000"));
    localPort_->setObjectName(QStringLiteral("LabeledEdit8"));
    remoteIpLabel_ = BuddyLabel(QStringLiteral("LabeledEdit1Label"), QStringLiteral("Remote IP"), remoteIp_);
    remotePortLabel_ = BuddyLabel(QStringLiteral("LabeledEdit7Label"), QStringLiteral("Remote Port:"), remotePort_);
    localPortLabel_ = BuddyLabel(QStringLiteral("LabeledEdit8Label"), QStringLiteral("Local Port:"), localPort_);
    button5_ = new QPushButton(QStringLiteral("QX_SetRemoteIPPort"));
    button5_->setObjectName(QStringLiteral("Button5"));
    auto *net = new QGridLayout(groupBox41_);
    net->addWidget(localPortLabel_, 0, 0);
    net->addWidget(localPort_, 0, 1);
    net->addWidget(remoteIpLabel_, 0, 2);
    net->addWidget(remoteIp_, 0, 3);
    net->addWidget(remotePortLabel_, 1, 0);
    net->addWidget(remotePort_, 1, 1);
    net->addWidget(button5_, 1, 2, 1, 2);

    button11_ = new QPushButton(QStringLiteral("CMD"));
    button11_->setObjectName(QStringLiteral("Button11"));
    button11_->setVisible(false);

    // Continuous card read of the model pages; their actions belong to those pages.
    buContinueReadSNR_ = new QPushButton(QStringLiteral("Read"));
    buContinueReadSNR_->setObjectName(QStringLiteral("BuContinueReadSNR"));
    btStop_ = new QPushButton(QStringLiteral("STOP"));
    btStop_->setObjectName(QStringLiteral("BtStop"));
    btStop_->setEnabled(false);
    cbCardUID_ = new QCheckBox(QStringLiteral("Card UID"));
    cbCardUID_->setObjectName(QStringLiteral("cbCardUID"));
    cbSupport15693_ = new QCheckBox(QStringLiteral("ISO 15693 Card"));
    cbSupport15693_->setObjectName(QStringLiteral("cbSupport15693"));
    new ContinuousRead(bench_, buContinueReadSNR_, btStop_, cbCardUID_, cbSupport15693_, this);

    auto *link = new QGridLayout;
    link->addWidget(label26_, 0, 0);
    link->addWidget(commPort_, 0, 1);
    link->addWidget(label27_, 1, 0);
    link->addWidget(baudrateBox_, 1, 1);
    link->addWidget(btOpenPort_, 0, 2);
    link->addWidget(button11_, 1, 2);
    link->addWidget(label37_, 0, 3);
    link->addWidget(readerAddress_, 0, 4);
    auto *read = new QGridLayout;
    read->addWidget(buContinueReadSNR_, 0, 0);
    read->addWidget(btStop_, 0, 1);
    read->addWidget(cbCardUID_, 1, 0);
    read->addWidget(cbSupport15693_, 1, 1);

    auto *row = new QHBoxLayout(this);
    row->addLayout(link);
    row->addWidget(groupBox41_);
    row->addLayout(read);
    row->addStretch(1);

    connect(commPort_, &QComboBox::currentIndexChanged, this, &ConnectionBar::CommPortChange);
    connect(btOpenPort_, &QPushButton::clicked, this, &ConnectionBar::btOpenPortClick);
    connect(button5_, &QPushButton::clicked, this, &ConnectionBar::Button5Click);
    connect(readerAddress_, &QComboBox::currentIndexChanged, this, &ConnectionBar::CbSelectReaderAddressChange);
    connect(button11_, &QPushButton::clicked, this, &ConnectionBar::Button11Click);

    groupBox41_->setEnabled(false);
}

QString ConnectionBar::Text(const char *key, const char *builtIn) const {
    return bench_.LookupText(QStringLiteral("Global"), QString::fromLatin1(key), QString::fromLatin1(builtIn));
}

void ConnectionBar::ApplyLanguage() {
    label26_->setText(Text("Str1", "Communication port"));
    label27_->setText(Text("Str2", "Baud Rate"));
    groupBox41_->setTitle(Text("Str8", "TCP/IP Setting "));
    localPortLabel_->setText(Text("Str9", "Local Port:"));
    remotePortLabel_->setText(Text("Str10", "Remote Port:"));
    remoteIpLabel_->setText(Text("Str11", "Remote IP"));
    button5_->setText(Text("Str12", "QX_SetRemoteIPPort"));
    label37_->setText(Text("Str13", "Reader Address"));
    buContinueReadSNR_->setText(Text("Str14", "Read SNR"));
    btStop_->setText(Text("Str15", "STOP"));
    cbSupport15693_->setText(Text("Str16", "ISO 15693 Card"));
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
    groupBox41_->setEnabled(net);
    btOpenPort_->setText(net ? Text("Str5", "QX_UDPRun") : Text("Str3", "Open Port"));
    if (usb)
        btOpenPort_->setText(Text("Str7", "USB Port"));
}

bool ConnectionBar::ReadInteger(QLineEdit *edit, int *value) {
    bool ok = false;
    *value = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        bench_.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"),
                           QStringLiteral("'%1' is not a valid integer value").arg(edit->text()));
    }
    return ok;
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
    const QString caption = btOpenPort_->text();
    if (caption == Text("Str4", "Close Port")) {
        api.CloseComm();
        btOpenPort_->setText(Text("Str3", "Open Port"));
        return;
    }
    if (caption == Text("Str6", "QX_UDPStop")) {
        api.UDPStop();
        btOpenPort_->setText(Text("Str5", "QX_UDPRun"));
        return;
    }
    if (commPort_->currentIndex() >= 0)
        bench_.state.portName = commPort_->currentText();
    const QString port = bench_.state.portName;

    if (port == QLatin1String("TCP/IP")) {
        int localPort = 0;
        if (!ReadInteger(localPort_, &localPort))
            return;
        if (api.UDPRun(localPort) != 0) {
            bench_.LogStatus(bench_.LookupText("Messages", "Str2", "Call QX_UDPRun() Failed!"));
            return;
        }
        bench_.LogStatus(bench_.LookupText("Messages", "Str1", "Call QX_UDPRun() OK! Local UDP Port is: ") +
                         localPort_->text());
        Button5Click();
        btOpenPort_->setText(Text("Str6", "QX_UDPStop"));
        return;
    }

    bench_.state.baudRate = baudrateBox_->currentText().toInt();
    api.SetRS232BytesTimeOut(17);
    const QByteArray name = port.toLatin1();
    if (api.OpenComm(name.constData(), bench_.state.baudRate) != 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str4", "Open port failed!"));
        return;
    }
    bench_.LogStatus(bench_.LookupText("Messages", "Str3", "Open port OK: ") + port + " " +
                     Text("Str2", "Baud Rate: ") + QString::number(bench_.state.baudRate));
    btOpenPort_->setText(Text("Str4", "Close Port"));
}

void ConnectionBar::Button5Click() {
    int remotePort = 0;
    if (!ReadInteger(remotePort_, &remotePort))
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

void ConnectionBar::Button11Click() {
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
    // COM9 to COM12 (items 10 and on) go to OpenComm in the device-namespace
    // form "\\.\COMnn", which the library accepts like the plain name.
    const QString port = form.SelectedPort();
    const QString openName = form.PortList()->currentIndex() >= 10 ? QStringLiteral("\\\\.\\") + port : port;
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
        const QByteArray name = openName.toLatin1();
        const bool ok = api.OpenComm(name.constData(), rate) == 0;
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
    for (const QString &port : ports) {
        bench_.LogStatus(QStringLiteral("Initial Communication port  COM%1(OK)").arg(port.mid(3)));
    }
    return true;
}

}  // namespace qxtool
