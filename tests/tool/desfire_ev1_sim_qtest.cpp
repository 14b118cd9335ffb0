// The "Mifare EV1" page against the virtual reader's DESFire EV1 card, through
// the real library: the page's log lines, what reached the card, and the
// card's state afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "cards/desfire_ev1.h"
#include "cards/registry.h"
#include "desfire_auto_read_output.h"
#include "desfire_ev1_page.h"
#include "support/page_test.h"

using namespace qxtest;
using qxsim::DesfireCard;

// Clicks the page's buttons and compares the log lines, the commands that reached the reader and
// the card object, which the test and the reader share. Each test gets a new card and a new window
// on a reader that runs for all of them. Click returns when the page is idle again, and Lines
// hands out only what was logged since its last call, so every comparison depends on where the
// previous Lines call stood. Activate, AuthenticatePicc and EnterApplication build on each other,
// because a card must be selected before it can be authenticated.
class DesfireEv1SimTest : public QObject, public PageTest {
    Q_OBJECT
    std::shared_ptr<DesfireCard> card_;
    // Index into the whole log, empty lines included, of the first line that Lines has not
    // returned yet.
    int mark_ = 0;

    // Looked up on each call, since every test opens its own window and a kept pointer would
    // outlive it.
    qxtool::DesfireEv1Page *Page() { return Find<qxtool::DesfireEv1Page>("TabDesEv1"); }
    // Takes the place of the base class's Click inside this class and adds the wait for the page
    // to become idle. Tests that must look at the page while it is busy call click() on the button
    // directly, because this helper would return too late.
    void Click(const char *button) {
        auto *b = Find<QPushButton>(button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
        QTRY_VERIFY_WITH_TIMEOUT(!Page()->Busy(), 20000);
    }
    // The buttons of a group are named by group and index: "rg_EV_AuthCrypto" with 2 finds
    // "rg_EV_AuthCrypto2". click() also emits clicked, which setChecked would not.
    void Radio(const char *group, int index) {
        Find<QRadioButton>(QByteArray(group) + QByteArray::number(index))->click();
    }
    // Log lines written since the last call, without the empty ones; "[n] " reads "# ".
    QStringList Lines() {
        QStringList out;
        const QStringList all = (*w_)->Log().Lines();
        // Only truly empty lines are dropped. The page's " " lines hold a space and stay, which is
        // why so many expected lists begin with " ".
        for (const QString &l : all.mid(mark_)) {
            if (!l.isEmpty())
                out << QString(l).replace(QRegularExpression("^\\[\\d+\\] "), "# ");
        }
        // Counts the whole log and not the returned list; otherwise skipped empty lines would make
        // the next call return old lines again.
        mark_ = static_cast<int>(all.size());
        return out;
    }
    // Request, anticollision and select on both levels, then RATS with CID 1.
    void Activate() {
        // The card has a 7-byte UID, which takes two cascade levels; each select uses the UID part
        // its anticollision just returned, so the order matters.
        Click("bu_EV_RequestAll");
        Click("bu_EV_AntiCollL1");
        Click("bu_EV_SelectL1");
        Click("bu_EV_AntiCollL2");
        Click("bu_EV_SelectL2");
        Click("bu_EV_RATS");
        // Besides checking the ATS, this call uses up the lines of the activation, so callers
        // start with nothing pending.
        QCOMPARE(Lines().last(), QStringLiteral("# The ATS is: 067577810280"));
    }
    // Returns a reference into the card, so tests can both check and change its state. at() throws
    // for an AID the card does not have instead of creating an entry.
    DesfireCard::App &App(uint32_t aid) { return card_->Apps().at(aid); }
    // The card level's master key (DES, all zero).
    void AuthenticatePicc() {
        // AID 000000 stands for the card level itself and not for an application.
        SetText("lbedt_EV_AIDSelect", "000000");
        Click("bu_EV_SelectApplication");
        Radio("rg_EV_AuthCrypto", 0);
        Click("bu_EV_Authenticate");
        // Back to AES, which the next authentication, with a key of application 1, needs.
        Radio("rg_EV_AuthCrypto", 2);
        QCOMPARE(Lines().last(), QStringLiteral("# Authenticate OK"));
    }
    // Card level formatted, application 1 (AES, 3 keys) created, selected and authenticated with key 0.
    void EnterApplication() {
        Activate();
        AuthenticatePicc();
        // Formatting needs the authentication with the card's master key made just before.
        Click("bu_EV_FormatPICC");
        // Typing in the decimal edit also fills the hex edit, so application 000001 is created.
        SetText("lbedt_EV_AIDCreateDec", "1");
        Click("bu_EV_CreateApplication");
        SetText("lbedt_EV_AIDSelect", "000001");
        Click("bu_EV_SelectApplication");
        // Selecting an application drops the earlier authentication, so the application's own key
        // must be proven again before any protected command.
        Click("bu_EV_Authenticate");
        QCOMPARE(Lines().last(), QStringLiteral("# Authenticate OK"));
    }

private slots:
    void initTestCase() { StartReader(); }
    void init() {
        // The reader outlives the single test, so the previous test's card must go before a new
        // one comes.
        sim_->Reader().RemoveCard("all");
        // MakeCard returns the general card type; the cast gives access to Apps(). 16384 bytes
        // leave room for the 8192-byte files some tests create.
        card_ = std::dynamic_pointer_cast<DesfireCard>(
            qxsim::MakeCard({{"type", "desfire"}, {"uid", "04112233445566"}, {"memory", 16384}}));
        sim_->Reader().AddCard(card_, "desfire");
        OpenWindow();
        // Sets mark_ for the new window's log. With 40 left over from the last test and a new log
        // of 2 lines, this call returns nothing and mark_ becomes 2.
        Lines();
    }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void activationAndTheUidStore() {
        Click("bu_EV_SelectL1");  // before any anticollision: four zero bytes
        QCOMPARE(LastPayload(0x32), QByteArray(4, '\0'));
        QCOMPARE(Lines(), (QStringList{" ", "# ***DesFire card SelectL1 Failed"}));
        Click("bu_EV_RequestAll");
        QCOMPARE(Lines(), QStringList{"# DesFire Card WakeUP OK"});
        Click("bu_EV_AntiCollL1");
        // 88 is the cascade tag, which says that more UID follows; 04 11 22 are the first three
        // bytes of the card's UID 04112233445566.
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card Anticollision_L1 OK !", "      UID:88041122"}));
        Click("bu_EV_SelectL1");
        QCOMPARE(LastPayload(0x32).toHex().toUpper(), QByteArray("88041122"));
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card SelectL1 OK !", "      UID:88041122"}));
        Click("bu_EV_AntiCollL2");
        Click("bu_EV_SelectL2");
        // The first three lines belong to the level 2 anticollision. Level 2 carries the remaining
        // four UID bytes, without a cascade tag.
        QCOMPARE(Lines().mid(3),
                 (QStringList{" ", "# DesFire Card SelectL2 OK !", "      UID(Last 4 bytes):33445566"}));
        Click("bu_EV_RATS");
        // The first byte, 06, is the ATS length and counts itself: 06 75 77 81 02 80.
        QCOMPARE(Text("lbedt_EV_ATS"), QStringLiteral("067577810280"));
        QCOMPARE(Lines(), (QStringList{" ", "# RATS OK", "# The ATS is: 067577810280"}));
        Click("bu_EV_DESELECT");
        QCOMPARE(Lines(), QStringList{"# Call DESELECT() OK! "});
        Click("bu_EV_DESELECT");  // the card has left the protocol
        QCOMPARE(Lines(), QStringList{"# Call DESELECT() Failed !"});
    }

    void aidEditsFollowEachOther() {
        auto *hex = Find<QLineEdit>("lbedt_EV_AIDSelect");
        hex->clear();
        // Real key events are needed here, since text set by the program does not pass the
        // keyboard filter. What remains, 1E240, is 123456 in decimal.
        QTest::keyClicks(hex, "1e2x4g0");  // the filter drops x and g and turns e upper case
        QCOMPARE(hex->text(), QStringLiteral("1E240"));
        QCOMPARE(Text("lbedt_EV_AIDSelectDec"), QStringLiteral("123456"));
        // Emptying either edit sets the other to zero, in that edit's own form: six digits in hex,
        // one in decimal.
        Find<QLineEdit>("lbedt_EV_AIDSelectDec")->clear();
        QCOMPARE(hex->text(), QStringLiteral("000000"));
        hex->clear();
        QCOMPARE(Text("lbedt_EV_AIDSelectDec"), QStringLiteral("0"));
        SetText("lbedt_EV_AIDCreateDec", "255");
        QCOMPARE(Text("lbedt_EV_AIDCreate"), QStringLiteral("0000FF"));

        SetText("lbedt_EV_AIDSelect", "12G");  // pasted past the filter: nothing is sent
        // Comparing the count before and after shows that the refusal comes from the page and not
        // from the card.
        const int selects = sim_->CountCommands(0xAC);
        Click("bu_EV_SelectApplication");
        QCOMPARE(Lines(), QStringList{"# AID(Hex): '12G' is not a valid hex value"});
        QCOMPARE(sim_->CountCommands(0xAC), selects);
        QCOMPARE(Text("lbedt_EV_AIDSelect"), QStringLiteral("12G"));
        // A number above the largest AID empties the hex edit: the AID shown before is not sent for it.
        SetText("lbedt_EV_AIDSelect", "000001");
        // 16777216 is 0x1000000, one above the largest three-byte AID, FFFFFF.
        SetText("lbedt_EV_AIDSelectDec", "16777216");
        QCOMPARE(Text("lbedt_EV_AIDSelect"), QString());
        Click("bu_EV_SelectApplication");
        QCOMPARE(Lines(), QStringList{"# AID(Hex): '' is not a valid hex value"});
        QCOMPARE(sim_->CountCommands(0xAC), selects);
    }

    void selectApplicationSetsTheKeyControls() {
        Activate();
        // The create edits keep their start values, which give the application 000001 selected
        // below.
        Click("bu_EV_CreateApplication");
        auto *crypto = Find<QWidget>("rg_EV_ChangeKeyCrypto");
        auto *access = Find<QSpinBox>("cs_EV_AccessRights");
        // Chosen so that the check for button 2 below can only pass if selecting the application
        // moved the choice.
        Radio("rg_EV_ChangeKeyCrypto", 0);
        SetText("lbedt_EV_AIDSelect", "000001");
        Click("bu_EV_SelectApplication");
        QCOMPARE(Lines().mid(3), (QStringList{" ", "# DesFire Card SelectApplication OK! ", "      AID:1"}));
        QVERIFY(!crypto->isEnabled());
        QVERIFY(access->isEnabled());
        QVERIFY(Find<QRadioButton>("rg_EV_ChangeKeyCrypto2")->isChecked());
        QCOMPARE(card_->SelectedAid(), 1u);

        // Moved away from 2 once more, since the card level must set it back as well.
        Radio("rg_EV_ChangeKeyCrypto", 1);
        SetText("lbedt_EV_AIDSelect", "000000");
        Click("bu_EV_SelectApplication");
        // The card level mirrors the application case: the key method can be chosen, the access
        // rights cannot.
        QVERIFY(crypto->isEnabled());
        QVERIFY(!access->isEnabled());
        QVERIFY(Find<QRadioButton>("rg_EV_ChangeKeyCrypto2")->isChecked());
    }

    void keySettingsShownAndChanged() {
        EnterApplication();
        Click("bu_EV_GetKeySettings");
        QCOMPARE(Lines(),
                 (QStringList{" ", "# DesFire Card MF_DF_GetKeySettingsEx OK ", "      Master Key Settings:",
                              "      Access Rights For ChangeKey is: 0", "      Master Key Settings Changeable: Yes",
                              "      Master Key Required For Create/Delete: Yes",
                              "      Master Key Required For Directory List : Yes", "      Master Key Changeable : Yes",
                              "      Maximum number of keys:3", "      Newly written key crypto method: AES"}));
        QCOMPARE(Text("lbedt_EV_MaxKeys"), QStringLiteral("3"));

        // Changes two parts of the settings byte: the key number in the upper half and the
        // create/delete bit in the lower half.
        Find<QSpinBox>("cs_EV_AccessRights")->setValue(2);
        Find<QCheckBox>("cs_EV_CreateDelete")->setChecked(false);
        Click("bu_EV_ChangeKeySettings");
        QCOMPARE(Lines().last(), QStringLiteral("# DesFire Card ChangeKeySettings OK"));
        // The application starts with 0x0F. Access rights 2 make the upper half 2, and without the
        // create/delete bit (0x04) the lower half F becomes B.
        QCOMPARE(int(App(1).settings), 0x2B);

        // Set directly on the card, since the page offers no way to choose such a value.
        App(1).crypto = 5;  // a method the page does not know
        Click("bu_EV_GetKeySettings");
        QCOMPARE(Lines().last(), QStringLiteral("      Newly written key crypto method: unknown (5)"));
        // An unknown method must leave no button checked; the AES choice from the first read would
        // otherwise still be showing.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!Find<QRadioButton>(QByteArray("rg_EV_NewKeyCrypto") + QByteArray::number(i))->isChecked());
    }

    void changeKeyPadsShortKeys() {
        EnterApplication();
        Find<QSpinBox>("cs_EV_ChangeKeyNo")->setValue(1);
        // Two bytes only; the page fills the key up with zeros to 24 bytes before sending.
        SetText("lbed_EV_NewKey", "1234");
        SetText("lbedt_EV_ChangeKeyVersion", "1A");
        Click("bu_EV_ChangeKey");
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card MF_DFEV1_ChangeKey OK "}));
        const QByteArray sent = LastPayload(0xA6);
        // The key field starts at byte 4 of the payload. These two checks cover bytes 4 to 15 and
        // 16 to 27, together the full 24.
        QCOMPARE(sent.mid(4, 12).toHex().toUpper(), QByteArray("123400000000000000000000"));
        QVERIFY(sent.mid(16, 12) == QByteArray(12, '\0'));
        // An AES key has 16 bytes, so the card keeps the first 16 of the 24 sent.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(App(1).keys[1].data()), 16).toHex().toUpper(),
                 QByteArray("12340000000000000000000000000000"));
        QCOMPARE(int(App(1).versions[1]), 0x1A);

        Find<QSpinBox>("cs_EV_KeyVersionKeyNo")->setValue(1);
        Click("bu_EV_GetKeyVersion");
        QCOMPARE(Text("lbedt_EV_KeyVersion"), QStringLiteral("1A"));
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card MF_DF_GetKeyVersionEx OK !", "      Key Version:1A"}));
    }

