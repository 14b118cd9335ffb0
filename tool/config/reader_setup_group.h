// The address, baud-rate and user-information controls that every model page carries (each page its
// own copy): "Set Reader Address", "Set Reader BaudRate", "Set User Informatioin" and "Get User
// Information". The page hands in what runs before each button talks to the reader (its loop's stop).
#pragma once

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

class ReaderSetupGroup : public QGroupBox {
    Q_OBJECT
public:
    // prefix names the controls ("Kite" gives "KiteAddress", "KiteSetAddress", ...). With
    // followSerialRead, the address spin edit takes the address that "Get Serial Number" read.
    ReaderSetupGroup(Workbench &bench, const QString &prefix, std::function<void()> beforeTalk,
                     bool followSerialRead = true, QWidget *parent = nullptr);

    QSpinBox *Address() const { return address_; }
    QComboBox *BaudRate() const { return baudRate_; }
    QLineEdit *UserInfo() const { return userInfo_; }

public slots:
    void SetAddressClick();
    void SetBaudRateClick();
    void SetUserInfoClick();
    void GetUserInfoClick();

private:
    void ReopenAt(int rate);

    Workbench &bench_;
    std::function<void()> beforeTalk_;
    QSpinBox *address_;
    QComboBox *baudRate_;
    QLineEdit *userInfo_;
};

}  // namespace qxtool
