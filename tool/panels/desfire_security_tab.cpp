#include "desfire_security_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "desfire_form.h"
#include "desfire_key_settings_group.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

const QString kZeroKey = QString(32, QChar('0'));

// Key bytes for the card: up to 24, the rest zero.
void KeyBytes(const QByteArray &hex, quint8 out[24]) {
    std::fill_n(out, 24, 0);
    std::copy_n(hex.constData(), std::min<qsizetype>(hex.size(), 24), out);
}

}  // namespace

SecurityTab::SecurityTab(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateSelectGroup(), 0, 0);
    grid->addWidget(CreateAuthenticateGroup(), 1, 0);
    grid->addWidget(CreateKeyVersionGroup(), 2, 0);
    grid->addWidget(CreateKeySettingsGroup(), 0, 1, 3, 1);
    grid->addWidget(CreateChangeKeyGroup(), 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
}

QWidget *SecurityTab::CreateSelectGroup() {
    auto *group = NamedGroup("gb_EV_SelectApplication", QStringLiteral("Select Application"));
    cidSelect_ = CidSpin("cs_EV_CIDSelect");
    aidHex_ = FilteredEdit("lbedt_EV_AIDSelect", KeyFilter::Kind::Hex, 6, QStringLiteral("000000"));
    aidDec_ = FilteredEdit("lbedt_EV_AIDSelectDec", KeyFilter::Kind::Decimal, 8, QStringLiteral("0"));
    PairAidEdits(aidHex_, aidDec_);
    auto *select = NamedButton("bu_EV_SelectApplication", "SelectApplication");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidSelect_), 0, 0);
    grid->addWidget(cidSelect_, 0, 1);
    grid->addWidget(Caption("AID(Hex)", aidHex_), 1, 0);
    grid->addWidget(aidHex_, 1, 1);
    grid->addWidget(Caption("AID(Dec)", aidDec_), 2, 0);
    grid->addWidget(aidDec_, 2, 1);
    grid->addWidget(select, 3, 0, 1, 2);
    connect(select, &QPushButton::clicked, this, &SecurityTab::SelectApplicationClick);
    return group;
}

QWidget *SecurityTab::CreateAuthenticateGroup() {
    auto *group = NamedGroup("gb_EV_Authenticate", QStringLiteral("Authenticate"));
    cidAuth_ = CidSpin("cs_EV_CIDAuth");
    authKeyNo_ = NamedSpin("cs_EV_AuthKeyNo", 0, 14, 0);
    authKey_ = FilteredEdit("lbed_EV_Key", KeyFilter::Kind::Hex, 48, kZeroKey);
    authCrypto_ = new RadioGroup("rg_EV_AuthCrypto", QStringLiteral("Crypto Method"), kCryptoItems, kAes, 3);
    auto *authenticate = NamedButton("bu_EV_Authenticate", "Authenticate");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidAuth_), 0, 0);
    grid->addWidget(cidAuth_, 0, 1);
    grid->addWidget(Caption("Key No.", authKeyNo_), 0, 2);
    grid->addWidget(authKeyNo_, 0, 3);
    grid->addWidget(authCrypto_, 1, 0, 1, 4);
    grid->addWidget(Caption("Key", authKey_), 2, 0);
    grid->addWidget(authKey_, 2, 1, 1, 3);
    grid->addWidget(authenticate, 3, 0, 1, 4);
    connect(authenticate, &QPushButton::clicked, this, &SecurityTab::AuthenticateClick);
    return group;
}

QWidget *SecurityTab::CreateKeySettingsGroup() {
    auto *group = NamedGroup("gb_EV_KeySettingsBox", QStringLiteral("Key Settings"));
    cidSettings_ = CidSpin("cs_EV_CIDKeySettings");
    settings_ = new KeySettingsGroup("gb_EV_KeySettings", QStringLiteral("Master Key Settings"),
                                     QStringLiteral("Access Rights For ChangeKey"), QStringLiteral("cs_EV_"));
    maxKeys_ = NamedEdit("lbedt_EV_MaxKeys");
    MarkReadOnly(maxKeys_);
    newKeyCrypto_ =
        new RadioGroup("rg_EV_NewKeyCrypto", QStringLiteral("Newly Written Key Crypto Method"), kCryptoItems, -1, 3);
    auto *get = NamedButton("bu_EV_GetKeySettings", "GetKeySettings");
    auto *change = NamedButton("bu_EV_ChangeKeySettings", "ChangeKeySettings");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidSettings_), 0, 0);
    grid->addWidget(cidSettings_, 0, 1);
    grid->addWidget(settings_, 1, 0, 1, 2);
    grid->addWidget(Caption("Maximum number of Keys", maxKeys_), 2, 0);
    grid->addWidget(maxKeys_, 2, 1);
    grid->addWidget(newKeyCrypto_, 3, 0, 1, 2);
    grid->addWidget(get, 4, 0);
    grid->addWidget(change, 4, 1);
    connect(get, &QPushButton::clicked, this, &SecurityTab::GetKeySettingsClick);
    connect(change, &QPushButton::clicked, this, &SecurityTab::ChangeKeySettingsClick);
    return group;
}

