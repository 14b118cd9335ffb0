// The UltraLight, ISO-14443A and SHC1102 pages against the virtual reader
// through the real library: the Ultralight page window and its two cascade
// levels, a 10-byte UID walked through three cascade levels, raw card frames,
// and the SHC1102 block loops with a failing block.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "cards/registry.h"
#include "cards/ultralight.h"
#include "links/faults.h"
#include "support/page_test.h"

using namespace qxtest;

// Drives the card pages by clicking their buttons and compares the log lines, the edit fields and
// the virtual card's memory. The reader is started once for the class, while the window is opened
// and closed around each test, so card and fault state can outlive a test but page state does not.
// Tests that need a card therefore begin with Field, which replaces whatever lies in the field.
// Step is for numbered status lines; other lines are read through Lines().
class CardPagesSimTest : public QObject, public PageTest {
    Q_OBJECT

    QLineEdit *Edit(const QString &name) { return Find<QLineEdit>(name); }
    // Clicks and returns the text of the numbered line it wrote (without its number).
    QString Step(const char *button) {
        // The text starts two characters after the first "] ", so a line such as "[12] Halt" gives
        // "Halt". A line without "] " makes indexOf return -1, and then just the first character
        // is dropped.
        Click(button);
        const QString line = LastStatus();
        return line.mid(line.indexOf("] ") + 2);
    }
    // Only this card in the field.
    void Field(const nlohmann::json &card) {
        // The old cards must go first, or the anticollision could meet two of them. The new card
        // gets the id "card", which the tests later pass to FindCard.
        sim_->Reader().RemoveCard("all");
        sim_->Reader().AddCard(qxsim::MakeCard(card), "card");
    }
    void SetStartPage(const QString &text) {
        auto *start = Find<QComboBox>("UStartPage");
        start->setEditText(text);
        // Setting the text from code does not emit editingFinished, which Qt sends on Return or
        // when the focus leaves, so it is emitted by hand to make the page take the new start.
        emit start->lineEdit()->editingFinished();
    }

private slots:
    void initTestCase() { StartReader(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void ultralightPageWindow() {
        // The window shows four pages and wraps after 0F, so a start of 0E ends with 00 and 01.
        // Writing is disabled for start page 01 but stays enabled for 02 and 0E. The row for 02
        // must stay last, because the check after the loop expects its labels.
        const struct {
            const char *start;
            QStringList labels;
            bool write;
        } cases[] = {{"0E", {"Page0E", "Page0F", "Page00", "Page01"}, true},
                     {"01", {"Page01", "Page02", "Page03", "Page04"}, false},
                     {"02", {"Page02", "Page03", "Page04", "Page05"}, true}};
        for (const auto &c : cases) {
            // A leftover text is put in so that the empty field below proves that moving the
            // window clears the old page data.
            Edit("EditPage1")->setText("old");
            SetStartPage(c.start);
            QStringList labels;
            for (int i = 0; i < 4; ++i)
                labels << Find<QLabel>(QString("LabelPage%1").arg(i))->text();
            QCOMPARE(labels, c.labels);
            QCOMPARE(Edit("EditPage1")->text(), QString());
            QCOMPARE(Find<QPushButton>("BitULWrite")->isEnabled(), c.write);
        }
        // G is not a hex digit: the entry is refused with a box and the labels keep the last
        // accepted window.
        SetStartPage("0G");
        QCOMPARE(w_->messages, QStringList{"Error|Invalid start page number must be 2 digit Hex format !"});
        QCOMPARE(Find<QLabel>("LabelPage0")->text(), QString("Page02"));
        // The focus leaving again, with the same text, does not raise the box again.
        emit Find<QComboBox>("UStartPage")->lineEdit()->editingFinished();
        emit Find<QComboBox>("UStartPage")->lineEdit()->editingFinished();
        QCOMPARE(w_->messages.size(), 1);
    }

    void ultralightCascadeLevelsReadAndWrite() {
        // A 7-byte UID takes two levels. Level 1 returns the cascade tag 88 with the first three
        // bytes, 8804A1B2, and level 2 returns the other four, C3D4E5F6.
        Field({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}});
        QVERIFY(Step("BitULRequestAll").startsWith(QString("Request all  (OK[")));
        QCOMPARE(Step("BitULAnticollL1"), QString("Anticollision_L1 (OK - 8804A1B2)"));
        QCOMPARE(Edit("EtUltraLightSN")->text(), QString("8804A1B2"));
        QCOMPARE(Step("BitULSelectL1"), QString("Select card UID:[8804A1B2](OK)"));
        QCOMPARE(Step("BitULAnticollL2"), QString("AnticollisionL2 (OK - C3D4E5F6)"));
        QCOMPARE(Step("BitULSelectL2"), QString("Select_L2 card UID:[C3D4E5F6](OK)"));

        auto card = std::dynamic_pointer_cast<qxsim::UltralightCard>(sim_->Reader().FindCard("card"));
        // Page 5 is set in the card itself, so the read from page 04 must show it in the second
        // field, EditPage1 (4 + 1).
        sim_->Reader().With([&](qxsim::ReaderState &) { card->Raw(5) = {0x11, 0x22, 0x33, 0x44}; });
        SetStartPage("04");
        Click("BitULRead");
        QCOMPARE(Lines().last(), QString("0: Read page [04] -->( OK )"));
        QCOMPARE(Edit("EditPage1")->text(), QString("11 22 33 44 "));
        Edit("EditPage0")->setText("DE AD BE EF");
        Click("BitULWrite");
        QCOMPARE(Lines().last(), QString("1: Write page [04] -->( OK )"));
        // The card's memory is compared as well as the log line, so an OK without a real write
        // would fail here.
        QVERIFY(sim_->Reader().With([&](qxsim::ReaderState &) { return card->Raw(4); }) ==
                (qxsim::UltralightCard::Page{0xDE, 0xAD, 0xBE, 0xEF}));

        Edit("EditPage0")->setText("DE AD BE");  // three pairs: nothing is written
        const int passThrough = sim_->CountCommands(0x34);
        Click("BitULWrite");
        QVERIFY2(LastStatus().contains("four hex pairs"), qPrintable(LastStatus()));
        QCOMPARE(sim_->CountCommands(0x34), passThrough);
        // A write the reader does not answer (-1) has no log line, so the status bar says so.
        Edit("EditPage0")->setText("01 02 03 04");
        const int lines = (*w_)->Log().LineCount();
        // The fault stays on until Clear, which comes before the checks: a failing QCOMPARE leaves
        // the function at once, and the reader with its faults is shared with the tests that
        // follow.
        sim_->Link().Faults().Always({qxsim::FaultKind::NoReply});
        Click("BitULWrite");
        sim_->Link().Faults().Clear();
        QCOMPARE((*w_)->Log().LineCount(), lines);
        QCOMPARE((*w_)->statusBar()->currentMessage(), QString("No reply from the reader"));

        QCOMPARE(Step("BitULHalt"), QString("Halt card unprotected mode (OK)"));
        Click("BitULRead");  // a failed read keeps the pages and still counts
        // This is the second failed read in a row, since the halted card does not answer. The page
        // read earlier is still in its field.
        QCOMPARE(Step("BitULRead"), QString(": Read page[04]( ERROR -->No card reply --11)"));
        QCOMPARE(Edit("EditPage1")->text(), QString("11 22 33 44 "));
        sim_->Reader().RemoveCard("all");
        Click("BitULAnticollL1");
        QCOMPARE(Edit("EtUltraLightSN")->text(), QString());
        // This puts a new card object in the field, so the local variable card refers to the
        // removed one from here on. The new card has to be selected through both levels before it
        // can be read.
        Field({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}});
        for (const char *step :
             {"BitULRequestAll", "BitULAnticollL1", "BitULSelectL1", "BitULAnticollL2", "BitULSelectL2"})
            Click(step);
        Click("BitULRead");
        // The read and the write above took numbers 0 and 1 and the two failed reads 2 and 3. The
        // refused write and the unanswered one took none, or this would not be 4.
        QCOMPARE(Lines().last(), QString("4: Read page [04] -->( OK )"));

        Click("BitULCompatibilityWrite");  // the card refuses the compatibility form with a NAK
        // The whole list is compared, so this also shows that no earlier step of the test raised a
        // box.
        QCOMPARE(w_->messages, QStringList{"Compatibility_Write|22"});
    }

