// The NFC page against the virtual reader through the real library: the raw
// PN532 box and its automatic repetition, peer-to-peer exchanges between two
// virtual readers on one line (addresses 1 and 2), the exchange loop, card
// listing and selection through the PN532, "Operate card" and the hidden
// initialisation.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "cards/registry.h"
#include "nfc_page.h"
#include "support/page_test.h"

using namespace qxtest;

// Runs the NFC page as either end of a peer link and as a card reader, and checks its log, its
// widgets and the number of commands that reached the virtual reader. Each test gets a fresh
// window, but the two readers live for the whole run, so command counts are always compared with a
// value taken earlier in the same test. A peer exchange takes two turns with one window: the
// receiver's reader is set listening first, then the window switches to the sender's address, and
// a later turn as receiver collects what arrived.
class NfcSimTest : public QObject, public PageTest {
    Q_OBJECT
    qxsim::Reader peer_;

    QLineEdit *Edit(const char *name) { return Find<QLineEdit>(name); }
    QStringList LastLines(int n) { return Lines().mid(Lines().size() - n); }
    qxtool::NfcPage *Page() { return Find<qxtool::NfcPage>("tabNFC"); }
    // Talks to the reader at that address in that peer mode (0 sender, 1 receiver).
    void UseReader(int address, int mode) {
        (*w_)->Bench().state.deviceAddress = address;
        // The mode is the position of the radio button among the group's children, so reordering
        // the buttons would change what a mode number selects.
        Find<QGroupBox>("rgNFCReaderMode")->findChildren<QRadioButton *>().at(mode)->setChecked(true);
    }
    // One "Data Exchange", waited for.
    void ExchangeOnce() {
        const int lines = (*w_)->Log().LineCount();
        Click("btnNFCDEFDataExchange");
        // The button stays disabled during an exchange, and at least two new log lines are
        // required as well, so an exchange that never started does not count as finished. On a
        // timeout the macro returns only from this helper; the calling test carries on with its
        // next statement.
        QTRY_VERIFY(Find<QPushButton>("btnNFCDEFDataExchange")->isEnabled() && (*w_)->Log().LineCount() > lines + 1);
    }

private slots:
    void initTestCase() {
        // Both readers share one line, so each needs its own address before any exchange: the peer
        // gets 2 and the main one 1.
        peer_.With([](qxsim::ReaderState &s) { s.address = 2; });
        StartReader(&peer_);
        sim_->Reader().With([](qxsim::ReaderState &s) { s.address = 1; });
        // This is the second card in the field; the listing test expects it after A1B2C3D4, which
        // is already there.
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}), "card2");
    }
    void init() {
        // A new window per test discards edits, ticks and the page lock. The reader selection is
        // set explicitly, since tests switch to address 2 in between.
        OpenWindow();
        UseReader(1, 0);
    }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void rawPn532Command() {
        Click("btnGenNFC");  // "02": GetFirmwareVersion
        // Four bytes of firmware answer: IC 0x32, version 1, revision 6, support 0x07. The length
        // label counts bytes, not the eight digits.
        QCOMPARE(Edit("lbedtGenNFC_Receive")->text(), QString("32010607"));
        QCOMPARE(Find<QLabel>("lbSLE_NFC_RLen")->text(), QString("4 Bytes"));
        QCOMPARE(LastLines(3), (QStringList{"", "", "SLE_Generic_PN532 OK!"}));

        const int before = sim_->CountCommands(0xF0);
        Edit("lbedtGenNFC_Send")->setText("0G");  // pasted past the key filter
        Click("btnGenNFC");
        QCOMPARE(Lines().last(), Numbered("PN532: the data to send must be hex pairs, nothing sent"));
        QCOMPARE(sim_->CountCommands(0xF0), before);
        // Refused input stays in the edit, so the user can correct it.
        QCOMPARE(Edit("lbedtGenNFC_Send")->text(), QString("0G"));

        Edit("lbedtGenSAM_Send")->setText("00A40000");  // an APDU before the answer to reset
        Click("btnGenSAM");
        QCOMPARE(Lines().last(), QString("***SLE_Generic_PN532 Fails!--error code: 0x09"));
    }

    void keyFilterOfTheHexEdits() {
        QLineEdit *id = Edit("lbedtNFCID");
        id->clear();
        // Without focus here, the last check would pass even if Return did nothing.
        id->setFocus();
        QTest::keyClicks(id, "a1g-Zf");
        QCOMPARE(id->text(), QString("A1F"));
        QTest::keyClick(id, Qt::Key_Return);
        QVERIFY(!id->hasFocus());
    }

    void automaticRepetitionUntilDataArrives() {
        auto *automatic = Find<QCheckBox>("cbNFCAutoSendPN532");
        auto *button = Find<QPushButton>("btnGenNFC");
        // Repetition ends when an answer carries data. This command is answered without any, so
        // the page keeps sending until the text is changed.
        Edit("lbedtGenNFC_Send")->setText("1216");  // SetParameters: a response without data
        automatic->setChecked(true);
        const int before = sim_->CountCommands(0xF0);
        button->click();
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(sim_->CountCommands(0xF0) >= before + 5);
        QVERIFY(automatic->isChecked());
        // The edit is read again for each repetition, so the running loop picks up the new
        // command. Its answer has data, which unticks the box and enables the button.
        Edit("lbedtGenNFC_Send")->setText("02");
        QTRY_VERIFY(!automatic->isChecked());
        QVERIFY(button->isEnabled());
        QCOMPARE(Edit("lbedtGenNFC_Receive")->text(), QString("32010607"));

        // Unticking stops it.
        Edit("lbedtGenNFC_Send")->setText("1216");
        automatic->setChecked(true);
        button->click();
        QTRY_VERIFY(sim_->CountCommands(0xF0) >= before + 10);
        automatic->setChecked(false);
        QVERIFY(button->isEnabled());
        const int stopped = sim_->CountCommands(0xF0);
        // The wait runs the event loop, so a repetition timer still alive after the untick would
        // show up as a higher count.
        QTest::qWait(100);
        QCOMPARE(sim_->CountCommands(0xF0), stopped);
    }

    void peerToPeerBetweenTwoReaders() {
        UseReader(2, 1);  // the receiver listens and offers its data
        // The ID typed here is the one the other side will report as its peer, so each end gets a
        // different value.
        Edit("lbedtNFCID")->setText("AABBCCDDEEFF00112233");
        Edit("lbedtPN532DataToSend")->setText("CAFE");
        ExchangeOnce();
        // No sender has spoken yet, so this first turn fails with 0x11, but it leaves the reader
        // listening with CAFE ready. The sender's turn below depends on it.
        QCOMPARE(Lines().last(), QString("***PN_ExchangeData Fails!--error code: 0x11"));

        UseReader(1, 0);
        Edit("lbedtNFCID")->setText("112233445566778899AA");
        Edit("lbedtPN532DataToSend")->setText("0102");
        ExchangeOnce();
        QCOMPARE(LastLines(3), (QStringList{"PN_ExchangeData OK:", "      From Peer Receiver: AABBCCDDEEFF00112233",
                                            "      Data: CAFE"}));
        QCOMPARE(Edit("lbedtPN532DataReceived")->text(), QString("CAFE"));

        // The second turn as receiver fetches the 0102 that the sender delivered in the meantime.
        UseReader(2, 1);
        ExchangeOnce();
        QCOMPARE(LastLines(2), (QStringList{"      From Peer Sender: 112233445566778899AA", "      Data: 0102"}));
    }

    void exchangeLoopRunsRepeatTimesAndPadsOddData() {
        UseReader(2, 1);
        ExchangeOnce();  // the receiver listens again
        UseReader(1, 0);
        Edit("lbedtPN532DataToSend")->setText("ABC");
        Find<QSpinBox>("ceNFCRepeatTimes")->setValue(3);
        const int before = sim_->CountCommands(0xF2);
        Click("btnNFCExchangeStart");
        QVERIFY(!Find<QPushButton>("btnNFCExchangeStart")->isEnabled());
        QVERIFY(Find<QPushButton>("btnNFCExchangeStop")->isEnabled());
        QVERIFY(!Find<QGroupBox>("rgNFCReaderMode")->isEnabled());
        QCOMPARE((*w_)->Bench().LockedPage(), Page());
        // The odd last digit gets a zero in front of it: ABC is split into AB and C, and C becomes
        // 0C. The edit shows the padded text as soon as the loop starts.
        QCOMPARE(Edit("lbedtPN532DataToSend")->text(), QString("AB0C"));
        Find<QTabWidget>("pcNFCMode")->setCurrentIndex(1);  // the loop keeps "Peer To Peer"
        QCOMPARE(Find<QTabWidget>("pcNFCMode")->currentIndex(), 0);
        QTRY_VERIFY(Find<QPushButton>("btnNFCExchangeStart")->isEnabled());
        QCOMPARE(sim_->CountCommands(0xF2), before + 3);
        // The spin box counts down with the loop, so three exchanges leave it at 0.
        QCOMPARE(Find<QSpinBox>("ceNFCRepeatTimes")->value(), 0);
        QVERIFY(!Find<QPushButton>("btnNFCExchangeStop")->isEnabled());
        // The running flag may drop later than the Start button comes back, so the page lock is
        // checked only after waiting for the flag.
        QTRY_VERIFY(!Page()->LoopRunning());
        QCOMPARE((*w_)->Bench().LockedPage(), nullptr);

        UseReader(2, 1);  // three messages of AB0C wait at the receiver
        // The receiver keeps the messages apart, and each turn takes one of them out.
        for (int i = 0; i < 3; ++i) {
            ExchangeOnce();
            QCOMPARE(LastLines(2), (QStringList{"      From Peer Sender: 112233445566778899AA", "      Data: AB0C"}));
        }

        // The spin box still holds the 0 that the first loop counted down to, so it is not set
        // again.
        UseReader(1, 0);  // "Repeat Times" 0: back to idle without an exchange
        const int none = sim_->CountCommands(0xF2);
        Click("btnNFCExchangeStart");
        QVERIFY(Find<QPushButton>("btnNFCExchangeStart")->isEnabled());
        QTest::qWait(50);
        QCOMPARE(sim_->CountCommands(0xF2), none);
    }

    void exchangeLoopChecksTheIdAndStopsWithinOneExchange() {
        // Eighteen digits are only nine bytes. The loop reports this in a message box and sends
        // nothing, unlike the single exchange, which writes a log line.
        Edit("lbedtNFCID")->setText("112233445566778899");
        Find<QSpinBox>("ceNFCRepeatTimes")->setValue(5);
        const int before = sim_->CountCommands(0xF2);
        Click("btnNFCExchangeStart");
        QCOMPARE(w_->messages, QStringList{"Warning|ID must be 10 bytes!"});
        QVERIFY(Find<QPushButton>("btnNFCExchangeStart")->isEnabled());
        QCOMPARE(sim_->CountCommands(0xF2), before);

        // No receiver listens: every exchange fails at once and the loop goes on until "Stop".
        Edit("lbedtNFCID")->setText("112233445566778899AA");
        // Large enough that the loop cannot run out before "Stop" is pressed.
        Find<QSpinBox>("ceNFCRepeatTimes")->setValue(10000);
        Click("btnNFCExchangeStart");
        QTRY_VERIFY(sim_->CountCommands(0xF2) >= before + 3);
        Click("btnNFCExchangeStop");
        const int atStop = sim_->CountCommands(0xF2);
        QTest::qWait(200);
        // An exchange already under way at "Stop" may still be counted, hence one more is allowed.
        QVERIFY(sim_->CountCommands(0xF2) <= atStop + 1);
        QVERIFY(Page()->LoopRunning());  // cleared a second after "Stop"
        QTRY_VERIFY_WITH_TIMEOUT(!Page()->LoopRunning(), 3000);
    }

    // A short ID is refused rather than padded with zeros; a paste longer than the reader takes is
    // refused whole rather than cut to the edit's length.
    void exchangeRefusesAShortIdAndAnOverlongPaste() {
        // Both peer commands are added up, so the final comparison covers either one being sent.
        const int sent = sim_->CountCommands(0xF1) + sim_->CountCommands(0xF2);
        Edit("lbedtNFCID")->setText("1122");
        Click("btnNFCDEFDataExchange");
        QCOMPARE(Lines().last(), Numbered("ID (Hex) - needs 20 hex digits (10 bytes); nothing sent"));
        Edit("lbedtNFCID")->setText("112233445566778899AA");
        // 80000 digits go well past the 32767 characters a QLineEdit accepts by default. The text
        // must come back whole, because a silently cut paste could no longer be refused for its
        // real length.
        const QString paste = QString("AB").repeated(40000);
        Edit("lbedtPN532DataToSend")->setText(paste);
        QCOMPARE(Edit("lbedtPN532DataToSend")->text(), paste);
        Click("btnNFCDEFDataExchange");
        QCOMPARE(Lines().last(), Numbered("PN_ExchangeData: at most 241 data bytes, nothing sent"));
        QCOMPARE(sim_->CountCommands(0xF1) + sim_->CountCommands(0xF2), sent);
    }

    void listingAndSelectingTwoCards() {
        Find<QTabWidget>("pcNFCMode")->setCurrentIndex(1);
        Click("btnInListTgs_MF");
        auto *found = Find<QComboBox>("cbNFCCardsFound");
        QCOMPARE(found->count(), 2);
        QCOMPARE(found->itemText(0), QString("1st card:  A1B2C3D4"));
        QCOMPARE(found->itemText(1), QString("2nd card:  0A0B0C0D"));
        QCOMPARE(found->currentIndex(), 0);
        QVERIFY(Find<QPushButton>("btnNFCSeclect_MF")->isEnabled());
        QCOMPARE(Lines().last(), QString("PN_InListPassiveTarget OK"));

        found->setCurrentIndex(1);
        Click("btnNFCSeclect_MF");
        QCOMPARE(Lines().last(), QString("PN_SelectTarget OK"));
        // The PN532 numbers its targets from 1 while the combo box counts from 0, so index 1
        // selects target 2.
        QCOMPARE(int(sim_->Reader().With([](qxsim::ReaderState &s) { return s.parts.pn532.selected_target; })), 2);
        QCOMPARE(Find<QLineEdit>("EtMifareSN")->text(), QString("0A0B0C0D"));  // the MIFARE page's serial

        Find<QComboBox>("cbNFCBaudRate")->setCurrentIndex(1);  // the reader lists only 106 kbps cards
        Click("btnInListTgs_MF");
        // An empty listing must also remove the earlier entries and disable Select, so that a card
        // from the previous listing cannot be chosen.
        QCOMPARE(found->count(), 0);
        QVERIFY(!Find<QPushButton>("btnNFCSeclect_MF")->isEnabled());
    }

    void operateCardShowsTheCardsPage() {
        // The DESFire page's sub-pages.
        QWidget *desfire = (*w_)->Page("TabDesEv1");
        auto *tabs = desfire->findChild<QTabWidget *>();
        QVERIFY(tabs != nullptr);
        // Pins the sub-page at index 1 by its title, since the check after the click compares only
        // the index.
        QCOMPARE(tabs->tabText(1), QStringLiteral("2: Security"));
        Find<QGroupBox>("rgNFCCardType")->findChildren<QRadioButton *>().at(2)->setChecked(true);
        Click("btnNFCOperateCard");
        QCOMPARE((*w_)->CurrentPage(), desfire);
        QCOMPARE(tabs->currentIndex(), 1);

        Find<QGroupBox>("rgNFCCardType")->findChildren<QRadioButton *>().at(1)->setChecked(true);
        Click("btnNFCOperateCard");
        QCOMPARE((*w_)->CurrentPage(), (*w_)->Page("Tab_MifarePlus"));

        Find<QGroupBox>("rgNFCCardType")->findChildren<QRadioButton *>().at(0)->setChecked(true);
        Click("btnNFCOperateCard");
        QCOMPARE((*w_)->CurrentPage(), (*w_)->Page("TabMIFARE"));
    }

    void hiddenInitialisation() {
        Click("BitBtn19");
        // The six lines are compared in order, so the test also fixes the sequence in which the
        // settings are sent.
        QCOMPARE(w_->StatusLines().mid(w_->StatusLines().size() - 6),
                 (QStringList{"PN532_SAMConfiguration (turn off SAM) OK", "PN532_RFConfiguration (CfgItem=0x01) OK",
                              "PN532_RFConfiguration (CfgItem=0x02) OK", "PN532_RFConfiguration (CfgItem=0x05) OK",
                              "PN532_RFConfiguration (CfgItem=0x0D) OK", "SetParameters (Mifare card) OK"}));
        // Copies the chip state out of the reader in one step, so the checks below look at a
        // single consistent moment.
        const auto pn = sim_->Reader().With([](qxsim::ReaderState &s) { return s.parts.pn532; });
        QCOMPARE(int(pn.parameters), 0x16);
        QCOMPARE(int(pn.sam_mode), 1);
        // at() throws if the item was never written, so this also shows that item 0x0D reached the
        // chip.
        QCOMPARE(pn.rf_config.at(0x0D).size(), size_t(9));
    }
};

// Generates a main() that creates the QApplication and returns the test result.
QTEST_MAIN(NfcSimTest)
#include "nfc_sim_qtest.moc"
