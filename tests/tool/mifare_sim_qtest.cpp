// The "Mifare 1K" page, its "Mifare 4K" copy and the key, key-set and
// access-bits dialogs, through the real library against the virtual reader
// with a MIFARE 1K or 4K card: the exact log lines, and the card's memory and
// the reader's key memory afterwards.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "cards/mifare_classic.h"
#include "cards/registry.h"
#include "key_define_form.h"
#include "mifare_page.h"
#include "modify_access_bits_form.h"
#include "modify_key_form.h"
#include "support/page_test.h"
#include "support/recording_api.h"

using namespace qxtest;
using Card = qxsim::MifareClassicCard;

namespace {
// Button clicks on the MIFARE pages and dialogs travel through the real library to a simulated
// reader, and results are looked for in the log, in the widgets and in the memory of the card or
// reader. The reader is started once for the class, while every test gets a 1K card and a window
// of its own. A low-level session has a fixed order: put the card, select sector and block, run
// the activation steps, then read, write or change values. The last test uses the recording double
// instead, to force library results.
const QString kData = "00112233445566778899AABBCCDDEEFF";
}

// QObject has to stay the first base class, as Qt's moc requires. The shared reader keeps its
// state from test to test, so command counts are compared as differences and changed key memory is
// put back.
class MifareSimTest : public QObject, public PageTest {
    Q_OBJECT

    QLineEdit *Row(int r) { return Find<QLineEdit>(qPrintable(QString("EtBlockValue%1").arg(r))); }
    QString Label(int r) { return Find<QLabel>(qPrintable(QString("lbMifare_Block%1").arg(r)))->text(); }
    qxtool::MifarePage *Page() { return Find<qxtool::MifarePage>("TabMIFARE"); }
    // The last n status lines without their numbers.
    QStringList LastTexts(int n) {
        // The text after the first "] " is kept, later brackets included: "[12] Write page
        // [9](OK)" becomes "Write page [9](OK)". Tests can so compare a run of entries without
        // knowing where the numbering stands.
        QStringList out;
        for (const QString &line : w_->StatusLines().mid(w_->StatusLines().size() - n))
            out << line.section("] ", 1);
        return out;
    }
    int LineCount() { return (*w_)->Log().LineCount(); }

    // Exchanges whatever is in the field for a single new card. The pointer returned is the card
    // object the reader itself works with, so tests can look into its memory or change it behind
    // the page's back. It is null if the type does not give a MIFARE Classic card.
    std::shared_ptr<Card> PutCard(const char *type, const char *uid) {
        sim_->Reader().RemoveCard("all");
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", type}, {"uid", uid}}), "card1");
        return std::dynamic_pointer_cast<Card>(sim_->Reader().FindCard("card1"));
    }
    static QString RawHex(const Card &card, int block) {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(card.Raw(block).data()), 16).toHex().toUpper());
    }
    // The sector comes first: changing it resets the block to 0 and sets the block range. The
    // other way round, block 5 of sector 33 would be lost.
    void SelectBlock(int sector, int block) {
        Find<QComboBox>("CbSectorID")->setCurrentIndex(sector);
        Find<QSpinBox>("SpeBlockID")->setValue(block);
    }
    // Runs the activation in the order a MIFARE card demands, for the sector selected before. A
    // failed check returns only from this function: Qt Test marks the test as failed, but the
    // calling test goes on with its next line.
    void Activate() {
        for (const char *b : {"BitMFRequestAll", "BitMFAntiColl", "BitMFSelect", "BitMFLoadKey", "BitMFAuth"})
            Click(b);
        QVERIFY2(LastStatus().contains("Authentication "), qPrintable(LastStatus()));
    }
    // The last request frame with that command code holds these bytes in this order.
    bool LastFrameHolds(uint8_t code, const QByteArray &bytes) {
        // Walks the log from its newest frame and decides on the first valid one with the wanted
        // code at index 3; older frames with the same code are not considered. The search starts
        // behind the code and needs the bytes side by side.
        return sim_->Reader().With([&](const qxsim::ReaderState &s) {
            for (auto e = s.log.rbegin(); e != s.log.rend(); ++e) {
                if (e->valid && e->frame.size() > 3 && e->frame[3] == code)
                    return std::search(e->frame.begin() + 4, e->frame.end(), bytes.begin(), bytes.end()) !=
                           e->frame.end();
            }
            return false;
        });
    }
    static QColor Colour(QLineEdit *row) { return row->palette().color(QPalette::Base); }

