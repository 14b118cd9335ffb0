#include "desfire_activation_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desfire_form.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool::desfire {

ActivationTab::ActivationTab(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreateActivationGroup());
    layout->addWidget(CreateLayer4Group());
    layout->addStretch(1);
}

QWidget *ActivationTab::CreateActivationGroup() {
    auto *group = NamedGroup("gb_EV_14443_3", QStringLiteral("ISO 14443-3"));
    auto *grid = new QGridLayout(group);
    auto *requestIdle = NamedButton("bu_EV_RequestIdle", "RequestIdle");
    auto *requestAll = NamedButton("bu_EV_RequestAll", "Request All");
    auto *antiColl1 = NamedButton("bu_EV_AntiCollL1", "AntiColl_L1");
    auto *select1 = NamedButton("bu_EV_SelectL1", "Select_L1");
    auto *antiColl2 = NamedButton("bu_EV_AntiCollL2", "AntiColl_L2");
    auto *select2 = NamedButton("bu_EV_SelectL2", "Select_L2");
    grid->addWidget(requestIdle, 0, 0);
    grid->addWidget(requestAll, 0, 1);
    grid->addWidget(antiColl1, 1, 0);
    grid->addWidget(select1, 1, 1);
    grid->addWidget(antiColl2, 2, 0);
    grid->addWidget(select2, 2, 1);
    grid->setColumnStretch(2, 1);  // the buttons keep their own width; the room is left empty
    connect(requestIdle, &QPushButton::clicked, this, [this] { RequestClick(1); });
    connect(requestAll, &QPushButton::clicked, this, [this] { RequestClick(0); });
    connect(antiColl1, &QPushButton::clicked, this, [this] { AntiCollClick(1); });
    connect(antiColl2, &QPushButton::clicked, this, [this] { AntiCollClick(2); });
    connect(select1, &QPushButton::clicked, this, [this] { SelectClick(1); });
    connect(select2, &QPushButton::clicked, this, [this] { SelectClick(2); });
    return group;
}

QWidget *ActivationTab::CreateLayer4Group() {
    auto *group = NamedGroup("gb_EV_14443_4", QStringLiteral("ISO 14443-4"));
    cidRats_ = CidSpin("cs_EV_CIDRats");
    fsdi_ = NamedSpin("cs_EV_FSDI", 0, 8, 5);
    fsdi_->setEnabled(false);
    ats_ = FilteredEdit("lbedt_EV_ATS", KeyFilter::Kind::Hex, 128);
    MarkReadOnly(ats_);
    cidPps_ = CidSpin("cs_EV_CIDPps");
    dsi_ = NamedSpin("cs_EV_DSI", 0, 3, 0);
    dri_ = NamedSpin("cs_EV_DRI", 0, 3, 0);
    dsi_->setEnabled(false);
    dri_->setEnabled(false);
    auto *rats = NamedButton("bu_EV_RATS", "RATS");
    auto *pps = NamedButton("bu_EV_PPS", "PPS");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidRats_), 0, 0);
    grid->addWidget(cidRats_, 0, 1);
    grid->addWidget(Caption("FSDI", fsdi_), 0, 2);
    grid->addWidget(fsdi_, 0, 3);
    grid->addWidget(rats, 0, 4);
    grid->addWidget(Caption("ATS", ats_), 1, 0);
    grid->addWidget(ats_, 1, 1, 1, 5);
    grid->addWidget(Caption("CID", cidPps_), 2, 0);
    grid->addWidget(cidPps_, 2, 1);
    grid->addWidget(Caption("DSI", dsi_), 2, 2);
    grid->addWidget(dsi_, 2, 3);
    grid->addWidget(Caption("DRI", dri_), 3, 2);
    grid->addWidget(dri_, 3, 3);
    grid->setColumnStretch(5, 1);
    grid->addWidget(pps, 2, 4);
    connect(rats, &QPushButton::clicked, this, &ActivationTab::RatsClick);
    connect(pps, &QPushButton::clicked, this, &ActivationTab::PpsClick);
    return group;
}

void ActivationTab::RequestClick(int mode) {
    quint8 atqa[kReplyBufferSize] = {};
    const int code = bench_.Api().MF_Request(bench_.state.deviceAddress, static_cast<quint8>(mode), atqa);
    if (mode == 1)
        bench_.LogStatus(code == 0 ? QStringLiteral("DesFire Card Request OK")
                                   : QStringLiteral("***DesFire Card Request Failed!"));
    else
        bench_.LogStatus(code == 0 ? QStringLiteral("DesFire Card WakeUP OK")
                                   : QStringLiteral("***DesFire Card WakeUP Failed!"));
}

void ActivationTab::AntiCollClick(int level) {
    quint8 uid[kReplyBufferSize] = {};
    quint8 extra = 0;
    auto &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const int code = level == 1 ? api.MF_Anticoll(address, uid, &extra) : api.MF_Anticoll2(address, uid, &extra);
    const QString name = QStringLiteral("Anticollision_L%1").arg(level);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire Card %1 Failed").arg(name));
        return;
    }
    std::copy_n(uid, 4, uid_.begin());
    uid_[4] = extra;
    const QString label = level == 1 ? QStringLiteral("      UID:") : QStringLiteral("      UID(Last 4 bytes):");
    Report(bench_, QStringLiteral("DesFire Card %1 OK !").arg(name), {label + HexPairs(uid, 4)});
}

void ActivationTab::SelectClick(int level) {
    auto &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const int code = level == 1 ? api.MF_Select(address, uid_.data()) : api.MF_Select2(address, uid_.data());
    const bool ok = code == 0 || (level == 1 && code == 0x46);
    if (!ok) {
        Report(bench_, QStringLiteral("***DesFire card SelectL%1 Failed").arg(level));
        return;
    }
    const QString label = level == 1 ? QStringLiteral("      UID:") : QStringLiteral("      UID(Last 4 bytes):");
    Report(bench_, QStringLiteral("DesFire Card SelectL%1 OK !").arg(level), {label + HexPairs(uid_.data(), 4)});
}

void ActivationTab::RatsClick() {
    quint8 ats[kReplyBufferSize] = {};
    int32_t count = 0;
    const int code = bench_.Api().RATS(bench_.state.deviceAddress, cidRats_->value(),
                                       static_cast<quint8>(fsdi_->value()), ats, &count);
    if (code != 0) {
        Report(bench_, QStringLiteral("***RATS Failed"));
        return;
    }
    // The first byte (TL) is the length of the ATS, itself included; never more than arrived.
    const QString hex = HexPairs(ats, std::clamp<int>(std::min<int>(ats[0], count), 0, kReplyBufferSize));
    ats_->setText(hex);
    Report(bench_, QStringLiteral("RATS OK"));
    bench_.LogStatus(QStringLiteral("The ATS is: ") + hex);
}

void ActivationTab::PpsClick() {
    const int code = bench_.Api().PPS(bench_.state.deviceAddress, cidPps_->value(), static_cast<quint8>(dsi_->value()),
                                      static_cast<quint8>(dri_->value()));
    Report(bench_, code == 0 ? QStringLiteral("PPS OK") : QStringLiteral("***PPS Failed"));
}

}  // namespace qxtool::desfire