    void tenByteUidThroughThreeCascadeLevels() {
        // Ten bytes need three levels: 88 with 010203, 88 with 040506, then 0708090A without a
        // tag. Each level has to be selected before the next anticollision can reach the rest of
        // the UID.
        Field({{"type", "mifare1k"}, {"uid", "0102030405060708090A"}});
        QVERIFY(Step("Bit1443ARequestIdle").startsWith(QString("Request Idle  (OK[")));
        QCOMPARE(Step("Bit1443AAnticoll"), QString("Anticollision (OK - 88010203)"));
        QCOMPARE(Step("Bit1443ASelect"), QString("Select card UID:[88010203](OK)"));
        QCOMPARE(Step("Bit1443AAnticollL2"), QString("Anticollision (OK - 88040506)"));
        QCOMPARE(Step("Bit1443ASelectL2"), QString("Select card UID:[88040506](OK)"));
        QCOMPARE(Step("Bit1443AAnticollL3"), QString("Anticollision (OK - 0708090A)"));
        // After a single-level anticollision the field holds that level's four bytes, not the
        // whole UID as after the high-level request.
        QCOMPARE(Edit("Et1443A")->text(), QString("0708090A"));
        QCOMPARE(Step("Bit1443ASelectL3"), QString("Select card UID:[0708090A](OK)"));
        auto card = sim_->Reader().FindCard("card");
        // The log lines alone could hide a card left halfway, so its own state is checked too:
        // active, with three levels passed.
        QCOMPARE(sim_->Reader().With([&](qxsim::ReaderState &) { return card->GetState(); }),
                 qxsim::Card::State::Active);
        QCOMPARE(sim_->Reader().With([&](qxsim::ReaderState &) { return card->Level(); }), 3);
        QCOMPARE(Step("Bit1443AHalt"), QString("Halt card unprotected mode (OK)"));
    }

