// The connection bar across the top of the main window (panel "StatusBar"):
// link choice, baud rate, the port button whose caption records the link
// state, the reader address and the TCP/IP settings; and the dialogs that
// belong to it (USB reader selection, login, multi-port).
#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxtool {

class Workbench;
class TfmUSBSelect;

// Communication type of a port name: 1 "USB", 2 "TCP/IP", 0 otherwise.
int CommunicationTypeOf(const QString &portName);
// The fourteen items of every port list.
QStringList PortItems();
// The device a "COMn" item stands for (QXAPI_COM<n>, else /dev/ttyS<n-1>).
QString SerialDeviceOf(const QString &portName);
// The multi-port dialog's port bytes: '1'..'9' for COM1..COM9, 10..12 for COM10..COM12.
QByteArray MultiPortBytes(const QStringList &ports);

class ConnectionBar : public QFrame {
    Q_OBJECT
public:
    explicit ConnectionBar(Workbench &bench, QWidget *parent = nullptr);

    // Runs the login dialog of the single-port edition; true unless cancelled.
    bool RunLoginSequence();
    // Runs the multi-port dialog; true when the ports were created.
    bool RunMultiCommSequence();
    // Applies the "Global" captions of the language file.
    void ApplyLanguage();

    QComboBox *CommPort() const { return commPort_; }
    QComboBox *ReaderAddress() const { return readerAddress_; }
    QLabel *AddressLabel() const { return addressLabel_; }
    QPushButton *OpenPortButton() const { return openPortButton_; }
    QPushButton *CommandCodeButton() const { return commandCodeButton_; }
    TfmUSBSelect *UsbDialog() const { return usbDialog_; }

public slots:
    void CommPortChange();
    void btOpenPortClick();
    void SetRemoteIPPortClick();  // Button5: remote address of the UDP link
    void CbSelectReaderAddressChange();
    void CommandCodeClick();  // Button11: command-code check

private:
    QGridLayout *CreateLinkGroup();
    QGroupBox *CreateNetworkGroup();
    QGridLayout *CreateContinuousReadGroup();
    QString Text(const char *key, const char *builtIn) const;
    // The port number of a "Local Port:" / "Remote Port:" edit; a box and false for
    // text that is no number or a number outside 1-65535.
    bool ReadPort(QLineEdit *edit, int *port);
    void OpenNetworkLink();
    void OpenSerialPort(const QString &port);

    Workbench &bench_;
    QLabel *portLabel_, *baudLabel_, *addressLabel_;
    QComboBox *commPort_, *baudrateBox_, *readerAddress_;
    QPushButton *openPortButton_, *remoteAddressButton_, *commandCodeButton_;
    QGroupBox *networkGroup_;
    QLineEdit *remoteIp_, *remotePort_, *localPort_;
    QLabel *remoteIpLabel_, *remotePortLabel_, *localPortLabel_;
    QPushButton *continuousReadButton_, *stopButton_;
    QCheckBox *cardUidCheck_, *iso15693Check_;
    TfmUSBSelect *usbDialog_ = nullptr;
};

}  // namespace qxtool
