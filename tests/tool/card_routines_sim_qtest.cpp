// The shared card routines through the real library against the virtual
// reader's MIFARE 1K card (UID A1B2C3D4): their log lines, the current serial
// they keep, and what reaches the card.
#include <QTest>

#include "card_routines.h"
#include "cards/mifare_classic.h"
#include "support/page_test.h"

using namespace qxtest;

// Runs the shared card routines against the reader's own card and checks return code, log line,
// output argument and card memory together. The reader is started once, so the card keeps its
// state from one test to the next, and Qt Test runs the slots in the order they are declared. That
// order matters: the first test ends with the card halted, the second sends nothing to it, and the
// third expects to find it halted.
class CardRoutinesSimTest : public QObject, public PageTest {
    Q_OBJECT

    std::shared_ptr<qxsim::MifareClassicCard> Card() {
        // The cast gives an empty pointer if card1 is missing or of another type, so callers rely
        // on the reader's initial card still being there.
        return std::dynamic_pointer_cast<qxsim::MifareClassicCard>(sim_->Reader().FindCard("card1"));
    }

private slots:
    void initTestCase() { StartReader(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void sessionThroughTheRoutines() {
        qxtool::CardRoutines card(Bench());
        QByteArray atqa;
        QCOMPARE(card.Request(true, &atqa), 0);
        QCOMPARE(LastStatus(), Numbered("Request Idle  (OK[4]) ATQA:0004"));
        // The bytes come in the order received, low byte first, while the log line prints them as
        // one number: 04 00 becomes 0004.
        QCOMPARE(atqa, QByteArray::fromHex("0400"));

        QString serial;
        QCOMPARE(card.Anticoll(&serial), 0);
        QCOMPARE(serial, QStringLiteral("A1B2C3D4"));
        // Select takes no serial and works with the one kept here, so Anticoll has to run before
        // it.
        QCOMPARE(Bench().state.currentSerial, QByteArray::fromHex("A1B2C3D4"));
        QCOMPARE(LastStatus(), Numbered("Anticollision (OK - A1B2C3D4)"));
        QCOMPARE(card.Select(), 0);
        QCOMPARE(LastStatus(), Numbered("Select card UID:[A1B2C3D4](OK)"));
        QCOMPARE(card.LoadKey("FF FF FF FF FF FF"), 0);
        QCOMPARE(LastStatus(), Numbered("Load Master Key [FF FF FF FF FF FF](OK)"));
        // Authentication holds for the whole sector. Block 8 opens blocks 8 to 11, so the write
        // and reads of block 9 need no new one.
        QCOMPARE(card.Authenticate(0x60, 8), 0);
        QCOMPARE(LastStatus(), Numbered("Authentication 08(OK)"));

        const QString text = "00112233445566778899AABBCCDDEEFF";
        QCOMPARE(card.WriteBlock(9, text), 0);
        QCOMPARE(w_->StatusLines().mid(w_->StatusLines().size() - 2),
                 (QStringList{Numbered("Write page [9](OK)", 2), Numbered("Write block data [" + text + "](OK)")}));
        // The card's memory is read directly, so the write is proven without relying on ReadBlock.
        const auto raw = Card()->Raw(9);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw.data()), 16).toHex().toUpper(), text.toLatin1());

        QByteArray data;
        QCOMPARE(card.ReadBlock(9, &data), 0);
        QCOMPARE(LastStatus(), Numbered("Read data " + text + "(OK)"));
        QCOMPARE(data.toHex().toUpper(), text.toLatin1());
        QCOMPARE(card.ReadSector(8, &data), 0);
        QCOMPARE(LastStatus(), Numbered("Read Sector 8(OK)"));
        // The argument 8 is the first block and not a sector number: bytes 16 to 31 of the result
        // are block 9.
        QCOMPARE(data.mid(16, 16).toHex().toUpper(), text.toLatin1());

        QCOMPARE(card.Halt(), 0);
        QCOMPARE(LastStatus(), Numbered("Halt card unprotected mode (OK)"));
        // The halted card no longer answers: the sector read fails with its plain line.
        QVERIFY(card.ReadSector(8, &data) != 0);
        // This line has no number, so it is taken from the whole log and not through LastStatus.
        QCOMPARE((*w_)->Log().Lines().last(), QStringLiteral("--MF_Read fails!"));
        QCOMPARE(card.Select(), 0x11);
        QCOMPARE(LastStatus(), Numbered("Select card -( ERROR -->No card reply --11)"));
    }

    void badInputIsRefusedBeforeAnythingIsSent() {
        qxtool::CardRoutines card(Bench());
        // The counters run on from the previous test, so the checks below compare with these
        // values and not with zero.
        const int loads = sim_->CountCommands(0x45), writes = sim_->CountCommands(0x42);
        // The key must be pairs separated by spaces, whereas block data is 32 digits without
        // spaces. The wrong forms are no separators, one pair too few, one too many, a non-hex
        // digit and no text.
        for (const char *key : {"FFFFFFFFFFFF", "FF FF FF FF FF", "FF FF FF FF FF FF FF", "GG FF FF FF FF FF", ""}) {
            QCOMPARE(card.LoadKey(key), qxtool::CardRoutines::kNotSent);
            QVERIFY(LastStatus().contains("the key needs six hex pairs"));
        }
        for (const char *block : {"0011", "00112233445566778899AABBCCDDEEFF00", "00112233445566778899AABBCCDDEEFG"}) {
            QCOMPARE(card.WriteBlock(5, block), qxtool::CardRoutines::kNotSent);
            QCOMPARE(LastStatus(),
                     Numbered("Write page 5 - the block needs 32 hex digits (0-9, A-F); nothing was written"));
        }
        QCOMPARE(sim_->CountCommands(0x45), loads);
        QCOMPARE(sim_->CountCommands(0x42), writes);
    }

    void failuresGiveTheErrorPrefix() {
        qxtool::CardRoutines card(Bench());
        QCOMPARE(card.Request(true), 0x11);  // the card was halted: only "Request All" wakes it
        QCOMPARE(LastStatus(), Numbered("Request Idle  - ( ERROR -->No card reply --11)"));
        QCOMPARE(card.Request(false), 0);
        QCOMPARE(LastStatus(), Numbered("Request all  (OK[4]) ATQA:0004"));
        QCOMPARE(card.Anticoll(), 0);
        QCOMPARE(card.Select(), 0);
        QCOMPARE(card.LoadKey("00 00 00 00 00 00"), 0);
        // Loading a key does not test it against the card. LoadKey returns 0, and the mismatch
        // first shows here as 0x20.
        QCOMPARE(card.Authenticate(0x60, 4), 0x20);
        QCOMPARE(LastStatus(), Numbered("Authetication - ( ERROR -->No Authentication Possible --20)"));
        QByteArray data("kept");
        QVERIFY(card.ReadBlock(5, &data) != 0);
        // A failed read must leave the caller's buffer as it was, so old data is not replaced by a
        // partial result.
        QCOMPARE(data, QByteArray("kept"));
        QVERIFY(LastStatus().startsWith(Numbered("Read pageID 5 ( ERROR")));
    }
};

QTEST_MAIN(CardRoutinesSimTest)
#include "card_routines_sim_qtest.moc"