    void cardLevel() {
        Activate();
        AuthenticatePicc();
        Click("bu_EV_FormatPICC");
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card MF_DFEV1_FormatPICC OK "}));
        // An entry that is not on the card: the freshly formatted card has no applications, so the
        // list must end up empty and not merely gain nothing.
        Find<QComboBox>("cb_EV_AIDs")->addItem("stale");
        Click("bu_EV_GetApplicationIDs");
        QCOMPARE(Lines(), (QStringList{" ", "      Active AIDs:", "      "}));
        QCOMPARE(Find<QComboBox>("cb_EV_AIDs")->count(), 0);

        // Five digits are accepted and stand for 0x01E240, which is 123456; the log later shows it
        // filled up to six digits.
        SetText("lbedt_EV_AIDCreate", "1E240");
        Click("bu_EV_CreateApplication");
        QCOMPARE(Lines(),
                 (QStringList{" ", "# DesFire Card MF_DFEV1_CreateApplication OK ", "      The number of Keys is 3"}));
        // Read from the card, so it shows what the page's start values really sent: all four lower
        // setting bits, and method 2, which is AES.
        QCOMPARE(int(App(123456).settings), 0x0F);
        QCOMPARE(int(App(123456).crypto), 2);
        Click("bu_EV_GetApplicationIDs");
        // Skips the three heading lines that the empty list above showed as well.
        QCOMPARE(Lines().mid(3), QStringList{"      Hex: 01E240 Dec: 123456"});
        QCOMPARE(Find<QComboBox>("cb_EV_AIDs")->itemText(0), QStringLiteral("Hex: 01E240 Dec: 123456"));

        Click("bu_EV_GetFreeMem");
        // The card was made with 16384 bytes; the one application takes up 32 of them.
        QCOMPARE(Lines(), (QStringList{" ", "# MF_DFEV1_GetFreeMem OK", "There are 16352 free bytes in the card"}));
        Click("bu_EV_GetVersion");
        // 56 hex digits are the 28 bytes of a DESFire version: 7 for hardware, 7 for software and
        // 14 for UID and production data.
        QCOMPARE(Text("lbedt_EV_Version").size(), 56);
        QCOMPARE(Lines().last(), "# " + Text("lbedt_EV_Version"));
        Click("bu_EV_GetCardUID");
        QCOMPARE(Lines().last(), QStringLiteral("# Random UID: 04112233445566"));

        SetText("lbedt_EV_AIDDelete", "01E240");
        Click("bu_EV_DeleteApplication");
        QCOMPARE(Lines().last(), QStringLiteral("# DesFire Card MF_DFEV1_DeleteApplication OK "));
        // The card level has no entry of its own here, so deleting the only application leaves the
        // map empty.
        QVERIFY(card_->Apps().empty());
        // The edit still holds the same AID, which the card no longer knows, so the card's refusal
        // gets logged.
        Click("bu_EV_DeleteApplication");
        QCOMPARE(Lines().last(), QStringLiteral("# ***DesFire card MF_DFEV1_DeleteApplication Failed"));
    }

