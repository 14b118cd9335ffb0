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
    notSelectedList_ = new QListWidget;
    notSelectedList_->setObjectName(QStringLiteral("LiNoSelect"));
    Fill(notSelectedList_);
    selectedList_ = new QListWidget;
    selectedList_->setObjectName(QStringLiteral("LiSelect"));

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
    grid->addWidget(notSelectedList_, 0, 0);
    grid->addLayout(moves, 0, 1);
    grid->addWidget(selectedList_, 0, 2);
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
    MoveCurrent(notSelectedList_, selectedList_);
}
void TMultiCommLoginForm::UnselectOne() {
    MoveCurrent(selectedList_, notSelectedList_);
}

void TMultiCommLoginForm::SelectAll() {
    notSelectedList_->clear();
    selectedList_->clear();
    Fill(selectedList_);
}

void TMultiCommLoginForm::UnselectAll() {
    selectedList_->clear();
    notSelectedList_->clear();
    Fill(notSelectedList_);
}

QStringList TMultiCommLoginForm::SelectedPorts() const {
    QStringList ports;
    for (int i = 0; i < selectedList_->count(); ++i)
        ports << selectedList_->item(i)->text();
    return ports;
}

int TMultiCommLoginForm::SelectedBaudRate() const {
    return baud_->currentText().toInt();
}

}  // namespace qxtool
