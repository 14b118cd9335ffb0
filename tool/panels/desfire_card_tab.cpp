#include "desfire_card_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "desfire_form.h"
#include "desfire_key_settings_group.h"
#include "workbench.h"

namespace qxtool::desfire {

CardTab::CardTab(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    auto *note =
        new QLabel(QStringLiteral("Important: before sendding the command, you must know what the parameters mean"));
    note->setObjectName(QStringLiteral("lb_EV_CardLevelNote"));
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(CreateCardGroup(), 1, 0);
    grid->addWidget(CreateListGroup(), 2, 0);
    grid->addWidget(CreateApplicationGroup(), 1, 1, 2, 1);
    grid->addWidget(CreateConfigurationGroup(), 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
}

QSpinBox *CardTab::Cid(const char *name) {
    return CidSpin(name);
}

QWidget *CardTab::CreateCardGroup() {
    auto *group = NamedGroup("gb_EV_Card", QStringLiteral("Card"));
    cidFormat_ = Cid("cs_EV_CIDFormat");
    cidVersion_ = Cid("cs_EV_CIDVersion");
    cidFree_ = Cid("cs_EV_CIDFreeMem");
    cidUid_ = Cid("cs_EV_CIDCardUID");
    version_ = NamedReadOnlyEdit("lbedt_EV_Version");
    freeMem_ = NamedReadOnlyEdit("lbedt_EV_FreeMem");
    cardUid_ = NamedReadOnlyEdit("lbedt_EV_CardUID");
    version_->setAccessibleName(QStringLiteral("Card version"));
    freeMem_->setAccessibleName(QStringLiteral("Free memory (bytes)"));
    cardUid_->setAccessibleName(QStringLiteral("Card UID"));
    const struct {
        const char *name, *caption;
        QSpinBox *cid;
        QLineEdit *out;
        void (CardTab::*slot)();
    } rows[] = {{"bu_EV_FormatPICC", "FormatPICC", cidFormat_, nullptr, &CardTab::FormatPiccClick},
                {"bu_EV_GetVersion", "GetVersion", cidVersion_, version_, &CardTab::GetVersionClick},
                {"bu_EV_GetFreeMem", "GetFreeMem", cidFree_, freeMem_, &CardTab::GetFreeMemClick},
                {"bu_EV_GetCardUID", "GetCardUID", cidUid_, cardUid_, &CardTab::GetCardUidClick}};
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (const auto &r : rows) {
        auto *button = NamedButton(r.name, r.caption);
        grid->addWidget(Caption("CID", r.cid), row, 0);
        grid->addWidget(r.cid, row, 1);
        grid->addWidget(button, row, 2);
        if (r.out)
            grid->addWidget(r.out, row, 3);
        connect(button, &QPushButton::clicked, this, r.slot);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    return group;
}

QWidget *CardTab::CreateApplicationGroup() {
    auto *group = NamedGroup("gb_EV_Application", QStringLiteral("Application"));
    cidCreate_ = Cid("cs_EV_CIDCreateApp");
    aidCreate_ = FilteredEdit("lbedt_EV_AIDCreate", KeyFilter::Kind::Hex, 6, QStringLiteral("000001"));
    aidCreateDec_ = FilteredEdit("lbedt_EV_AIDCreateDec", KeyFilter::Kind::Decimal, 8, QStringLiteral("1"));
    PairAidEdits(aidCreate_, aidCreateDec_);
    settings_ =
        new KeySettingsGroup("gb_EV_AppKeySettings", QStringLiteral("Key Settings"),
                             QStringLiteral("Key No. (Access Rights For ChangeKey)"), QStringLiteral("cs_EV_App"));
    keyCount_ = NamedSpin("cs_EV_KeyCount", 1, 13, 3);
    crypto_ = new RadioGroup("rg_EV_AppCrypto", QStringLiteral("Crypto Method"), kCryptoItems, kAes, 3);
    auto *create = NamedButton("bu_EV_CreateApplication", "CreateApplication");
    cidDelete_ = Cid("cs_EV_CIDDeleteApp");
    aidDelete_ = FilteredEdit("lbedt_EV_AIDDelete", KeyFilter::Kind::Hex, 6, QStringLiteral("000001"));
    aidDeleteDec_ = FilteredEdit("lbedt_EV_AIDDelDec", KeyFilter::Kind::Decimal, 8, QStringLiteral("1"));
    aidCreate_->setAccessibleName(QStringLiteral("AID(Hex) to create"));
    aidCreateDec_->setAccessibleName(QStringLiteral("AID(Dec) to create"));
    aidDelete_->setAccessibleName(QStringLiteral("AID(Hex) to delete"));
    aidDeleteDec_->setAccessibleName(QStringLiteral("AID(Dec) to delete"));
    PairAidEdits(aidDelete_, aidDeleteDec_);
    auto *remove = NamedButton("bu_EV_DeleteApplication", "DeleteApplication");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidCreate_), 0, 0);
    grid->addWidget(cidCreate_, 0, 1);
    grid->addWidget(Caption("AID(Hex)", aidCreate_), 1, 0);
    grid->addWidget(aidCreate_, 1, 1);
    grid->addWidget(Caption("AID(Dec)", aidCreateDec_), 1, 2);
    grid->addWidget(aidCreateDec_, 1, 3);
    grid->addWidget(settings_, 2, 0, 1, 4);
    grid->addWidget(Caption("Number of Keys", keyCount_), 3, 0);
    grid->addWidget(keyCount_, 3, 1);
    grid->addWidget(crypto_, 4, 0, 1, 4);
    grid->addWidget(create, 5, 0, 1, 4);
    grid->addWidget(Caption("CID", cidDelete_), 6, 0);
    grid->addWidget(cidDelete_, 6, 1);
    grid->addWidget(Caption("AID(Hex)", aidDelete_), 7, 0);
    grid->addWidget(aidDelete_, 7, 1);
    grid->addWidget(Caption("AID(Dec)", aidDeleteDec_), 7, 2);
    grid->addWidget(aidDeleteDec_, 7, 3);
    grid->addWidget(remove, 8, 0, 1, 4);
    connect(create, &QPushButton::clicked, this, &CardTab::CreateApplicationClick);
    connect(remove, &QPushButton::clicked, this, &CardTab::DeleteApplicationClick);
    return group;
}

QWidget *CardTab::CreateListGroup() {
    auto *group = NamedGroup("gb_EV_ApplicationIDs", QStringLiteral("Application IDs"));
    cidList_ = Cid("cs_EV_CIDAppIDs");
    aids_ = NamedCombo("cb_EV_AIDs", false);
    aids_->setMinimumContentsLength(24);
    auto *list = NamedButton("bu_EV_GetApplicationIDs", "GetApplicationIDs");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidList_), 0, 0);
    grid->addWidget(cidList_, 0, 1);
    grid->addWidget(list, 0, 2);
    grid->addWidget(aids_, 1, 0, 1, 3);
    connect(list, &QPushButton::clicked, this, &CardTab::GetApplicationIdsClick);
    return group;
}