    void setConfigurationOptions() {
        Activate();
        AuthenticatePicc();
        // Base for showing that the key of wrong length below never leaves the page.
        const int sent = sim_->CountCommands(0xB0);
        Radio("rg_EV_ConfigOption", 1);
        // The option decides which inputs can be used: the default key takes the key edit and
        // shuts the format box.
        QVERIFY(Find<QLineEdit>("lbed_EV_DefaultKey")->isEnabled());
        QVERIFY(!Find<QCheckBox>("ch_EV_FormatEnable")->isEnabled());
        // 30 digits are 15 bytes, neither of the two accepted lengths of 16 and 24.
        SetText("lbed_EV_DefaultKey", QString(30, 'A'));
        Click("bu_EV_SetConfiguration");
        QCOMPARE(Lines(), (QStringList{" ", "# ***MF_DFEV1_SetConfiguration Failed",
                                       "# ***The length of default key is incorrect"}));
        QCOMPARE(sim_->CountCommands(0xB0), sent);

        // 32 digits: 17 bytes (the card wants a 24-byte key and refuses them); 48 digits: 25 bytes.
        SetText("lbed_EV_DefaultKey", QString(32, 'A'));
        // An empty version counts as 00, and the page writes that back into its edit.
        SetText("lbedt_EV_DefaultKeyVersion", "");
        Click("bu_EV_SetConfiguration");
        QCOMPARE(Text("lbedt_EV_DefaultKeyVersion"), QStringLiteral("00"));
        // Past the first two payload bytes come a length, the key and its version. The length
        // covers both: 16 + 1 = 17, and 24 + 1 = 25 for the long key.
        QCOMPARE(LastPayload(0xB0).mid(2), QByteArray(1, 17) + QByteArray(16, '\xAA') + QByteArray(1, '\0'));
        SetText("lbed_EV_DefaultKey", QString(48, 'B'));
        SetText("lbedt_EV_DefaultKeyVersion", "7");
        Click("bu_EV_SetConfiguration");
        QCOMPARE(LastPayload(0xB0).mid(2), QByteArray(1, 25) + QByteArray(24, '\xBB') + QByteArray(1, 7));
        // The first pair of lines is from the 17 bytes the card refused, the second from the 25 it
        // took. Both were sent, unlike the 15-byte key.
        QCOMPARE(Lines(),
                 (QStringList{" ", "# ***MF_DFEV1_SetConfiguration Failed", " ", "# MF_DFEV1_SetConfiguration OK"}));

        Radio("rg_EV_ConfigOption", 2);
        // Seven digits do not make whole bytes.
        SetText("lbedt_EV_UserATS", "0675778");
        Click("bu_EV_SetConfiguration");
        QCOMPARE(Lines(),
                 (QStringList{" ", "# ***MF_DFEV1_SetConfiguration Failed", "# ***The length of ATS is incorrect"}));
        Radio("rg_EV_ConfigOption", 0);
        Find<QCheckBox>("ch_EV_RandomID")->setChecked(true);
        Click("bu_EV_SetConfiguration");
        QCOMPARE(LastPayload(0xB0).right(1), QByteArray(1, '\x02'));
    }