    void highLevelRequestAndRawFrames() {
        Field({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}});
        // One click does the request and both cascade levels, and the result is the full 7-byte
        // UID without the cascade tag.
        QCOMPARE(Step("Bit1443AHLRequestAll"), QString("Select card[04A1B2C3D4E5F6](OK)"));
        QCOMPARE(Edit("Et1443A")->text(), QString("04A1B2C3D4E5F6"));
        auto card = std::dynamic_pointer_cast<qxsim::UltralightCard>(sim_->Reader().FindCard("card"));
        sim_->Reader().With([&](qxsim::ReaderState &) {
            // Each page starts with its own number, which makes the source of every returned byte
            // visible in the replies below.
            for (int p = 4; p < 8; ++p)
                card->Raw(p) = {uint8_t(p), 0, 0, 0};
        });
        auto *raw = Find<QComboBox>("ComboBox6");
        // The part from the colon on is a label and not part of the command. A READ returns four
        // pages, so 30 04 gives pages 4 to 7, and 30 05 gives 5 to 8, where page 8 is still zero.
        raw->setEditText("30 04 :READ");
        QCOMPARE(Step("Bit1443AGenericSend"),
                 QString("CMD Acknowledge : 04,00,00,00,05,00,00,00,06,00,00,00,07,00,00,00,"));
        Find<QComboBox>("ComboBox7")->setEditText("30 05");
        QCOMPARE(Step("Bit1443AGenericExSend"),
                 QString("CMD Acknowledge : 05,00,00,00,06,00,00,00,07,00,00,00,00,00,00,00,"));
        Find<QCheckBox>("CheckBox22")->setChecked(false);  // a read without CRC finds no card
        QCOMPARE(Step("Bit1443AGenericSend"), QString("CMD Echo Error -( ERROR -->No card reply --11)"));