QWidget *SecurityTab::CreateKeyVersionGroup() {
    auto *group = NamedGroup("gb_EV_KeyVersion", QStringLiteral("Key Version"));
    cidVersion_ = CidSpin("cs_EV_CIDKeyVersion");
    versionKeyNo_ = NamedSpin("cs_EV_KeyVersionKeyNo", 0, 14, 0);
    keyVersion_ = FilteredEdit("lbedt_EV_KeyVersion", KeyFilter::Kind::Hex, 2);
    MarkReadOnly(keyVersion_);
    auto *get = NamedButton("bu_EV_GetKeyVersion", "GetKeyVersion");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidVersion_), 0, 0);
    grid->addWidget(cidVersion_, 0, 1);
    grid->addWidget(Caption("Key No.", versionKeyNo_), 0, 2);
    grid->addWidget(versionKeyNo_, 0, 3);
    grid->addWidget(Caption("Key Version", keyVersion_), 1, 0);
    grid->addWidget(keyVersion_, 1, 1);
    grid->addWidget(get, 1, 2, 1, 2);
    connect(get, &QPushButton::clicked, this, &SecurityTab::GetKeyVersionClick);
    return group;
}

QWidget *SecurityTab::CreateChangeKeyGroup() {
    auto *group = NamedGroup("gb_EV_ChangeKey", QStringLiteral("ChangeKey"));
    cidChange_ = CidSpin("cs_EV_CIDChangeKey");
    changeKeyNo_ = NamedSpin("cs_EV_ChangeKeyNo", 0, 14, 0);
    changeVersion_ = FilteredEdit("lbedt_EV_ChangeKeyVersion", KeyFilter::Kind::Hex, 2, QStringLiteral("0"));
    newKey_ = FilteredEdit("lbed_EV_NewKey", KeyFilter::Kind::Hex, 48, QString(32, QChar('F')));
    oldKey_ = FilteredEdit("lbed_EV_OldKey", KeyFilter::Kind::Hex, 48, kZeroKey);
    changeCrypto_ = new RadioGroup("rg_EV_ChangeKeyCrypto", QStringLiteral("Crypto Method"), kCryptoItems, kAes, 3);
    auto *change = NamedButton("bu_EV_ChangeKey", "ChangeKey");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidChange_), 0, 0);
    grid->addWidget(cidChange_, 0, 1);
    grid->addWidget(Caption("Key No.", changeKeyNo_), 0, 2);
    grid->addWidget(changeKeyNo_, 0, 3);
    grid->addWidget(Caption("Key Version", changeVersion_), 0, 4);
    grid->addWidget(changeVersion_, 0, 5);
    grid->addWidget(changeCrypto_, 1, 0, 1, 6);
    grid->addWidget(Caption("New Key", newKey_), 2, 0);
    grid->addWidget(newKey_, 2, 1, 1, 5);
    grid->addWidget(Caption("Old Key", oldKey_), 3, 0);
    grid->addWidget(oldKey_, 3, 1, 1, 5);
    grid->addWidget(change, 4, 0, 1, 6);
    connect(change, &QPushButton::clicked, this, &SecurityTab::ChangeKeyClick);
    return group;
}

void SecurityTab::SelectApplicationClick() {
    InputReader in(bench_);
    const auto aid = static_cast<quint32>(in.Hex(aidHex_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_SelectApplication(bench_.state.deviceAddress,
                                                             static_cast<quint8>(cidSelect_->value()), aid);
    settings_->AccessRights()->setEnabled(aid != 0);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card SelectApplication Failed"));
        return;
    }
    changeCrypto_->SetIndex(kAes);
    changeCrypto_->setEnabled(aid == 0);
    Report(bench_, QStringLiteral("DesFire Card SelectApplication OK! "), {"      AID:" + QString::number(aid)});
}

void SecurityTab::AuthenticateClick() {
    InputReader in(bench_);
    const QByteArray key = in.HexPairs(authKey_);
    if (!in.Ok())
        return;
    quint8 bytes[24];
    KeyBytes(key, bytes);
    const int crypto = std::max(authCrypto_->Index(), 0);
    const int code = bench_.Api().MF_DFEV1_Authenticate(
        bench_.state.deviceAddress, static_cast<quint8>(cidAuth_->value()), static_cast<quint8>(crypto),
        static_cast<quint8>(authKeyNo_->value()), bytes);
    Report(bench_, code == 0 ? QStringLiteral("Authenticate OK") : QStringLiteral("***Authenticate Failed"));
}

void SecurityTab::GetKeySettingsClick() {
    newKeyCrypto_->SetIndex(-1);
    quint8 settings = 0, maxKeys = 0, crypto = 0;
    const int code = bench_.Api().MF_DFEV1_GetKeySettings(
        bench_.state.deviceAddress, static_cast<quint8>(cidSettings_->value()), &settings, &maxKeys, &crypto);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card MF_DF_GetKeySettingsEx Failed"));
        return;
    }
    ShowKeySettings(settings, maxKeys, crypto);
}