private slots:
    void initTestCase() { StartReader(); }
    void init() {
        PutCard("mifare1k", "A1B2C3D4");
        OpenWindow();
    }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void selectionRules() {
        const QColor lime(0, 255, 0), white(255, 255, 255);
        QCOMPARE(Find<QSpinBox>("SpeBlockID")->value(), 1);  // at start
        QCOMPARE(Colour(Row(1)), lime);

        SelectBlock(33, 5);
        // Sectors 0 to 31 have 4 blocks, the later ones 16. Sector 33 therefore starts at 32*4 +
        // 16 = 144, and its block 5 is 149.
        QCOMPARE(int(Page()->AbsoluteBlock()), 149);
        QCOMPARE(int(Bench().state.sectorStartBlock), 144);
        // The rows show the group of four that holds the block: 5 lies in 4 to 7, so it is row 1.
        // In this group row 3 is an ordinary block; with block 15 selected it is the sector
        // trailer and is disabled.
        QCOMPARE((QStringList{Label(0), Label(1), Label(2), Label(3)}), (QStringList{"4", "5", "6", "7"}));
        QCOMPARE(Colour(Row(1)), lime);
        QCOMPARE(Colour(Row(0)), white);
        QVERIFY(Row(3)->isEnabled());
        SelectBlock(33, 15);
        QCOMPARE(Label(3), QStringLiteral("15"));
        QVERIFY(!Row(3)->isEnabled());
        QCOMPARE(Find<QSpinBox>("SpeBlockID")->maximum(), 15);

        // Row 0 of sector 0 is the manufacturer block. It stays disabled and unmarked for all four
        // blocks, also when block 0 itself is selected.
        for (int block = 0; block < 4; ++block) {
            SelectBlock(0, block);
            QVERIFY(!Row(0)->isEnabled());
            QVERIFY(Colour(Row(0)) != lime);
        }
        QCOMPARE(Find<QSpinBox>("SpeBlockID")->maximum(), 3);
        SelectBlock(1, 3);
        QVERIFY(!Row(3)->isEnabled());
        QVERIFY(Colour(Row(3)) != lime);
        QVERIFY(Row(0)->isEnabled());
        QCOMPARE(int(Page()->AbsoluteBlock()), 7);

        // Changing the sector starts at block 0; a click on a row selects its block.
        Find<QComboBox>("CbSectorID")->setCurrentIndex(2);
        QCOMPARE(Find<QSpinBox>("SpeBlockID")->value(), 0);
        QCOMPARE(Colour(Row(0)), lime);
        QTest::mouseClick(Row(2), Qt::LeftButton);
        QCOMPARE(Find<QSpinBox>("SpeBlockID")->value(), 2);
        QCOMPARE(Colour(Row(2)), lime);
        Row(0)->setText(kData);
        QTest::mouseDClick(Row(0), Qt::LeftButton);
        QCOMPARE(LastStatus(), Numbered(kData));
    }

    void anticollisionShowsAndSendsTheSerialInOrder() {
        PutCard("mifare1k", "12345678");
        Click("BitMFRequestAll");
        QCOMPARE(LastStatus(), Numbered("Request all  (OK[4]) ATQA:0004"));
        Click("BitMFAntiColl");
        QCOMPARE(Find<QLineEdit>("EtMifareSN")->text(), QStringLiteral("12345678"));
        QCOMPARE(LastStatus(), Numbered("Anticollision (OK - 12345678)"));
        Click("BitMFSelect");
        QCOMPARE(LastStatus(), Numbered("Select card UID:[12345678](OK)"));
        // The low-level select sends the serial in the order shown. The high-level read further
        // down sends it reversed, so mixing up the two would be seen here.
        QVERIFY(LastFrameHolds(0x32, QByteArray::fromHex("12345678")));
    }

    void wholeSessionOnA1KCard() {
        auto card = PutCard("mifare1k", "A1B2C3D4");
        // Selecting comes before activating because the authentication is for the selected sector:
        // sector 2 starts at block 8, hence "Authentication 08", and its block 1 is block 9.
        SelectBlock(2, 1);
        Activate();
        QCOMPARE(LastTexts(5), (QStringList{"Request all  (OK[4]) ATQA:0004", "Anticollision (OK - A1B2C3D4)",
                                            "Select card UID:[A1B2C3D4](OK)", "Load Master Key [FF FF FF FF FF FF](OK)",
                                            "Authentication 08(OK)"}));
        Row(1)->setText(kData);
        Click("BitMFWrite");
        QCOMPARE(LastTexts(2), (QStringList{"Write page [9](OK)", "Write block data [" + kData + "](OK)"}));
        QCOMPARE(RawHex(*card, 9), kData);
        Row(1)->setText(QString(32, '0'));
        Click("BitMFRead");
        QCOMPARE(Row(1)->text(), kData);
        QCOMPARE(LastTexts(2), (QStringList{"Read pageID 9(OK)", "Read data " + kData + "(OK)"}));

        auto *value = Find<QSpinBox>("CSpValue");
        Find<QSpinBox>("SpeBlockID")->setValue(2);
        value->setValue(1000);
        Click("BitMFInit");
        QCOMPARE(LastStatus(), Numbered("Initial Value 1000 Block10 (OK)"));
        value->setValue(0);
        Click("BitMFReadValue");
        QCOMPARE(LastStatus(), Numbered("MIFARE Value Block 10 Read(OK)"));
        QCOMPARE(value->value(), 1000);
        value->setValue(250);
        // Increment changes only the card's internal value register; the block follows with
        // Transfer. The page then reads the block back by itself, which puts 1000 + 250 = 1250
        // into the edit.
        Click("BitMFInc");
        QCOMPARE(LastStatus(), Numbered("MIFARE Value Block 10 Increment[250](OK)"));
        Click("BitMFTransfer");
        QCOMPARE(LastTexts(2),
                 (QStringList{"MIFARE Value Block 10Transfer[10](OK)", "MIFARE Value Block 10 Read(OK)"}));
        QCOMPARE(value->value(), 1250);
        value->setValue(50);
        Click("BitMFDec");
        QCOMPARE(LastStatus(), Numbered("MIFARE Value Block 10 Decrement [50] (OK)"));
        Click("BitMFTransfer");
        QCOMPARE(value->value(), 1200);
        // Restore loads block 10 into the register and Transfer writes it back, so the value stays
        // at 1250 - 50 = 1200.
        Click("BitMFRestore");
        QCOMPARE(LastStatus(), Numbered("MIFARE Value Block 10 Restore [10] (OK)"));
        Click("BitMFTransfer");
        QCOMPARE(value->value(), 1200);
        int32_t stored = 0;
        uint8_t addr = 0;
        // ParseValueBlock() also has to accept the block, so more than the number is checked. The
        // address stored in it is the block's own number, 10.
        QVERIFY(Card::ParseValueBlock(card->Raw(10), &stored, &addr));
        QCOMPARE(stored, 1200);
        QCOMPARE(int(addr), 10);

        // After the halt the card gives no answer until it is activated again, which makes the
        // next read fail. 4321 is set before that read so that the 0 cannot be left over.
        Click("BitMFHalt");
        QCOMPARE(LastStatus(), Numbered("Halt card unprotected mode (OK)"));
        // A value read that fails leaves 0 in the value edit.
        value->setValue(4321);
        Click("BitMFReadValue");
        QCOMPARE(LastStatus(), Numbered(" MIFARE Value Block Read -( ERROR -->No card reply --11)"));
        QCOMPARE(value->value(), 0);
    }

    void largeSectorOfA4KCardAndTheHiddenCopy() {
        auto card = PutCard("mifare4k", "A1B2C3D4");
        SelectBlock(33, 5);
        Activate();
        // This log line gives the sector's first block in hex: 144 is 90. The write lines below
        // give the absolute block in decimal, 149.
        QCOMPARE(LastStatus(), Numbered("Authentication 90(OK)"));
        Row(1)->setText(kData);
        Click("BitMFWrite");
        QCOMPARE(LastTexts(2), (QStringList{"Write page [149](OK)", "Write block data [" + kData + "](OK)"}));
        QCOMPARE(RawHex(*card, 149), kData);

        // "Read All" on the 4K page reads blocks 0-3 of the sector into the 1K page's rows.
        auto *four = Find<QWidget>("TabMifare4");
        std::copy_n("ABCDEFABCDEFABCD", 16, card->Raw(145).begin());
        for (int r = 0; r < 4; ++r)
            Row(r)->setText(QString(32, '0'));
        QMenu *menu = Find<QPushButton>("BitMF4Read", four)->menu();
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Read All"));
        menu->actions().at(0)->trigger();
        // "Read All" starts at the sector's block 144, whatever block is selected, so rows 0 to 3
        // get 144 to 147 although block 149 is current.
        QCOMPARE(LastStatus(), Numbered("Read Sector 144(OK)"));
        for (int r = 0; r < 4; ++r)
            QCOMPARE(Row(r)->text(), RawHex(*card, 144 + r));
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Read specify BLOCK"));
        menu->actions().at(1)->trigger();
        QCOMPARE(LastTexts(2), (QStringList{"Read pageID 149(OK)", "Read data " + kData + "(OK)"}));

        // The moment it is shown it hides itself and the fingerprint page.
        (*w_)->SetTabShown("tsPloverFingerprint", true);
        (*w_)->SetTabShown(four->objectName(), true);
        // ShowPage() still succeeds, since the page hides itself a moment later. The next check
        // therefore waits for it instead of testing at once.
        QVERIFY((*w_)->ShowPage(four->objectName()));
        QTRY_VERIFY(!(*w_)->IsTabShown(four->objectName()));
        QVERIFY(!(*w_)->IsTabShown("tsPloverFingerprint"));
    }

    void highLevelCommandsSendTheSerialReversed() {
        auto card = PutCard("mifare1k", "44332211");
        auto *serial = Find<QLineEdit>("EtMifareSN");
        serial->setText("11223344");
        Find<QCheckBox>("CB_SNR")->setChecked(true);
        std::copy_n("0123456789ABCDEF", 16, card->Raw(5).begin());
        SelectBlock(1, 1);
        Click("BitHLRead");
        QCOMPARE(LastStatus(), Numbered("High level read sector [4](OK)"));
        // The edit held 11223344 and the frame must carry 44332211, the serial of the card. After
        // the read the edit shows the serial in the card's order.
        QVERIFY(LastFrameHolds(0x90, QByteArray::fromHex("44332211")));
        QCOMPARE(serial->text(), QStringLiteral("44332211"));
        QCOMPARE(Row(1)->text(), RawHex(*card, 5));

        Find<QCheckBox>("CB_SNR")->setChecked(false);
        Row(1)->setText(kData);
        Click("BitHLWrite");
        QCOMPARE(LastTexts(2),
                 (QStringList{"High level write page [5](OK)", "High level write block data [" + kData + "](OK)"}));
        QCOMPARE(RawHex(*card, 5), kData);

        Find<QComboBox>("CbEPROMKey")->setCurrentIndex(2);  // sector 2: block 8
        Find<QSpinBox>("CSpValue")->setValue(500);
        Click("BitHLInitial");
        QCOMPARE(LastStatus(), Numbered("High level initial value (OK) - 44332211"));
        // These commands act on the stored value with no Transfer click: 500 + 20 - 2*20 = 480 is
        // checked on the card at the end.
        Find<QSpinBox>("CSpValue")->setValue(20);
        Click("BitHLIncrement");
        QCOMPARE(LastStatus(), Numbered("High Level increment (OK) - 44332211)"));
        Click("BitHLDecrement");
        Click("BitHLDecrement");
        QCOMPARE(LastStatus(), Numbered("High level decremnet (OK) - 44332211)"));
        int32_t stored = 0;
        uint8_t addr = 0;
        QVERIFY(Card::ParseValueBlock(card->Raw(8), &stored, &addr));
        QCOMPARE(stored, 480);

        Click("BitHLLoadKeyFromEE");
        QCOMPARE(LastStatus(), Numbered("Load key sector#2 from EEProm (OK) "));
    }

    void badInputSendsNothing() {
        // The counts are taken first because the reader has seen commands from earlier tests.
        // Unchanged counts at the end prove that the refused input did not reach the reader, which
        // the log line alone could not.
        const int writes = sim_->CountCommands(0x42), hlReads = sim_->CountCommands(0x90);
        SelectBlock(1, 1);
        for (const char *text : {"0011", "", "00112233445566778899AABBCCDDEEFG"}) {
            Row(1)->setText(text);
            Click("BitMFWrite");
            QCOMPARE(LastStatus(),
                     Numbered("Write page 5 - the block needs 32 hex digits (0-9, A-F); nothing was written"));
            QCOMPARE(Row(1)->text(), QString::fromLatin1(text));
        }
        for (const char *text : {"12G45678", "123456", ""}) {
            Find<QLineEdit>("EtMifareSN")->setText(text);
            Click("BitHLRead");
            QCOMPARE(
                LastStatus(),
                Numbered(QString("High level command not sent: the card serial number must be 8 hex digits, not \"%1\"")
                             .arg(text)));
        }
        QCOMPARE(sim_->CountCommands(0x42), writes);
        QCOMPARE(sim_->CountCommands(0x90), hlReads);
    }

    void storeKeysWithTheReaderRefusingSector3() {
        OnNextDialog<qxtool::TKeyDefineForm>([](qxtool::TKeyDefineForm *d) {
            d->findChild<QRadioButton *>("RiKeySetA0")->setChecked(true);
            d->accept();
        });
        auto *progress = Find<QProgressBar>("PbStoreKeyToEE");
        // Two keys are stored per sector, so value 6 means sectors 0 to 2 are done and the next
        // command is key A of sector 3. The fault set here is used up by that one command.
        connect(progress, &QProgressBar::valueChanged, this, [this](int done) {
            if (done == 6)  // sectors 0-2 stored: the reader answers nothing for sector 3's key A
                sim_->Link().Faults().Once({qxsim::FaultKind::NoReply});
        });
        const int before = LineCount();
        w_->messages.clear();
        Click("BuStoreKeyTo500");
        QVERIFY(!progress->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!w_->messages.isEmpty(), 15000);
        disconnect(progress, nullptr, this, nullptr);

        const QString error = "Sector :  3 \nStore Key To EEPROM Error";
        QStringList expected;
        // Sector 3 gives one entry only: when key A fails, key B is skipped. That makes 15*2 + 1 =
        // 31 entries and, at two lines an entry, 62 log lines.
        for (int s = 0; s < 16; ++s) {
            if (s == 3) {
                expected << error;
                continue;
            }
            expected << QString("Store keyA to reader EEPROM (OK)[Sector%1]").arg(s)
                     << QString("Store keyB to reader EEPROM (OK)[Sector%1]").arg(s);
        }
        QCOMPARE(LineCount() - before, 2 * expected.size());
        QCOMPARE(LastTexts(int(expected.size())), expected);
        // One box at the end names the sectors that failed.
        QCOMPARE(w_->messages, (QStringList{"Store Key To EEPROM|Store Key To EEPROM Error in sector 3"}));
        // Copies the key memory and then fills the original with FF, because the reader lives on
        // into the following tests.
        const auto keys = sim_->Reader().With([](qxsim::ReaderState &s) {
            auto k = s.key_eeprom;
            for (auto &slot : s.key_eeprom)
                for (auto &key : slot)
                    key.fill(0xFF);
            return k;
        });
        // Sector 0 was stored before the failure, 4 directly after it and 15 last, so storing went
        // on past sector 3.
        for (int s : {0, 4, 15}) {
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(keys[size_t(s)][0].data()), 6).toHex(),
                     QByteArray("a0a1a2a3a4a5"));
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(keys[size_t(s)][1].data()), 6).toHex(),
                     QByteArray("b0b1b2b3b4b5"));
        }
        QVERIFY(progress->isHidden());
    }

    void storeKeysStopsOnASlowLink() {
        OnNextDialog<qxtool::TKeyDefineForm>([](qxtool::TKeyDefineForm *d) { d->accept(); });
        // With 100 ms of delay per reply the storing is slow enough to be stopped half-way; at
        // full speed it could be over before the Stop click.
        sim_->Link().Faults().Always({qxsim::FaultKind::Delay, 100});
        const int stores = sim_->CountCommands(0x3A);
        w_->messages.clear();
        Click("BuStoreKeyTo500");
        QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>("PbStoreKeyToEE")->value() >= 3, 5000);
        Click("BitHLStoreKeyStop");
        sim_->Link().Faults().Clear();
        // The 300 ms that follow would be time for further commands, so an equal count shows that
        // Stop ended the run. Fewer than 8 of the 32 keys have gone out.
        const int sent = sim_->CountCommands(0x3A) - stores;
        QTest::qWait(300);
        QCOMPARE(sim_->CountCommands(0x3A) - stores, sent);  // nothing more after Stop
        QVERIFY(sent < 8);
        QVERIFY(LastStatus().contains("Store Key To EEPROM stopped after "));
        QVERIFY(w_->messages.isEmpty());
        QVERIFY(Find<QPushButton>("BuStoreKeyTo500")->isEnabled());
    }

    void autoReadRunsWhileAnotherPageIsShown() {
        auto card = PutCard("mifare1k", "A1B2C3D4");
        std::copy_n("0123456789ABCDEF", 16, card->Raw(6).begin());
        SelectBlock(1, 0);
        auto *button = Find<QPushButton>("Button10");
        Click("Button10");
        QCOMPARE(button->text(), QStringLiteral("STOP READ"));
        // Leaving the page must not stop the reading. Two completed sector reads show that the
        // cycle repeats while another page is in front.
        QVERIFY((*w_)->ShowPage("TabEvaluation"));
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().Lines().filter("Read Sector 4(OK)").size() >= 2, 4000);
        Click("Button10");
        QCOMPARE(button->text(), QStringLiteral("AUTO READ"));
        QVERIFY(!Page()->AutoReading());
        QCOMPARE(Row(2)->text(), RawHex(*card, 6));
        QCOMPARE(LastTexts(6), (QStringList{"Request all  (OK[4]) ATQA:0004", "Anticollision (OK - A1B2C3D4)",
                                            "Select card UID:[A1B2C3D4](OK)", "Load Master Key [FF FF FF FF FF FF](OK)",
                                            "Authentication 04(OK)", "Read Sector 4(OK)"}));
        // A failing step does not stop the later ones; the failed sector read adds its plain line.
        sim_->Reader().RemoveCard("all");
        const int before = LineCount();
        Click("Button10");
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().Lines().mid(before).contains("--MF_Read fails!"), 4000);
        Click("Button10");
        QVERIFY((*w_)->Log().Lines().mid(before).filter("Anticollision -").size() >= 1);
    }

    // On a slow link the window keeps answering while a cycle runs, and STOP READ ends the reading.
    void autoReadRunsOffTheWindowThread() {
        PutCard("mifare1k", "A1B2C3D4");
        SelectBlock(1, 0);
        sim_->Link().Faults().Always({qxsim::FaultKind::Delay, 300});
        // The longest time the window's event loop did not run while the cycle's six slow replies came.
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        // The timer ticks every 20 ms, but only while the window's event loop runs; restart()
        // returns the time since the last tick. Waiting for even a single 300 ms reply on the
        // window thread would push the gap past the limit of 200.
        connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        ticker.start(20);
        const int before = LineCount();
        Click("Button10");
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().Lines().mid(before).filter("Read Sector 4(OK)").size() >= 1, 8000);
        QVERIFY2(longestGap < 200, qPrintable(QString::number(longestGap)));
        Click("Button10");
        sim_->Link().Faults().Clear();
        QTest::qWait(1300);  // a cycle under way ends; no new one starts
        const int requests = sim_->CountCommands(0x30);
        QTest::qWait(1300);
        QCOMPARE(sim_->CountCommands(0x30), requests);
    }

    void modifyKeyWritesTheJoinedTrailer() {
        auto card = PutCard("mifare1k", "A1B2C3D4");
        SelectBlock(5, 0);
        Activate();
        // The page takes the middle part, FF078069, from this row and sets the two keys from the
        // dialog around it. Sector 5 has its trailer at 5*4 + 3 = 23.
        Row(3)->setText("000000000000FF078069000000000000");
        OnNextDialog<qxtool::TModifyKeyForm>([](qxtool::TModifyKeyForm *d) {
            d->findChild<QLineEdit *>("EtKEYA")->setText("A0A1A2A3A4A5");
            d->findChild<QLineEdit *>("EtKEYB")->setText(" B0B1B2B3B4B5");
            d->accept();
        });
        Click("BitMFModifyKey");
        const QString trailer = "A0A1A2A3A4A5FF078069B0B1B2B3B4B5";
        QCOMPARE(LastTexts(4), (QStringList{"KEYA [A0A1A2A3A4A5]", "KEYB [B0B1B2B3B4B5]", "Write page [23](OK)",
                                            "Write block data [" + trailer + "](OK)"}));
        QCOMPARE(Row(3)->text(), trailer);
        // The card's memory is compared directly, since a MIFARE Classic card does not give out
        // key A on a read.
        QCOMPARE(RawHex(*card, 23), trailer);

        OnNextDialog<qxtool::TModifyKeyForm>([](qxtool::TModifyKeyForm *d) { d->reject(); });
        const int before = LineCount();
        Click("BitMFModifyKey");
        QCOMPARE(LineCount(), before);
    }

    void modifyAccessBitsWritesTheTrailer() {
        auto card = PutCard("mifare1k", "A1B2C3D4");
        SelectBlock(6, 0);
        Activate();
        Row(3)->setText("FFFFFFFFFFFFFF078069FFFFFFFFFFFF");
        OnNextDialog<qxtool::TModifyAccessBitsForm>([](qxtool::TModifyAccessBitsForm *d) {
            // Bits C1, C2, C3 of block 3 go from 001 to 101. Each is stored plain and inverted, so
            // FF0780 turns into F78780: the inverted half-byte of C1 goes from F to 7, the plain
            // one from 0 to 8. The fourth byte, 69, is kept.
            d->findChild<QSpinBox *>("C13")->setValue(1);
            d->accept();
        });
        Click("BitMFModifyAccessBit");
        const QString trailer = "FFFFFFFFFFFFF7878069FFFFFFFFFFFF";
        QCOMPARE(LastTexts(3),
                 (QStringList{"Access Bits F78780", "Write page [27](OK)", "Write block data [" + trailer + "](OK)"}));
        QCOMPARE(RawHex(*card, 27), trailer);
        // The three bits 101, read as a binary number with C1 first, are 5.
        QCOMPARE(card->AccessOf(27), 5);
    }

    void accessBitsEditor() {
        qxtool::TModifyAccessBitsForm form(Bench());
        auto *text = Find<QLineEdit>("EtAccessBits", &form);
        auto *input = Find<QLineEdit>("edtAccessBitsEdit", &form);
        auto *memo = Find<QPlainTextEdit>("MemoAccessExplain", &form);
        auto bit = [&](const char *name) { return Find<QSpinBox>(name, &form)->value(); };
        auto shown = [&](const char *name) { return Find<QLineEdit>(name, &form)->text(); };
        QCOMPARE(text->text(), QStringLiteral("FF0780"));
        QCOMPARE(input->text(), QStringLiteral("FF0780"));
        // The card family's two tables, in its order: the trailer's (9 columns, grey where key B is readable)
        // and the data blocks' (8).
        QTableWidget *trailerTable = nullptr, *dataTable = nullptr;
        for (auto *table : form.findChildren<QTableWidget *>())
            (table->columnCount() == 9 ? trailerTable : dataTable) = table;
        QVERIFY(trailerTable && dataTable);
        auto cells = [](QTableWidget *table, int row) {
            QStringList texts;
            for (int c = 0; c < table->columnCount(); ++c)
                texts << table->item(row, c)->text();
            return texts;
        };
        QCOMPARE(cells(trailerTable, 4),
                 (QStringList{"0", "0", "1", "never", "key A", "key A", "key A", "key A", "key A"}));
        QCOMPARE(cells(trailerTable, 5),
                 (QStringList{"0", "1", "1", "never", "key B", "key A|B", "key B", "never", "key B"}));
        QCOMPARE(trailerTable->item(4, 0)->background().color(), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(trailerTable->item(5, 0)->background().style(), Qt::NoBrush);
        QCOMPARE(cells(dataTable, 3),
                 (QStringList{"1", "1", "0", "key A|B [1]", "key B [1]", "key B [1]", "key A|B [1]", "value block"}));
        QCOMPARE(cells(dataTable, 7),
                 (QStringList{"1", "1", "1", "never", "never", "never", "never", "read/write block"}));
        QVERIFY(
            memo->toPlainText().endsWith("For Block 3:\n    Write Key A using Key A\n    Read/Write Access Bits "
                                         "using Key A\n    Read/Write Key B using Key A"));

        // One spin box drives everything else: the hex text, the two small edits with the bit and
        // its inverse, and the explanation. Block 0 keeps its text, as only block 3 was changed.
        Find<QSpinBox>("C13", &form)->setValue(1);
        QCOMPARE(text->text(), QStringLiteral("F78780"));
        QCOMPARE(form.AccessText(), QStringLiteral("F78780"));
        QCOMPARE(shown("C130"), QStringLiteral("1"));
        QCOMPARE(shown("C131"), QStringLiteral("0"));
        QVERIFY(memo->toPlainText().endsWith(
            "For Block 3:\n    Read Access Bits using Key A or Key B\n    Write Access Bits using Key B"));
        QVERIFY(memo->toPlainText().startsWith(
            "For Block 0:\n    Execute all commands "
            "(Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B\n\n"));

        // Parse pads to six digits; inconsistent bytes are refused and change nothing.
        input->clear();
        QTest::keyClicks(input, "ff g078");
        // Typing passes the key filter: the blank and the g are dropped and letters become
        // capitals. BuParse then fills the five digits with a trailing 0, so FF078 is read as
        // FF0780.
        QCOMPARE(input->text(), QStringLiteral("FF078"));
        Find<QPushButton>("BuParse", &form)->click();
        QCOMPARE(text->text(), QStringLiteral("FF0780"));
        // C13 was 1 from the step above, so the 0 proves that parsing has set the boxes. C33 comes
        // from the 8 in the last byte.
        QCOMPARE(bit("C13"), 0);
        QCOMPARE(bit("C33"), 1);
        for (const char *name : {"C10", "C11", "C12", "C20", "C21", "C22", "C23", "C30", "C31", "C32"})
            QCOMPARE(bit(name), 0);
        // In the last byte the 1 says C2 of block 0 is set, while the first F, which holds the
        // inverted copy, says it is not. Such a contradiction is refused.
        input->setText("FF0781");
        Find<QPushButton>("BuParse", &form)->click();
        QCOMPARE(w_->messages, QStringList{"Modify access bits|The AccessBit Invalid, try agin !!!"});
        QCOMPARE(text->text(), QStringLiteral("FF0780"));
        input->setText("F-0780");  // pasted past the key filter
        Find<QPushButton>("BuParse", &form)->click();
        QCOMPARE(w_->messages.last(),
                 QStringLiteral("Modify access bits|The access bits must be hex digits (0-9, A-F)."));
        QCOMPARE(text->text(), QStringLiteral("FF0780"));
        QCOMPARE(input->text(), QStringLiteral("F-0780"));
    }

    void keySetDialog() {
        qxtool::TKeyDefineForm form;
        auto edit = [&](int i) { return Find<QLineEdit>(qPrintable(QString("Edit%1").arg(i)), &form); };
        for (int i = 1; i <= 32; ++i) {
            QCOMPARE(edit(i)->text(), QStringLiteral("FF FF FF FF FF FF"));
            // Six pairs of digits and five blanks are 17 characters. Edit14 is the one edit with
            // another limit.
            QCOMPARE(edit(i)->maxLength() == 17, i != 14);
        }
        Find<QRadioButton>("RiKeySetA0", &form)->setChecked(true);
        QCOMPARE(form.KeyA(0), QStringLiteral("A0 A1 A2 A3 A4 A5"));
        QCOMPARE(form.KeyB(15), QStringLiteral("B0 B1 B2 B3 B4 B5"));
        QCOMPARE(edit(31)->text(), QStringLiteral("A0 A1 A2 A3 A4 A5"));
        Find<QRadioButton>("RiKeySetFF", &form)->setChecked(true);
        QCOMPARE(form.KeyB(7), QStringLiteral("FF FF FF FF FF FF"));
    }

    void keyListFromTheSettingsFile() {
        auto *keys = Find<QComboBox>("CbKeyValue");
        QCOMPARE(keys->itemText(0), QStringLiteral("FF FF FF FF FF FF"));
        QCOMPARE(keys->count(), 4);
        // The list is read when a window is built, so the old window goes first and a new one
        // follows the file. The combo box dies with the old window and is looked up again.
        w_.reset();
        home_->Write("QXReader.ini", "[Mifare]\r\nKeyList=D3 F7 D3 F7 D3 F7;FF FF FF FF FF FF\r\n");
        w_ = std::make_unique<Window>(qxtool::ReaderApi::Library());
        QVERIFY((*w_)->ShowPage("TabMIFARE"));
        keys = Find<QComboBox>("CbKeyValue");
        // The file's list replaces the built-in four keys instead of adding to them, and its first
        // key is selected.
        QCOMPARE(keys->count(), 2);
        QCOMPARE(keys->currentText(), QStringLiteral("D3 F7 D3 F7 D3 F7"));
    }

    // Uses its own window on the recording double, next to the fixture's, since the result -1 can
    // then be forced call by call. Each action must make its library call exactly once and add
    // nothing to the log.
    void minusOneIsAFailureInEveryAction() {
        RecordingApi api;
        Window w(api);
        const struct {
            const char *button, *call;
        } actions[] = {{"BitMFLoadKey", "MF_LoadKey"}, {"BitMFAuth", "MF_Auth"},           {"BitMFWrite", "MF_Write"},
                       {"BitMFInit", "MF_InitValue"},  {"BitMFReadValue", "MF_ReadValue"}, {"BitMFInc", "MF_Increment"},
                       {"BitMFDec", "MF_Decrement"},   {"BitMFRestore", "MF_Restore"}};
        // A non-zero start value, so that the 0 at the end shows what the failed value read did.
        w->findChild<QSpinBox *>("CSpValue")->setValue(7);
        for (const auto &a : actions) {
            api.results[a.call] = -1;
            const int before = w->Log().LineCount();
            w->findChild<QPushButton *>(a.button)->click();
            QCOMPARE(api.CallsTo(a.call).size(), 1);
            QVERIFY2(w->Log().LineCount() == before, a.button);
        }
        QCOMPARE(w->findChild<QSpinBox *>("CSpValue")->value(), 0);
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MifareSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mifare_sim_qtest.moc"
