#include "desfire_ev1_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "background_call.h"
#include "desfire_activation_tab.h"
#include "desfire_application_tab.h"
#include "desfire_card_tab.h"
#include "desfire_data_tab.h"
#include "desfire_form.h"
#include "desfire_high_level_tab.h"
#include "desfire_security_tab.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

using namespace desfire;

DesfireEv1Page::DesfireEv1Page(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    subPages_ = new QTabWidget;
    subPages_->setObjectName(QStringLiteral("pc_EV_SubPages"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreateStrip());
    layout->addWidget(subPages_, 1);
    longCall_ = new BackgroundCall(this);
    connect(longCall_, &BackgroundCall::started, this, [this] { ShowBusy(true); });
    connect(longCall_, &BackgroundCall::finished, this, [this] { ShowBusy(false); });
    AddSubPage(subPages_, new ActivationTab(bench_), "ts_EV_Activation", QStringLiteral("1: 14443-3 && 4"));
    AddSubPage(subPages_, new SecurityTab(bench_), "ts_EV_Security", QStringLiteral("2: Security"));
    AddSubPage(subPages_, new CardTab(bench_), "ts_EV_CardLevel", QStringLiteral("3: Card Level "));
    AddSubPage(subPages_, new ApplicationTab(bench_), "ts_EV_ApplicationLevel", QStringLiteral("4: Application Level"));
    AddSubPage(subPages_, new DataTab(bench_, *longCall_), "ts_EV_DataManipulation",
               QStringLiteral("5: Data Manipulation "));
    AddSubPage(subPages_, new HighLevelTab(bench_, *longCall_), "ts_EV_HighLevel",
               QStringLiteral("6. High Level Commands"));
}

DesfireEv1Page::~DesfireEv1Page() = default;

bool DesfireEv1Page::Busy() const {
    return longCall_->Busy();
}

QWidget *DesfireEv1Page::CreateStrip() {
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel7"));
    auto *hint = new QLabel(
        QStringLiteral("All Desfire commands divided into 5 tab pages shown below, follow the instruction to operate "
                       "card from tab page 1 to tab page 5"));
    hint->setWordWrap(true);
    cidDeselect_ = CidSpin("cs_EV_CIDDeselect");
    deselect_ = NamedButton("bu_EV_DESELECT", "DESELECT");
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("pb_EV_Progress"));
    progress_->setAccessibleName(QStringLiteral("Card read in progress"));
    progress_->setFormat(QStringLiteral("Reading..."));
    progress_->setTextVisible(true);
    progress_->setMaximumWidth(160);
    progress_->setRange(0, 0);  // busy: the library reports no progress of its own
    progress_->setVisible(false);
    stopRead_ = NamedButton("bu_EV_StopRead", "Stop");
    stopRead_->setAccessibleName(QStringLiteral("Stop the card read"));
    stopRead_->setEnabled(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(hint, 1);
    row->addWidget(progress_);
    row->addWidget(stopRead_);
    row->addWidget(Caption(QStringLiteral("CID"), cidDeselect_));
    row->addWidget(cidDeselect_);
    row->addWidget(deselect_);
    connect(deselect_, &QPushButton::clicked, this, &DesfireEv1Page::DeselectClick);
    connect(stopRead_, &QPushButton::clicked, this, &DesfireEv1Page::StopReadClick);
    return strip;
}

void DesfireEv1Page::ShowBusy(bool busy) {
    // Nothing else may talk to the card between the parts of a read: the sub-pages and DESELECT wait,
    // and the main window stays on this page.
    subPages_->setEnabled(!busy);
    deselect_->setEnabled(!busy);
    progress_->setVisible(busy);
    stopRead_->setEnabled(busy);
    if (busy)
        lockedByRead_ = bench_.LockPage(this);
    else if (lockedByRead_)
        bench_.UnlockPage(this);
}

void DesfireEv1Page::DeselectClick() {
    const int code = bench_.Api().DESELECT(bench_.state.deviceAddress, cidDeselect_->value());
    bench_.LogStatus(code == 0 ? QStringLiteral("Call DESELECT() OK! ") : QStringLiteral("Call DESELECT() Failed !"));
}

// The read ends after the part in flight; its own report then says how many bytes came.
void DesfireEv1Page::StopReadClick() {
    stopRead_->setEnabled(false);
    bench_.Api().CancelReader(kWorkbenchReader);
}

}  // namespace qxtool
