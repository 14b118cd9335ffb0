#include "multi_comm_login_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "login_form.h"

namespace qxtool {

TMultiCommLoginForm::TMultiCommLoginForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MultiCommLoginForm"));
    setWindowTitle(QStringLiteral("Open multi-com ports"));
    liNoSelect_ = new QListWidget;
    liNoSelect_->setObjectName(QStringLiteral("LiNoSelect"));
    Fill(liNoSelect_);
    liSelect_ = new QListWidget;
    liSelect_->setObjectName(QStringLiteral("LiSelect"));

    auto button = [this](const char *name, const char *text, void (TMultiCommLoginForm::*slot)()) {
        auto *b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *moves = new QVBoxLayout;
    moves->addWidget(button("BtSelect", ">", &TMultiCommLoginForm::SelectOne));
    moves->addWidget(button("BtUnselect", "<", &TMultiCommLoginForm::UnselectOne));
    moves->addWidget(button("BtSelectAll", ">>", &TMultiCommLoginForm::SelectAll));
    moves->addWidget(button("BtUnselectAll", "<<", &TMultiCommLoginForm::UnselectAll));
    moves->addStretch(1);

    baud_ = NewBaudRateList(QStringLiteral("CbBaudRate"));
    auto *baudLabel = new QLabel(QStringLiteral("Baud Rate"));
    baudLabel->setObjectName(QStringLiteral("LbBaudRate"));
    baudLabel->setBuddy(baud_);

    auto *buttons = NewOkCancelButtons(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(liNoSelect_, 0, 0);
    grid->addLayout(moves, 0, 1);
    grid->addWidget(liSelect_, 0, 2);
    grid->addWidget(baudLabel, 1, 0);
    grid->addWidget(baud_, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

void TMultiCommLoginForm::Fill(QListWidget *list) {
    for (int n = 1; n <= 12; ++n)
        list->addItem(QStringLiteral("COM%1").arg(n));
}

void TMultiCommLoginForm::MoveCurrent(QListWidget *from, QListWidget *to) {
    const int row = from->currentRow();
    if (row < 0 || from->currentItem() == nullptr || !from->currentItem()->isSelected())
        return;
    to->addItem(from->takeItem(row));
}

void TMultiCommLoginForm::SelectOne() {
    MoveCurrent(liNoSelect_, liSelect_);
}
void TMultiCommLoginForm::UnselectOne() {
    MoveCurrent(liSelect_, liNoSelect_);
}

void TMultiCommLoginForm::SelectAll() {
    liNoSelect_->clear();
    liSelect_->clear();
    Fill(liSelect_);
}

void TMultiCommLoginForm::UnselectAll() {
    liSelect_->clear();
    liNoSelect_->clear();
    Fill(liNoSelect_);
}

QStringList TMultiCommLoginForm::SelectedPorts() const {
    QStringList ports;
    for (int i = 0; i < liSelect_->count(); ++i)
        ports << liSelect_->item(i)->text();
    return ports;
}

int TMultiCommLoginForm::SelectedBaudRate() const {
    return baud_->currentText().toInt();
}

}  // namespace qxtool
