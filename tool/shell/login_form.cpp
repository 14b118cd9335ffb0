#include "login_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "connection_bar.h"

namespace qxtool {

QStringList LoginBaudRates() {
  return {QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"), QStringLiteral("19200"),
          QStringLiteral("9600")};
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
  baud_ = new QComboBox;
  baud_->setObjectName(QStringLiteral("CbBaudRate"));
  baud_->addItems(LoginBaudRates());
  baud_->setCurrentIndex(0);
  auto *form = new QFormLayout(group);
  form->addRow(QStringLiteral("Comm. Port"), port_);
  form->addRow(QStringLiteral("Baud Rate"), baud_);

  auto *buttons = new QDialogButtonBox;
  auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BtOK"));
  auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BtCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *column = new QVBoxLayout(this);
  column->addWidget(group);
  column->addWidget(buttons);
}

QString TLoginForm::SelectedPort() const { return port_->currentText(); }

int TLoginForm::SelectedBaudRate() const { return baud_->currentText().toInt(); }

}  // namespace qxtool