    void fileSettingsOfAValueFile() {
        EnterApplication();
        // Left empty on purpose: the page takes an empty number as 0 and shows that 0 in the edit
        // afterwards.
        SetText("lbedt_EV_CreateFileID", "");
        SetText("lbedt_EV_ReadKey", "");
        // A negative lower limit checks that the sign survives the way to the card and back.
        SetText("lbedt_EV_LowerLimit", "-100");
        SetText("lbedt_EV_UpperLimit", "100");
        SetText("lbedt_EV_InitValue", "10");
        Find<QCheckBox>("ch_EV_CreateLimitedCredit")->setChecked(true);
        Click("bu_EV_CreateValueFile");
        QCOMPARE(Lines(), (QStringList{" ", "# MF_DFEV1_CreateValueFile OK "}));
        QCOMPARE(Text("lbedt_EV_CreateFileID"), QStringLiteral("0"));
        QCOMPARE(Text("lbedt_EV_ReadKey"), QStringLiteral("0"));

        // A marker: a value file has no size, so reading its settings must leave the size edit
        // alone.
        SetText("lbedt_EV_FileSizeInfo", "keep");
        Click("bu_EV_GetFileSettings");
        QCOMPARE(Lines(),
                 (QStringList{" ", "# MF_DFEV1_GetFileSettings OK ", "      File Type: Value File",
                              "      Communication Settings: Encryption",
                              "      File Access Rights: ", "          Read Key: 0", "          Write Key: 0",
                              "          Read & Write Key: 0", "          Change Key Key: 0", "      Low: -100",
                              "      Upper: 100", "      Limited Value: 0", "      Limited Credit: Yes"}));
        // The limits must reach the edits as well as the log, the lower one with its sign.
        QCOMPARE(Text("lbedt_EV_Low"), QStringLiteral("-100"));
        QCOMPARE(Text("lbedt_EV_Upper"), QStringLiteral("100"));
        QCOMPARE(Text("lbedt_EV_FileSizeInfo"), QStringLiteral("keep"));
        QVERIFY(Find<QRadioButton>("rg_EV_SettingsFileType2")->isChecked());

        // Changed behind the page's back, so the next read has to show a value that the page did
        // not create.
        App(1).files.at(0).comm = 2;  // shows as plain data
        Click("bu_EV_GetFileSettings");
        QCOMPARE(Lines().at(3), QStringLiteral("      Communication Settings: Plain Data"));
        QVERIFY(Find<QRadioButton>("rg_EV_SettingsComm0")->isChecked());

        // Together with the emptied change key, this tests one large and one empty key number in
        // the same command.
        SetText("lbedt_EV_SetReadKey", "14");
        SetText("lbedt_EV_SetChangeKey", "");
        Radio("rg_EV_SettingsComm", 1);
        Click("bu_EV_ChangeFileSettings");
        QCOMPARE(Lines().last(), QStringLiteral("# MF_DFEV1_ChangeFileSettings OK "));
        // Four bits for each key, the read key on top: 14 is 0xE, and the write, read/write and
        // change keys are 0, which gives 0xE000.
        QCOMPARE(int(App(1).files.at(0).access), 0xE000);
        QCOMPARE(int(App(1).files.at(0).comm), 1);

        // A key number has only four bits, so 15 is the largest that fits.
        SetText("lbedt_EV_SetWriteKey", "16");  // out of range: nothing is sent
        Click("bu_EV_ChangeFileSettings");
        QCOMPARE(Lines(), QStringList{"# Write Key: 16 is not in the range 0 to 15"});
    }

