#include "usb_select_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "reader_api.h"

namespace qxtool {

namespace {
TfmUSBSelect *g_searching = nullptr;  // the dialog whose list the routine fills
}

TfmUSBSelect::TfmUSBSelect(ReaderApi &api, QWidget *parent) : QDialog(parent), api_(api) {
    setObjectName(QStringLiteral("fmUSBSelect"));
    setWindowTitle(QStringLiteral("Search USB QXReaders"));
    auto *note = new QLabel(QStringLiteral(
        "     You can insert multiple QXReaders with USB interface and select with which QXReader you want to "
        "communicate"));
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    readerList_ = new QComboBox;
    readerList_->setObjectName(QStringLiteral("cbReaderAdd"));
    auto *listLabel = new QLabel(QStringLiteral("USB Ports"));
    listLabel->setObjectName(QStringLiteral("Label2"));
    listLabel->setBuddy(readerList_);
    auto *btnOpen = new QPushButton(QStringLiteral("Search && Open USB Ports"));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    auto *btnClose = new QPushButton(QStringLiteral("Close USB Ports"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *button1 = new QPushButton(QStringLiteral("Select USB Port"));
    button1->setObjectName(QStringLiteral("Button1"));
    auto *btnExit = new QPushButton(QStringLiteral("Exit"));
    btnExit->setObjectName(QStringLiteral("btnExit"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(listLabel, 1, 0);
    grid->addWidget(readerList_, 1, 1);
    grid->addWidget(btnOpen, 2, 0);
    grid->addWidget(btnClose, 2, 1);
    grid->addWidget(button1, 3, 0);
    grid->addWidget(btnExit, 3, 1);

    connect(btnOpen, &QPushButton::clicked, this, &TfmUSBSelect::btnOpenClick);
    connect(btnClose, &QPushButton::clicked, this, &TfmUSBSelect::btnCloseClick);
    connect(button1, &QPushButton::clicked, this, &TfmUSBSelect::UseReaderClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);

    if (readerList_->count() == 0)
        readerList_->addItem(QString::fromLatin1(kDriverItem));
    readerList_->setCurrentIndex(-1);
    api_.SearchUSBReadersCallBack(&TfmUSBSelect::ReaderFound);
}

TfmUSBSelect::~TfmUSBSelect() {
    if (g_searching == this)
        g_searching = nullptr;
    api_.SearchUSBReadersCallBack(nullptr);
}

void TfmUSBSelect::ReaderFound(int32_t index) {
    if (g_searching)
        g_searching->readerList_->addItem(QString::number(index));
}

void TfmUSBSelect::ResetList() {
    readerList_->addItem(QString::fromLatin1(kDriverItem));
    readerList_->setCurrentIndex(0);
}

void TfmUSBSelect::btnOpenClick() {
    readerList_->clear();
    g_searching = this;
    api_.SearchAndOpenUSBPorts();
    g_searching = nullptr;
    ResetList();
}

void TfmUSBSelect::btnCloseClick() {
    api_.CloseUSBPorts();
    readerList_->clear();
    ResetList();
}

void TfmUSBSelect::UseReaderClick() {
    api_.SetCommunicationType(1);
    const int i = readerList_->currentIndex();
    // No selection reads as the driver item: the list then offers nothing else.
    if (i < 0 || i == readerList_->count() - 1) {
        api_.UsingUSBPort(-1);
    } else {
        api_.UsingUSBPort(readerList_->itemText(i).toInt());
    }
}

}  // namespace qxtool
