// "Reader RunParameter": port and baud rate of the single-port edition.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;

namespace qxtool {

// "115200", "57600", "38400", "19200", "9600".
QStringList LoginBaudRates();
// A list of LoginBaudRates() named objectName, the first rate selected.
QComboBox *NewBaudRateList(const QString &objectName);
// "OK" (BtOK) and "Cancel" (BtCancel), wired to accept and reject dialog.
QDialogButtonBox *NewOkCancelButtons(QDialog *dialog);

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *parent = nullptr);

    QComboBox *PortList() const { return port_; }
    QComboBox *BaudRateList() const { return baud_; }
    QString SelectedPort() const;
    int SelectedBaudRate() const;

private:
    QComboBox *port_;
    QComboBox *baud_;
};

}  // namespace qxtool