    void writeDataNeedsWholeBytes() {
        EnterApplication();
        Click("bu_EV_CreateDataFile");
        const int writes = sim_->CountCommands(0xB9);
        // Drops the lines of the file creation, so the empty list expected below speaks for the
        // write alone.
        Lines();
        // Three digits are one and a half bytes. This write does nothing and logs nothing, while
        // the high-level write in wholeSession fills the same text up to ABC0.
        SetText("lbedt_EV_Data", "ABC");
        Click("bu_EV_WriteData");
        QCOMPARE(Lines(), QStringList{});
        QCOMPARE(sim_->CountCommands(0xB9), writes);
        QCOMPARE(Text("lbedt_EV_Data"), QStringLiteral("ABC"));
    }

    void wholeSession() {
        EnterApplication();
        Lines();
        // Files 0 standard (8192 bytes), 1 backup, 2 value, 3 linear and 4 cyclic record, free access.
        for (const char *key : {"lbedt_EV_ReadKey", "lbedt_EV_WriteKey", "lbedt_EV_RWKey", "lbedt_EV_ChangeKey"})
            SetText(key, "14");
        // Plain communication, matching the same choice made below for reading and writing each
        // kind of file.
        Radio("rg_EV_CreateComm", 0);
        SetText("lbedt_EV_FileSize", "8192");
        Click("bu_EV_CreateDataFile");
        SetText("lbedt_EV_CreateFileID", "1");
        SetText("lbedt_EV_FileSize", "32");
        Radio("rg_EV_DataFileType", 1);
        Click("bu_EV_CreateDataFile");
        SetText("lbedt_EV_CreateFileID", "2");
        SetText("lbedt_EV_LowerLimit", "0");
        SetText("lbedt_EV_UpperLimit", "1000");
        SetText("lbedt_EV_InitValue", "100");
        Click("bu_EV_CreateValueFile");
        SetText("lbedt_EV_CreateFileID", "3");
        Click("bu_EV_CreateRecordFile");
        SetText("lbedt_EV_CreateFileID", "4");
        Radio("rg_EV_RecordFileType", 1);
        Click("bu_EV_CreateRecordFile");
        QCOMPARE(Lines(),
                 (QStringList{" ", "# MF_DFEV1_CreateDataFile <standard> OK ", " ",
                              "# MF_DFEV1_CreateDataFile <standard> OK ", " ", "# MF_DFEV1_CreateValueFile OK ", " ",
                              "# MF_DFEV1_CreateRecordFile OK ", " ", "# MF_DFEV1_CreateRecordFile OK "}));
        // The log line is the same for linear and cyclic files, so the type is checked on the
        // card.
        QCOMPARE(int(App(1).files.at(4).type), int(DesfireCard::Cyclic));
        Click("bu_EV_GetFileIDs");
        QCOMPARE(Lines(), (QStringList{" ", "# MF_DFEV1_GetFileIDs OK ", "      Active FileIDs:", "      0", "      1",
                                       "      2", "      3", "      4"}));

        // Data: write 4 bytes at 8188, read the whole file.
        Radio("rg_EV_DataComm", 0);
        // The last four bytes of the file: 8188 + 4 = 8192, so the write ends exactly at the
        // file's end.
        SetText("lbedt_EV_DataOffset", "8188");
        SetText("lbedt_EV_Data", "CAFEBABE");
        Click("bu_EV_WriteData");
        QCOMPARE(Text("lbedt_EV_DataLength"), QStringLiteral("4"));
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card MF_DFEV1_WriteData OK "}));
        // Fills everything before the four written bytes directly on the card, which is much
        // quicker than writing 8188 bytes through the page.
        std::fill_n(App(1).files.at(0).data.begin(), 8188, uint8_t{0x5A});
        SetText("lbedt_EV_DataOffset", "0");
        Click("bu_EV_ReadData");  // the length 4 the write left is not sent: the whole file comes back
        const QString hex = QString("5A").repeated(8188) + "CAFEBABE";
        QCOMPARE(Text("lbedt_EV_Data"), hex);
        QCOMPARE(Text("lbedt_EV_DataLength"), QStringLiteral("8192"));
        QCOMPARE(Lines(), (QStringList{" ", "# DesFire Card MF_DFEV1_ReadData OK ", "      Data Length: 8192",
                                       "      Data : " + hex}));

        // Values: a credit that is committed, a debit that is aborted.
        SetText("lbedt_EV_ValueFileNo", "2");
        Radio("rg_EV_ValueComm", 0);
        // 100 + 25 = 125 once committed. The debit of 50 is aborted, so 125 must remain instead of
        // 75.
        SetText("lbedt_EV_Increment", "25");
        Click("bu_EV_Credit");
        Click("bu_EV_CommitTransaction");
        SetText("lbedt_EV_Decrement", "50");
        Click("bu_EV_Debit");
        Click("bu_EV_AbortTransaction");
        Click("bu_EV_GetValue");
        QCOMPARE(Text("lbedt_EV_Value"), QStringLiteral("125"));
        QCOMPARE(Lines(), (QStringList{" ", "# MF_DFEV1_Credit OK ", " ", "# MF_DFEV1_CommitTransaction OK ", " ",
                                       "# MF_DFEV1_Debit OK ", " ", "# MF_DFEV1_AbortTransaction OK ", " ",
                                       "# MF_DFEV1_GetValue OK !", "      The value is:125"}));
        // Also checked on the card, since the edit shows only what was reported.
        QCOMPARE(App(1).files.at(2).value, 125);

        // Records: two written and committed, read back.
        SetText("lbedt_EV_RecordFileNo", "3");
        Radio("rg_EV_RecordComm", 0);
        for (const char *record : {"00112233445566778899AABBCCDDEEFF", "FFEEDDCCBBAA99887766554433221100"}) {
            SetText("lbedt_EV_RecordData", record);
            Click("bu_EV_WriteRecord");
            QCOMPARE(Text("lbedt_EV_RecordLength"), QStringLiteral("16"));
            // A written record counts only after its commit. Committing inside the loop makes two
            // records, as the card's record count confirms below.
            Click("bu_EV_CommitTransaction");
        }
        QCOMPARE(Lines().mid(0, 2), (QStringList{" ", "# MF_DFEV1_WriteRecord OK!"}));
        QCOMPARE(App(1).files.at(3).records.size(), size_t{2});
        Click("bu_EV_ReadRecord");
        // Both records come back in one block, the older one first: 2 x 16 = 32 bytes.
        QCOMPARE(Text("lbedt_EV_RecordData"),
                 QStringLiteral("00112233445566778899AABBCCDDEEFFFFEEDDCCBBAA99887766554433221100"));
        QCOMPARE(Text("lbedt_EV_RecordLength"), QStringLiteral("32"));
        QCOMPARE(Lines().mid(0, 3), (QStringList{" ", "# MF_DFEV1_ReadRecord OK ", "      Data Length: 32"}));
        Click("bu_EV_ClearRecordFile");
        // Clearing is part of a transaction too; the records go only with the commit.
        Click("bu_EV_CommitTransaction");
        QVERIFY(App(1).files.at(3).records.empty());

        // High level: the reader's stored settings, then write and read through them.
        Lines();
        SetText("lbedt_EV_FSAID", "1");
        // Record file types need a record size, so 16 appears; going back to type 0 sets it to 0
        // again.
        Find<QComboBox>("cb_EV_FSFileType")->setCurrentIndex(3);
        QCOMPARE(Text("lbedt_EV_FSRecordSize"), QStringLiteral("16"));
        Find<QComboBox>("cb_EV_FSFileType")->setCurrentIndex(0);
        QCOMPARE(Text("lbedt_EV_FSRecordSize"), QStringLiteral("0"));
        Find<QComboBox>("cb_EV_FSComm")->setCurrentIndex(0);
        Click("bu_EV_FSSave");
        // One digit short of 24 bytes. The page reports it and saves nothing, and 48 digits then
        // pass.
        SetText("lbed_EV_KSKey", QString(47, '0'));
        Click("bu_EV_KSSave");
        SetText("lbed_EV_KSKey", QString(48, '0'));
        Click("bu_EV_KSSave");
        QCOMPARE(Lines(), (QStringList{"# Call MF_DFEV1_FileSetting() OK! ", "# Error: length of Key must be 24 bytes!",
                                       "# Called MF_DFEV1_KeySetting() OK! "}));

        Find<QComboBox>("cb_EV_HLComm")->setCurrentIndex(0);
        SetText("lbedt_EV_HLData", "ABC");
        Click("bu_EV_HLWrite");
        // The missing half byte is filled with a zero at the end and shown in the edit, so AB C0
        // is what gets written.
        QCOMPARE(Text("lbedt_EV_HLData"), QStringLiteral("ABC0"));
        QCOMPARE(Lines(), QStringList{"# Called MF_DFEV1HL_Write() OK! "});
        QCOMPARE(int(App(1).files.at(0).data[0]), 0xAB);
        QCOMPARE(int(App(1).files.at(0).data[1]), 0xC0);
        SetText("lbedt_EV_HLLength", "4");
        Click("bu_EV_HLRead");
        // Two bytes from the write just made, then two of the 5A bytes filled in earlier.
        QCOMPARE(Lines(), (QStringList{"# Called MF_DFEV1HL_Read() OK! ", "# 4 bytes have read:", "# ABC05A5A"}));

        Radio("rg_EV_HLFileType", 2);
        // A value file offers debit and get value in place of read, and has no record size.
        QVERIFY(!Find<QPushButton>("bu_EV_HLRead")->isEnabled());
        QVERIFY(!Find<QLineEdit>("lbedt_EV_HLRecordSize")->isEnabled());
        Find<QComboBox>("cb_EV_HLFileNo")->setCurrentIndex(2);
        SetText("lbedt_EV_HLValue", "5");
        // 125 - 5 = 120, read back without a click on the commit button between the two.
        Click("bu_EV_HLDebit");
        Click("bu_EV_HLGetValue");
        QCOMPARE(Text("lbedt_EV_HLValue"), QStringLiteral("120"));
        QCOMPARE(Lines(), (QStringList{"# Called MF_DFEV1HL_Debit() OK! ", "# Called MF_DFEV1HL_GetValue() OK! "}));
        Radio("rg_EV_HLFileType", 3);
        QCOMPARE(Text("lbedt_EV_HLRecordSize"), QStringLiteral("4"));
        QVERIFY(Find<QPushButton>("bu_EV_HLClearRecords")->isEnabled());
        QVERIFY(!Find<QPushButton>("bu_EV_HLCredit")->isEnabled());

        // For the documentation: QX_SCREENSHOT=FILE saves the window after the session.
        if (const QString shot = qEnvironmentVariable("QX_SCREENSHOT"); !shot.isEmpty()) {
            (*w_)->Bench().RequestPage("TabDesEv1");
            // The sub-page is switched first, and the wait below gives the window time to paint
            // before it is saved.
            Find<QTabWidget>("pc_EV_SubPages")->setCurrentIndex(4);
            QTest::qWait(300);
            QVERIFY((*w_)->grab().save(shot));
        }
    }