QWidget *CardTab::CreateConfigurationGroup() {
    auto *group = NamedGroup("gb_EV_SetConfiguration", QStringLiteral("SetConfiguration"));
    cidConfig_ = Cid("cs_EV_CIDConfig");
    option_ = new RadioGroup(
        "rg_EV_ConfigOption", QStringLiteral("Option"),
        {QStringLiteral("Configuration"), QStringLiteral("Key Version"), QStringLiteral("User ATS")}, 0, 3);
    formatEnable_ = NamedCheck("ch_EV_FormatEnable", QStringLiteral("Format PICC Enable"));
    formatEnable_->setChecked(true);
    randomId_ = NamedCheck("ch_EV_RandomID", QStringLiteral("Random ID Enable"));
    defaultKey_ = FilteredEdit("lbed_EV_DefaultKey", KeyFilter::Kind::Hex, 48, QString(32, QChar('0')));
    defaultKeyVersion_ = FilteredEdit("lbedt_EV_DefaultKeyVersion", KeyFilter::Kind::Decimal, 2, QStringLiteral("00"));
    userAts_ = FilteredEdit("lbedt_EV_UserATS", KeyFilter::Kind::Hex, 40, QStringLiteral("067577810280"));
    auto *set = NamedButton("bu_EV_SetConfiguration", "SetConfiguration");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidConfig_), 0, 0);
    grid->addWidget(cidConfig_, 0, 1);
    grid->addWidget(option_, 0, 2, 1, 3);
    grid->addWidget(formatEnable_, 1, 0, 1, 2);
    grid->addWidget(randomId_, 1, 2, 1, 2);
    grid->addWidget(Caption("Default Key", defaultKey_), 2, 0);
    grid->addWidget(defaultKey_, 2, 1, 1, 3);
    grid->addWidget(Caption("Key Version", defaultKeyVersion_), 2, 4);
    grid->addWidget(defaultKeyVersion_, 2, 5);
    grid->addWidget(Caption("User ATS", userAts_), 3, 0);
    grid->addWidget(userAts_, 3, 1, 1, 3);
    grid->addWidget(set, 3, 4, 1, 2);
    connect(option_, &RadioGroup::indexChanged, this, &CardTab::ConfigOptionChanged);
    connect(set, &QPushButton::clicked, this, &CardTab::SetConfigurationClick);
    ConfigOptionChanged(0);
    return group;
}

