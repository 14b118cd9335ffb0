// The MIFARE Plus page against the virtual reader's MIFARE Plus card, through the real library: a
// person's session from personalisation to level-3 blocks and values, checked against the card; the
// auto-read sub-page against the reader's stored settings; and the inputs that must be refused.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

namespace {

const nlohmann::json kPlus = {{"type", "mifareplus4k"}, {"name", "plus"}, {"uid", "04C1C2C3C4C5C6"}, {"level", 0}};
const QString kSectorKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
constexpr uint8_t kFirstAuth = 0x54, kSL3Write = 0x58, kWritePerso = 0x50;

}  // namespace

class MifarePlusPageTest : public QObject, public PageTest {
    Q_OBJECT

    nlohmann::json Card() { return CardState("plus"); }
    void Op(int index) { Find<QComboBox>("cbMPValueOp")->setCurrentIndex(index); }

private slots:
    void init() { Start(std::vector<nlohmann::json>{kPlus}); }
    void cleanup() { Finish(); }

    void personaliseAndUseLevel3() {
        Click("btnMPHLRequest");
        Click("btnMPRATS");
        // Level 0: sector 1's key A and one of its data blocks, then commit; the level-3 switch key stays FF..FF.
        SetText("edtMPPersoBNr", "4002");
        SetText("edtMPPersoData", kSectorKey);
        Click("btnMPWritePerso");
        SetText("edtMPPersoBNr", "0004");
        SetText("edtMPPersoData", "0102030405060708090A0B0C0D0E0F10");
        Click("btnMPWritePerso");
        Click("btnMPCommitPerso");
        QCOMPARE(Card()["level"].get<int>(), 1);
        Click("btnMPSwitchLevel3");
        QCOMPARE(Card()["level"].get<int>(), 3);
        QCOMPARE(NewLines(),
                 (QStringList{"Select card[04C1C2C3C4C5C6](OK)", "MIFARE Plus RATS (OK) ATS:0C75778002C1052F2F01BCD6",
                              "MIFARE Plus Write Perso [4002](OK)", "MIFARE Plus Write Perso [0004](OK)",
                              "MIFARE Plus Commit Perso (OK)", "MIFARE Plus switched to security level 3 (OK)"}));

        // Level 3: authenticate sector 1, read the personalised block, write the next one.
        SetText("edtMPAuthBNr", "4002");
        SetText("edtMPAuthKey", kSectorKey);
        Click("btnMPFirstAuth");
        QCOMPARE(Card()["authenticated"].get<int>(), 0x4002);
        Find<QSpinBox>("spMPBlockCount")->setValue(2);
        Click("btnMPRead");
        QCOMPARE(Text("lbedtMPData"), QStringLiteral("0102030405060708090A0B0C0D0E0F10"));
        QCOMPARE(Find<QPlainTextEdit>("memMPData")->toPlainText(),
                 QStringLiteral("0004: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n"
                                "0005: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
        SetText("edtMPBlockBNr", "0005");
        SetText("lbedtMPData", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
        Click("btnMPWrite");
        QCOMPARE(Card()["blocks"]["5"].get<std::string>(), std::string("A0A1A2A3A4A5A6A7A8A9AAABACADAEAF"));

        // A value block: initialise 100, add 5 and keep it, read it back.
        SetText("edtMPBlockBNr", "0006");
        Find<QSpinBox>("spMPValue")->setValue(100);
        Op(0);
        Click("btnMPValue");
        Find<QSpinBox>("spMPValue")->setValue(5);
        Op(6);
        Click("btnMPValue");
        Op(1);
        Click("btnMPValue");
        QCOMPARE(Find<QSpinBox>("spMPValue")->value(), 105);
        QCOMPARE(Card()["blocks"]["6"].get<std::string>(), std::string("6900000096FFFFFF6900000006F906F9"));

        // Without the authentication the card refuses (the library reports a status-only answer as 8).
        Click("btnMPResetAuth");
        Click("btnMPRead");
        QCOMPARE(Card()["authenticated"].get<int>(), -1);
        QCOMPARE(
            NewLines(),
            (QStringList{"MIFARE Plus First Authentication [4002](OK)", "MIFARE Plus Read block [0004] 32 bytes (OK)",
                         "MIFARE Plus Write block [0005] [A0A1A2A3A4A5A6A7A8A9AAABACADAEAF](OK)",
                         "MIFARE Plus Value Initialise value [0006] (OK)",
                         "MIFARE Plus Value Increment and transfer [0006] (OK)",
                         "MIFARE Plus Value Read value [0006] 105 (OK)", "MIFARE Plus Reset Authentication (OK)",
                         "MIFARE Plus Read block -( ERROR -->Unknown Internal Error when Reset --08)"}));
    }

    void level2Authentication() {
        Finish();  // the window closes the link: one session at a time
        Start(std::vector<nlohmann::json>{{{"type", "mifareplus2k"},
                                           {"name", "plus"},
                                           {"uid", "04C1C2C3"},
                                           {"level", 2},
                                           {"keys", {{"4002", kSectorKey.toStdString()}}}}});
        Click("btnMPHLRequest");
        SetText("edtMPLevelKey", kSectorKey);
        SetText("edtMPSL2BNr", "4002");
        Click("btnMPSL2Auth");
        Click("btnMPSL1Auth");  // level 1 is behind the card
        // The reader derives the key of the following MIFARE authentication; it is shown, not logged.
        QCOMPARE(Text("edtMPSL2Key"), QStringLiteral("FFEEDDCCBBAA"));
        QCOMPARE(NewLines(), (QStringList{"Select card[04C1C2C3](OK)", "MIFARE Plus SL2 AES Authentication (OK)",
                                          "MIFARE Plus SL1 AES Authentication -( ERROR -->the command to the "
                                          "card donot surport --18)"}));
    }

    void autoReadSubPage() {
        // The reader's MIFARE Plus auto-read setting: mode, block (least significant first), key.
        Find<QComboBox>("cbMPAutoReadMode")->setCurrentIndex(2);
        Find<QSpinBox>("spMPAutoReadBlock")->setValue(9);
        SetText("edtMPAutoReadKey", kSectorKey);
        Click("btnMPAutoReadSet");
        const auto stored = sim_->Reader().With([](qxsim::ReaderState &st) { return st.parts.plus_auto_read; });
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(stored.data()), int(stored.size())).toHex().toUpper(),
                 QByteArray("020900") + kSectorKey.toLatin1());
        SetText("edtMPAutoReadKey", "");
        Find<QSpinBox>("spMPAutoReadBlock")->setValue(0);
        Click("btnMPAutoReadGet");
        QCOMPARE(Text("edtMPAutoReadKey"), kSectorKey);
        QCOMPARE(Find<QSpinBox>("spMPAutoReadBlock")->value(), 9);

        // "Set Wiegand" asks first; on Yes the group's output settings, card type included, go out.
        Find<QButtonGroup>("bgMPCardType")->button(2)->setChecked(true);
        Find<QCheckBox>("cbMPSetWiegand")->setChecked(true);
        OnNextDialog<QMessageBox>([](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Send Wiegand mcommand to reader"));
            box->button(QMessageBox::Yes)->click();
        });
        QWidget *page = Find<QWidget>("Tab_MifarePlus");
        Click("btnMPAutoRun");
        QCOMPARE((*w_)->Bench().LockedPage(), page);
        QCOMPARE(int(sim_->Reader().With([](qxsim::ReaderState &st) { return st.wiegand_record[9]; })), 2);
        Click("btnMPAutoStop");
        QCOMPARE((*w_)->Bench().LockedPage(), nullptr);
        QCOMPARE(NewLines(), (QStringList{"MIFARE Plus auto-read setting (OK)",
                                          "MIFARE Plus get auto-read setting (OK)", "Set output format OK !"}));

        // The group holds the card-type radio group that the DESFire page sends with it.
        QCOMPARE(Find<QWidget>("gbMPAutoReadWiegand")->findChild<QButtonGroup *>(), Find<QButtonGroup>("bgMPCardType"));
        // The NFC page's "Operate card" finds the level-3 sub-page by name.
        auto *level3 = Find<QWidget>("Security Level 3 ");
        auto *tabs = Find<QTabWidget>("pcMifarePlus");
        QCOMPARE(tabs->tabText(tabs->indexOf(level3)), QStringLiteral("Security Level 3 "));
    }

    void refusesBadInput() {
        const struct {
            const char *edit, *text, *button, *line;
        } cases[] = {
            {"edtMPAuthKey", "0011223344556677889900112233445", "btnMPFirstAuth",
             "Error: AES key needs whole bytes (an even number of hex digits)"},
            {"edtMPAuthKey", "00112233", "btnMPFirstAuth", "Error: AES key must be 16 bytes (32 hex digits)"},
            {"edtMPAuthBNr", "40", "btnMPFirstAuth", "Error: Key block number must be 2 bytes (4 hex digits)"},
            {"lbedtMPData", "A0A1A2", "btnMPWrite", "Error: Block data must be 16 bytes (32 hex digits)"},
            {"edtMPPersoData", "", "btnMPWritePerso", "Error: Data is empty"},
            {"edtMPPersoBNr", "4O00", "btnMPWritePerso",
             "Error: Block number holds characters that are not hex digits"},
        };
        for (const auto &c : cases) {
            const int sent =
                sim_->CountCommands(kFirstAuth) + sim_->CountCommands(kSL3Write) + sim_->CountCommands(kWritePerso);
            SetText(c.edit, QString::fromLatin1(c.text));
            Click(c.button);
            QCOMPARE(NewLines(), QStringList{QString::fromLatin1(c.line)});
            QCOMPARE(
                sim_->CountCommands(kFirstAuth) + sim_->CountCommands(kSL3Write) + sim_->CountCommands(kWritePerso),
                sent);
            QCOMPARE(Text(c.edit), QString::fromLatin1(c.text));
        }
        QCOMPARE(Card()["level"].get<int>(), 0);
    }
};

QTEST_MAIN(MifarePlusPageTest)
#include "mifare_plus_page_sim_qtest.moc"