    void longReadKeepsTheWindowResponsive() {
        EnterApplication();
        Radio("rg_EV_CreateComm", 0);
        Click("bu_EV_CreateDataFile");
        Radio("rg_EV_DataComm", 0);
        Lines();
        // Holds back one reply for 400 ms, long enough to look at the page in its busy state.
        sim_->Link().Faults().Once({qxsim::FaultKind::Delay, 400});
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        // A 20 ms timer could fire about 20 times during the delay; asking for 5 leaves room for a
        // slow machine, while a blocked event loop would give next to none.
        ticker.start(20);
        // Clicked directly, since the helper would return only after the read had ended.
        Find<QPushButton>("bu_EV_ReadData")->click();
        QVERIFY(Page()->Busy());
        QVERIFY(!Find<QTabWidget>("pc_EV_SubPages")->isEnabled());
        QVERIFY(!Find<QPushButton>("bu_EV_DESELECT")->isEnabled());  // nothing comes between the parts
        // The whole window knows the busy page as well; the lock has to be gone again after the
        // read.
        QCOMPARE((*w_)->Bench().LockedPage(), Page());
        QVERIFY(!Find<QWidget>("pb_EV_Progress")->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!Page()->Busy(), 5000);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));  // the event loop ran during the read
        QVERIFY(Find<QTabWidget>("pc_EV_SubPages")->isEnabled());
        QVERIFY(Find<QWidget>("pb_EV_Progress")->isHidden());
        QCOMPARE((*w_)->Bench().LockedPage(), nullptr);
        // The file was created with the page's start size of 128 bytes, and all of them arrive
        // despite the late reply.
        QCOMPARE(Lines().mid(0, 3),
                 (QStringList{" ", "# DesFire Card MF_DFEV1_ReadData OK ", "      Data Length: 128"}));
    }

    // 100 ms per reply: an 8192-byte read would take 14 s. Stop ends it after the part in flight.
    void stopEndsALongRead() {
        EnterApplication();
        Radio("rg_EV_CreateComm", 0);
        // 8192 bytes in parts of 59 take 139 replies, far more than the few seen before the stop.
        SetText("lbedt_EV_FileSize", "8192");
        Click("bu_EV_CreateDataFile");
        Radio("rg_EV_DataComm", 0);
        auto *stop = Find<QPushButton>("bu_EV_StopRead");
        QCOMPARE(stop->accessibleName(), QStringLiteral("Stop the card read"));
        QVERIFY(!stop->isEnabled());
        Lines();
        // 0xCF asks for the next part of a reply. Earlier commands may have used it too, so only
        // the increase counts.
        const int continuations = sim_->CountCommands(0xCF);
        sim_->Link().Faults().Always({qxsim::FaultKind::Delay, 100});
        Find<QPushButton>("bu_EV_ReadData")->click();
        QVERIFY(Page()->Busy());
        QVERIFY(stop->isEnabled());
        // Waits for three further parts, so the stop surely falls into the middle of a running
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(sim_->CountCommands(0xCF) - continuations >= 3, 5000);
        QElapsedTimer clock;
        clock.start();
        stop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!Page()->Busy(), 2000);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        // Without this, the full read at the end would take the 14 s as well.
        sim_->Link().Faults().Clear();

        // The first reply answers the read command itself, hence the 1. With four continuations
        // there are 5 parts and 5 x 59 = 295 bytes to be reported.
        const int parts = 1 + sim_->CountCommands(0xCF) - continuations;  // 59 bytes each
        QVERIFY(parts < 20);
        QCOMPARE(Lines(),
                 (QStringList{" ", "# MF_DFEV1_ReadData stopped: " + QString::number(parts * 59) + " bytes received"}));
        QVERIFY(!stop->isEnabled());
        QVERIFY(Find<QTabWidget>("pc_EV_SubPages")->isEnabled());
        QCOMPARE((*w_)->Bench().LockedPage(), nullptr);
        Click("bu_EV_ReadData");  // the reader and the page go on as before
        QCOMPARE(Lines().mid(0, 3),
                 (QStringList{" ", "# DesFire Card MF_DFEV1_ReadData OK ", "      Data Length: 8192"}));
    }

    void autoReadSendsTheOutputSettingsAndReports() {
        EnterApplication();
        for (const char *key : {"lbedt_EV_ReadKey", "lbedt_EV_WriteKey", "lbedt_EV_RWKey", "lbedt_EV_ChangeKey"})
            SetText(key, "14");
        Radio("rg_EV_CreateComm", 0);
        Click("bu_EV_CreateDataFile");
        // The rest of the new file is zero, so the four bytes read later are 42 00 00 00.
        App(1).files.at(0).data[0] = 0x42;
        Find<QComboBox>("cb_EV_FSComm")->setCurrentIndex(0);
        SetText("lbedt_EV_FSLength", "4");
        // The file and key settings saved here live in the reader, which needs them to read the
        // card on its own.
        Click("bu_EV_FSSave");
        Click("bu_EV_KSSave");
        sim_->Reader().With([](qxsim::ReaderState &s) { s.wiegand_status = 0x10; });

        // The output settings as the MIFARE Plus page's "Auto-Read(Wiegand)" group holds them.
        auto *group = Find<QWidget>("gbMPAutoReadWiegand");
        // The list is found by its content, the entry "wiegand50", and not by an object name.
        for (auto *list : group->findChildren<QComboBox *>()) {
            if (list->findText("wiegand50") >= 0)
                list->setCurrentText("wiegand50");
        }
        Find<QCheckBox>("cbMPCSNReverse")->setChecked(true);
        Find<QCheckBox>("ch_EV_SetWiegand")->setChecked(true);
        QString question;
        // Must be in place before the click: the page asks its question while handling the click,
        // and the answer has to come from here for the click to end.
        OnNextDialog<QMessageBox>([&question](QMessageBox *box) {
            question = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Yes)->click();
        });
        Click("bu_EV_AutoRead");
        QCOMPARE(question, QStringLiteral("Send Wiegand mcommand to reader|You have selected \"Set Wiegand\" (Wiegand "
                                          "mcommand)to have reader work in auto-read mode, are you sure?"));
        // wiegand50, block 0, request idle, reader enable with beep and LED, 4-bit burst, CSN reverse,
        // UART out and key beep.
        const auto record = sim_->Reader().With([](qxsim::ReaderState &s) { return s.wiegand_record; });
        QCOMPARE((QList<int>{record[0], record[1], record[2], record[3], record[6], record[7]}),
                 (QList<int>{0x07, 0x00, 0x26, 0x12, 0x01, 0x07}));
        QVERIFY(!Find<QPushButton>("bu_EV_AutoRead")->isEnabled());
        QVERIFY(Find<QPushButton>("bu_EV_STOP")->isEnabled());

        // Moves mark_ to the end of the log, so that the report's lines can be counted from there.
        Lines();
        QVERIFY(sim_->Reader().ReportCard("desfire"));
        // Waits for raw log lines and does not use Lines, because the third line of a report is
        // empty and Lines would drop it.
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().LineCount() >= mark_ + 3, 5000);
        const QStringList report = (*w_)->Log().Lines().mid(mark_, 3);  // the reader's frame around the data
        // Two digits make a byte, so the number announced must be half the length of the data
        // line.
        QCOMPARE(report[0], QString("%1 Bytes have read:").arg(report[1].size() / 2));
        QVERIFY2(report[1].contains("42000000"), qPrintable(report[1]));
        QCOMPARE(report[2], QString());
        Click("bu_EV_STOP");
        QVERIFY(Find<QPushButton>("bu_EV_AutoRead")->isEnabled());
        QVERIFY(!Find<QPushButton>("bu_EV_STOP")->isEnabled());
        // The reader runs on for the following tests, so the status set by this test is put back.
        sim_->Reader().With([](qxsim::ReaderState &s) { s.wiegand_status = 0; });
    }

    void withoutTheMifarePlusPageTheGroupsStartValuesAreSent() {
        // A filler unlike any expected byte: each value compared below must really have been
        // written by Send.
        sim_->Reader().With([](qxsim::ReaderState &s) { s.wiegand_record.fill(0xEE); });
        qxtool::Workbench bare(qxtool::ReaderApi::Library());  // no pages registered
        QCOMPARE(qxtool::desfire::PlusAutoReadOutput(bare).Send(bare), 0);
        const auto record = sim_->Reader().With([](qxsim::ReaderState &s) { return s.wiegand_record; });
        // Unlike the record in the test above, byte 0 is 00 and not 07, and byte 7 is 06 and not
        // 07, since neither wiegand50 nor CSN reverse was chosen.
        QCOMPARE((QList<int>{record[0], record[1], record[2], record[3], record[6], record[7], record[8], record[9]}),
                 (QList<int>{0x00, 0x00, 0x26, 0x12, 0x01, 0x06, 0x00, 0x00}));
    }

    void failuresGiveTheirStatus() {
        // Done while replies still arrive, so the failures below come from the missing replies and
        // not from a card that was never activated.
        Activate();
        sim_->Link().Faults().Always({qxsim::FaultKind::NoReply});
        // Pairs each button with its exact failure line; the texts differ in their stars, their
        // wording and even a space at the end.
        const struct {
            const char *button, *status;
        } cases[] = {{"bu_EV_GetFreeMem", "# ***MF_DFEV1_GetFreeMem Failed"},
                     {"bu_EV_GetFileIDs", "# ***MF_DFEV1_GetFileIDs Failed "},
                     {"bu_EV_ReadData", "# ***DesFire card MF_DFEV1_ReadData Failed"},
                     {"bu_EV_HLRead", "# Error: Called MF_DFEV1HL_Read() Failed !"}};
        for (const auto &c : cases) {
            Click(c.button);
            QCOMPARE(Lines().last(), QString::fromLatin1(c.status));
        }
        // The fault would otherwise stay on the link, which the next test shares.
        sim_->Link().Faults().Clear();
        SetText("lbedt_EV_FreeMem", "");
    }
};

// Creates the application object and runs the private slots in the order they are declared, with
// init and cleanup around each test.
QTEST_MAIN(DesfireEv1SimTest)
#include "desfire_ev1_sim_qtest.moc"