void CardTab::ConfigOptionChanged(int option) {
    formatEnable_->setEnabled(option == 0);
    randomId_->setEnabled(option == 0);
    defaultKey_->setEnabled(option == 1);
    defaultKeyVersion_->setEnabled(option == 1);
    userAts_->setEnabled(option == 2);
}

void CardTab::FormatPiccClick() {
    const int code =
        bench_.Api().MF_DFEV1_FormatPICC(bench_.state.deviceAddress, static_cast<quint8>(cidFormat_->value()));
    Report(bench_, code == 0 ? QStringLiteral("DesFire Card MF_DFEV1_FormatPICC OK ")
                             : QStringLiteral("***DesFire card MF_DFEV1_FormatPICC Failed"));
}

void CardTab::GetVersionClick() {
    quint8 version[kReplyBufferSize] = {};
    int32_t count = 0;
    const int code = bench_.Api().MF_DFEV1_GetVersion(bench_.state.deviceAddress,
                                                      static_cast<quint8>(cidVersion_->value()), version, &count);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card MF_DFEV1_GetVersion Failed"));
        return;
    }
    const QString hex = HexPairs(version, 28);
    version_->setText(hex);
    Report(bench_, hex);
}

void CardTab::CreateApplicationClick() {
    InputReader in(bench_);
    const auto aid = static_cast<quint32>(in.Hex(aidCreate_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int keys = keyCount_->value();
    const int code = bench_.Api().MF_DFEV1_CreateApplication(
        bench_.state.deviceAddress, static_cast<quint8>(cidCreate_->value()), aid, settings_->Byte(),
        static_cast<quint8>(keys), static_cast<quint8>(std::max(crypto_->Index(), 0)));
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card MF_DFEV1_CreateApplication Failed"));
        return;
    }
    Report(bench_, QStringLiteral("DesFire Card MF_DFEV1_CreateApplication OK "),
           {"      The number of Keys is " + QString::number(keys)});
}

void CardTab::DeleteApplicationClick() {
    InputReader in(bench_);
    const auto aid = static_cast<quint32>(in.Hex(aidDelete_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_DeleteApplication(bench_.state.deviceAddress,
                                                             static_cast<quint8>(cidDelete_->value()), aid);
    Report(bench_, code == 0 ? QStringLiteral("DesFire Card MF_DFEV1_DeleteApplication OK ")
                             : QStringLiteral("***DesFire card MF_DFEV1_DeleteApplication Failed"));
}

void CardTab::GetApplicationIdsClick() {
    aids_->clear();
    quint32 aids[64] = {};
    int32_t count = 0;
    const int code = bench_.Api().MF_DFEV1_GetApplicationIDs(bench_.state.deviceAddress,
                                                             static_cast<quint8>(cidList_->value()), aids, &count);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card MF_DFEV1_GetApplicationIDs Failed "));
        return;
    }
    QStringList details{QStringLiteral("      Active AIDs:"), QStringLiteral("      ")};
    for (int i = 0; i < std::clamp(count, 0, 64); ++i) {
        const QString entry = "Hex: " + AidHex(aids[i]) + " Dec: " + QString::number(aids[i]);
        details << "      " + entry;
        aids_->addItem(entry);
    }
    // The list itself is the report: no status line of its own.
    bench_.Log().AppendLine(QStringLiteral(" "));
    for (const QString &line : details)
        bench_.Log().AppendLine(line);
}

void CardTab::GetFreeMemClick() {
    freeMem_->clear();
    int32_t bytes = 0;
    const int code =
        bench_.Api().MF_DFEV1_GetFreeMem(bench_.state.deviceAddress, static_cast<quint8>(cidFree_->value()), &bytes);
    if (code != 0) {
        Report(bench_, QStringLiteral("***MF_DFEV1_GetFreeMem Failed"));
        return;
    }
    freeMem_->setText(QString::number(bytes));
    Report(bench_, QStringLiteral("MF_DFEV1_GetFreeMem OK"),
           {"There are " + QString::number(bytes) + " free bytes in the card"});
}

bool CardTab::ConfigurationData(QByteArray *out) {
    const auto refuse = [this](const char *why) {
        Report(bench_, QStringLiteral("***MF_DFEV1_SetConfiguration Failed"));
        bench_.LogStatus(QString::fromLatin1(why));
        return false;
    };
    InputReader in(bench_);
    switch (option_->Index()) {
        case 0:
            out->append(static_cast<char>((formatEnable_->isChecked() ? 0 : 1) | (randomId_->isChecked() ? 2 : 0)));
            return true;
        case 1: {
            const QByteArray key = in.HexPairs(defaultKey_);
            if (!in.Ok())
                return false;
            if (key.size() != 16 && key.size() != 24)
                return refuse("***The length of default key is incorrect");
            if (defaultKeyVersion_->text().isEmpty())
                defaultKeyVersion_->setText(QStringLiteral("00"));
            const auto version = in.Decimal(defaultKeyVersion_, 0, 255);
            *out = key + QByteArray(1, static_cast<char>(version));
            return in.Ok();
        }
        case 2: {
            const QString text = userAts_->text();
            *out = in.HexPairs(userAts_);
            if (!in.Ok())
                return false;
            if (text.size() % 2 != 0 || out->size() < 5 || out->size() > 20)
                return refuse("***The length of ATS is incorrect");
            return true;
        }
        default:
            return refuse("***Please input correct data");
    }
}

void CardTab::SetConfigurationClick() {
    QByteArray bytes;
    if (!ConfigurationData(&bytes))
        return;
    const int code = bench_.Api().MF_DFEV1_SetConfiguration(
        bench_.state.deviceAddress, static_cast<quint8>(cidConfig_->value()), static_cast<quint8>(option_->Index()),
        reinterpret_cast<const quint8 *>(bytes.constData()), static_cast<int32_t>(bytes.size()));
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_SetConfiguration OK")
                             : QStringLiteral("***MF_DFEV1_SetConfiguration Failed"));
}

void CardTab::GetCardUidClick() {
    quint8 uid[kReplyBufferSize] = {};
    int32_t count = 0;
    const int code = bench_.Api().MF_DFEV1_GetCardUID(bench_.state.deviceAddress, static_cast<quint8>(cidUid_->value()),
                                                      uid, &count);
    if (code != 0) {
        Report(bench_, QStringLiteral("***MF_DFEV1_GetCardUID Failed"));
        return;
    }
    const QString hex = HexPairs(uid, 7);
    cardUid_->setText(hex);
    Report(bench_, QStringLiteral("MF_DFEV1_GetCardUID OK"));
    bench_.LogStatus("Random UID: " + hex);
}

}  // namespace qxtool::desfire