        // The command counters and the log length are taken here, after the frames that were
        // really sent, so the checks at the end cover just the refused inputs.
        const int passThrough = sim_->CountCommands(0x34), extended = sim_->CountCommands(0x3C);
        const int lines = (*w_)->Log().LineCount();
        for (const char *text : {"3G 04", "", "<CMD>"}) {
            raw->setEditText(text);
            Click("Bit1443AGenericSend");
            QVERIFY2(LastStatus().contains("not hex"), qPrintable(LastStatus()));
            // The refused text stays in the box as typed, so it can be corrected.
            QCOMPARE(raw->currentText(), QString(text));
        }
        // A valid command longer than a frame is told as such, and the log line stays short.
        raw->setEditText(QString("00 ").repeated(300));
        Click("Bit1443AGenericSend");
        QCOMPARE(LastStatus(), Numbered("CMD Echo Error - the command has 300 bytes, at most 254 fit; nothing sent"));
        raw->setEditText(QString("0G ").repeated(300));
        Click("Bit1443AGenericSend");
        // The input is 900 characters long; the bound shows that the message does not repeat it in
        // full.
        QVERIFY(LastStatus().size() < 120);
        Edit("edtISO14443A_TimeOut")->clear();
        Click("Bit1443AGenericExSend");
        // Five refused sends (three texts in the loop and two long ones) add two log lines apiece,
        // and the missing time-out adds one: 5 * 2 + 1.
        QCOMPARE((*w_)->Log().LineCount(), lines + 5 * 2 + 1);
        QCOMPARE(Lines().last(), QString("error! please input TimeOut value"));
        QCOMPARE(sim_->CountCommands(0x34), passThrough);
        QCOMPARE(sim_->CountCommands(0x3C), extended);
    }

    void shc1102BlocksWithAFailingRead() {
        Field({{"type", "shc1102"}, {"uid", "11223344"}, {"key", "A0A1A2A3"}});
        Click("BitShcRequestAll");
        Click("Bit1443AAnticoll");  // the reader reaches the card once it is selected
        QCOMPARE(Step("Bit1443ASelect"), QString("Select card UID:[11223344](OK)"));
        QCOMPARE(Step("BitShcAuth"), QString("Auth SHC1102 ( OK --0)"));
        // A value that is not on the card, so that the failing read of block 5 can be seen to
        // leave the field alone.
        Edit("EditShc1102Data5")->setText("12 34 56 78");
        // One-time faults are used up in order, one for each exchange. The five zero delays change
        // nothing and serve as fillers for blocks 0 to 4, so the wrong header meets block 5.
        // Another exchange before the block loop would shift the failure.
        for (int i = 0; i < 5; ++i)
            sim_->Link().Faults().Once({qxsim::FaultKind::Delay, 0});
        sim_->Link().Faults().Once({qxsim::FaultKind::WrongHeader});  // a stale reply for block 5
        // Each status line is preceded by an unnumbered blank line that still counts, so the
        // numbers go up by two. With 10 lines in the log, block 0 is [12] and block 5 is [22].
        const int first = (*w_)->Log().LineCount() + 2;
        Click("BitShcRead");
        const QStringList lines = w_->StatusLines().mid(w_->StatusLines().size() - 16);
        for (int block = 0; block < 16; ++block) {
            const QString expected = block == 5
                                         ? "Read SHC1102 Block 05 ( ERROR -->Communication sequence error --05)"
                                         : QString("Read SHC1102 Block %1 ( OK --0)").arg(block, 2, 10, QChar('0'));
            QCOMPARE(lines[block], QString("[%1] %2").arg(first + 2 * block).arg(expected));
        }
        QCOMPARE(Edit("EditShc1102Data1")->text(), QString("11 22 33 44 "));
        QCOMPARE(Edit("EditShc1102Data5")->text(), QString("12 34 56 78"));
        QCOMPARE(Edit("EditShc1102Data8")->text(), QString("00 00 00 00 "));  // the key reads as zeros

        // arg replaces both %1 marks, so block 10 becomes "0A 00 00 0A". Block 8 then gets the
        // card's key back, because writing the zeros it reads as would change the key.
        for (int block = 2; block < 16; ++block)
            Edit(QString("EditShc1102Data%1").arg(block))
                ->setText(QString("%1 00 00 %1").arg(block, 2, 16, QChar('0')).toUpper());
        Edit("EditShc1102Data8")->setText("A0 A1 A2 A3");
        Edit("EditShc1102Data9")->setText("XY 00 00 00");
        const int passThrough = sim_->CountCommands(0x34);
        Click("BitShcWrite");
        QVERIFY2(LastStatus().contains("Block 09 - the block needs four hex pairs"), qPrintable(LastStatus()));
        // Blocks 2 to 8 hold valid text, yet nothing was sent: the fields are checked before the
        // first write, so a bad block 9 cannot leave the card half written.
        QCOMPARE(sim_->CountCommands(0x34), passThrough);
        Edit("EditShc1102Data9")->setText("09 00 00 09");
        Click("BitShcWrite");
        QCOMPARE(LastStatus(), Numbered("Write SHC1102 Block 15 ( OK --0)"));
        QString expected;
        for (int block = 2; block < 16; ++block) {
            const QString page = QString("%1").arg(block, 2, 16, QChar('0')).toUpper();
            expected += block == 8 ? QString("A0A1A2A3") : page + "0000" + page;
        }
        const std::string pages = sim_->Reader().FindCard("card")->ToJson()["pages"];
        // Two hex digits a byte and four bytes a block: the offset 16 skips blocks 0 and 1, and
        // 112 digits cover blocks 2 to 15.
        QCOMPARE(QString::fromStdString(pages).toUpper().mid(2 * 4 * 2, 8 * 14), expected);
        QCOMPARE(Step("BitShcHalt"), QString("Halt SHC1102 ( OK --0)"));
    }
};

QTEST_MAIN(CardPagesSimTest)
#include "card_pages_sim_qtest.moc"