void SecurityTab::ShowKeySettings(quint8 settings, int maxKeys, int crypto) {
    settings_->SetByte(settings);
    maxKeys_->setText(QString::number(maxKeys));
    const auto yesNo = [settings](int bit) {
        return (settings & (1 << bit)) ? QStringLiteral("Yes") : QStringLiteral("No");
    };
    QStringList details{QStringLiteral("      Master Key Settings:"),
                        "      Access Rights For ChangeKey is: " + QString::number(settings >> 4),
                        "      Master Key Settings Changeable: " + yesNo(3),
                        "      Master Key Required For Create/Delete: " + yesNo(2),
                        "      Master Key Required For Directory List : " + yesNo(1),
                        "      Master Key Changeable : " + yesNo(0),
                        "      Maximum number of keys:" + QString::number(maxKeys)};
    // A method this page does not know leaves the group without selection.
    newKeyCrypto_->SetIndex(crypto <= 2 ? crypto : -1);
    const QString method = crypto <= 2 ? newKeyCrypto_->ItemText(crypto) : QStringLiteral("unknown (%1)").arg(crypto);
    details << "      Newly written key crypto method: " + method;
    Report(bench_, QStringLiteral("DesFire Card MF_DF_GetKeySettingsEx OK "), details);
}

void SecurityTab::ChangeKeySettingsClick() {
    const int code = bench_.Api().MF_DFEV1_ChangeKeySettings(
        bench_.state.deviceAddress, static_cast<quint8>(cidSettings_->value()), settings_->Byte());
    Report(bench_, code == 0 ? QStringLiteral("DesFire Card ChangeKeySettings OK")
                             : QStringLiteral("***DesFire card ChangeKeySettings Failed"));
}

void SecurityTab::GetKeyVersionClick() {
    keyVersion_->clear();
    quint8 version = 0;
    const int code =
        bench_.Api().MF_DFEV1_GetKeyVersion(bench_.state.deviceAddress, static_cast<quint8>(cidVersion_->value()),
                                            static_cast<quint8>(versionKeyNo_->value()), &version);
    if (code != 0) {
        Report(bench_, QStringLiteral("***DesFire card MF_DF_GetKeyVersionEx Failed"));
        return;
    }
    const QString hex = HexPairs(&version, 1);
    keyVersion_->setText(hex);
    Report(bench_, QStringLiteral("DesFire Card MF_DF_GetKeyVersionEx OK !"), {"      Key Version:" + hex});
}

void SecurityTab::ChangeKeyClick() {
    InputReader in(bench_);
    const auto version = static_cast<quint8>(in.Hex(changeVersion_, 0, 255));
    // Short keys are padded with zero digits to at least twelve bytes.
    const QByteArray newKey = in.HexPairs(newKey_->text().leftJustified(24, QChar('0')));
    const QByteArray oldKey = in.HexPairs(oldKey_->text().leftJustified(24, QChar('0')));
    if (!in.Ok())
        return;
    quint8 newBytes[24], oldBytes[24];
    KeyBytes(newKey, newBytes);
    KeyBytes(oldKey, oldBytes);
    const int crypto = std::max(changeCrypto_->Index(), 0);
    const int code = bench_.Api().MF_DFEV1_ChangeKey(
        bench_.state.deviceAddress, static_cast<quint8>(cidChange_->value()),
        static_cast<quint8>(changeKeyNo_->value()), static_cast<quint8>(crypto), version, newBytes, oldBytes);
    Report(bench_, code == 0 ? QStringLiteral("DesFire Card MF_DFEV1_ChangeKey OK ")
                             : QStringLiteral("***DesFire card MF_DFEV1_ChangeKey Failed"));
}

}  // namespace qxtool::desfire
