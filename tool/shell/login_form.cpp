#include "login_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "connection_bar.h"

namespace qxtool {

QStringList LoginBaudRates() {
    return {QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"), QStringLiteral("19200"),
            QStringLiteral("9600")};
}

QComboBox *NewBaudRateList(const QString &objectName) {
    auto *list = new QComboBox;
    list->setObjectName(objectName);
    list->addItems(LoginBaudRates());
    list->setCurrentIndex(0);
    return list;
}

QDialogButtonBox *NewOkCancelButtons(QDialog *dialog) {
    auto *buttons = new QDialogButtonBox;
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtOK"));
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

TLoginForm::TLoginForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Reader RunParameter"));
    auto *group = new QGroupBox(QStringLiteral("Host Communication Setting"));
    group->setObjectName(QStringLiteral("GroupBox1"));
    port_ = new QComboBox;
    port_->setObjectName(QStringLiteral("CbCommPort"));
    port_->addItems(PortItems());
    port_->setCurrentIndex(2);
    baud_ = NewBaudRateList(QStringLiteral("CbBaudRate"));
    auto *portLabel = new QLabel(QStringLiteral("Comm. Port"));
    portLabel->setObjectName(QStringLiteral("LbCommPort"));
    portLabel->setBuddy(port_);
    auto *baudLabel = new QLabel(QStringLiteral("Baud Rate"));
    baudLabel->setObjectName(QStringLiteral("LbBaudRate"));
    baudLabel->setBuddy(baud_);
    auto *form = new QFormLayout(group);
    form->addRow(portLabel, port_);
    form->addRow(baudLabel, baud_);

    auto *buttons = NewOkCancelButtons(this);

    auto *column = new QVBoxLayout(this);
    column->addWidget(group);
    column->addWidget(buttons);
}

QString TLoginForm::SelectedPort() const {
    return port_->currentText();
}

int TLoginForm::SelectedBaudRate() const {
    return baud_->currentText().toInt();
}

}  // namespace qxtool
