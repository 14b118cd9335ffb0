// The evaluation page against the virtual reader on a pseudo-terminal mapped
// to COM1, through the real library; and an auto-read report from that reader
// reaching the log.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include "cards/registry.h"
#include "connection_bar.h"
#include "evaluation_page.h"
#include "support/page_test.h"

using namespace qxtest;

// Drives the evaluation page's controls and checks each action from two sides: the text the page
// logs or shows, and the state the virtual reader holds afterwards. One reader serves the whole
// run, while init() and cleanup() give each test function its own window. Control values therefore
// start afresh but changes to the reader carry over, so the tests that alter its serial number, RF
// field or Wiegand bytes put them back at the end. State() runs a lambda on the reader's state and
// hands back its result, both to inspect the reader and to rig it.
class EvaluationSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { StartReader(); }
    // Qt Test calls this before each test function and skips that function if a check here fails,
    // so a test can count on an open port. The baud rate is also read from the link itself, apart
    // from what the log claims.
    void init() {
        OpenWindow();
        QVERIFY(w_->StatusLines().contains("[4] Open port OK: COM1 Baud Rate: 115200"));
        QCOMPARE(sim_->Link().LineBaud(), 115200u);
    }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    void serialNumber() {
        // Both spies must exist before the click, as a QSignalSpy records only what is emitted
        // during its lifetime. One press has to give exactly one serial number signal, with the
        // text as its second argument, and one request to stop continuous reads.
        QSignalSpy copied(&(*w_)->Bench(), &qxtool::Workbench::readerSerialRead);
        QSignalSpy stopped(&(*w_)->Bench(), &qxtool::Workbench::continuousReadsStopRequested);
        Click("BuGetSerial");
        QCOMPARE(Find<QLineEdit>("EtReaderSerial")->text(), QStringLiteral("QXSIM001"));
        QCOMPARE(LastStatus(), Numbered("Get serial number - : QXSIM001"));
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.first().at(1).toString(), QStringLiteral("QXSIM001"));
        QCOMPARE(stopped.size(), 1);

        // 0x80 lies outside ASCII, so the eight bytes no longer form readable text and the edit
        // must show FFFFFFFF instead. Putting 'Q' back afterwards makes the shared reader answer
        // QXSIM001 again.
        State([](qxsim::ReaderState &s) { s.serial[0] = 0x80; });
        Click("BuGetSerial");
        QCOMPARE(Find<QLineEdit>("EtReaderSerial")->text(), QStringLiteral("FFFFFFFF"));
        State([](qxsim::ReaderState &s) { s.serial[0] = 'Q'; });
    }

    void setSerialNumberNeedsEightStorableCharacters() {
        // Four of the five texts below are exactly eight characters long, so a length check alone
        // would accept them; they must fail on an accented letter, a Chinese character, a micro
        // sign and a tab. The micro sign's literal is split because its hex escape would otherwise
        // swallow the letters B to F. The count taken here proves at the end that command 0x08 was
        // not sent.
        const int before = sim_->CountCommands(0x08);
        // Too short, and characters the reader cannot store (they used to go out as '?').
        const QString refused[] = {"ABCDEFG", QString::fromUtf8("ABCDEFG\xc3\xa9"),
                                   QString::fromUtf8("1234567\xe4\xb8\xad"),
                                   QString::fromUtf8("\xc2\xb5"
                                                     "BCDEFGH"),
                                   "ABC\tDEFG"};
        for (const QString &text : refused) {
            // Emptied for each text, so that the comparison below demands exactly one message per
            // click.
            w_->messages.clear();
            Find<QLineEdit>("EtReaderSerial")->setText(text);
            Find<QPushButton>("BuSetSerial")->click();  // hidden but still wired
            QCOMPARE(LastStatus(), Numbered("Please input 8 digit into Reader configuration Group box"));
            QCOMPARE(w_->messages, QStringList{"Warning!|Please input 8 digit into Reader configuration Group box"});
            QCOMPARE(Find<QLineEdit>("EtReaderSerial")->text(), text);  // nothing entered is lost
        }
        QCOMPARE(sim_->CountCommands(0x08), before);

        Find<QLineEdit>("EtReaderSerial")->setText("ABCDEFGH");
        Click("BuSetSerial");
        QCOMPARE(LastStatus(), Numbered("Set serial numberABCDEFGH(OK)"));
        QVERIFY(State([](qxsim::ReaderState &s) { return std::string(s.serial.begin(), s.serial.end()); }) ==
                "ABCDEFGH");
        // The reader outlives this window, so its usual serial number is written back for the
        // other tests.
        State([](qxsim::ReaderState &s) { std::copy_n("QXSIM001", 8, s.serial.begin()); });
    }

    void versions() {
        (*w_)->Bar()->ReaderAddress()->setCurrentIndex(0);
        Click("BuGetFVersion");
        QCOMPARE(Find<QLineEdit>("etFVersion")->text(), QStringLiteral("QXSIM-1.0 virtual reader"));
        QCOMPARE(LastStatus(), Numbered("Firmware  Version: QXSIM-1.0 virtual reader"));
        // Cleared first, so that the text checked below can only come from this click.
        Find<QLineEdit>("etAPIVersion")->clear();
        Click("BuGetAPIVersion");
        QCOMPARE(Find<QLineEdit>("etAPIVersion")->text(), QStringLiteral("Ver3.79 for RS232, USB and UDP Interface"));
        QCOMPARE(LastStatus(), Numbered("API Version -->Ver3.79 for RS232, USB and UDP Interface"));

        // Output-only edits take no typing.
        for (const char *name : {"etFVersion", "etAPIVersion", "Edit6"}) {
            auto *edit = Find<QLineEdit>(name);
            // The present text is remembered because the three edits hold different content, and
            // Edit6 has not been filled by this test.
            const QString shown = edit->text();
            QVERIFY2(edit->isReadOnly(), name);
            QTest::keyClicks(edit, "typed");
            QCOMPARE(edit->text(), shown);
        }
    }

    void leds() {
        Find<QCheckBox>("ChLED1")->click();
        QCOMPARE(LastStatus(), Numbered("Set LED Status (OK)"));
        // ChLED1 stands for bit value 1 and ChLED2 for 2, so both together give 3. The later
        // values follow: 3 without ChLED1 is 2, and without ChLED2 as well it is 0.
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.led_state; })), 1);
        Find<QCheckBox>("ChLED2")->click();
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.led_state; })), 3);
        // A change that is no click takes the same path: the accessibility "Toggle"
        // action, the keyboard and the program.
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(Find<QCheckBox>("ChLED1"));
        QVERIFY(box && box->actionInterface());
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(LastStatus(), Numbered("Set LED Status (OK)"));
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.led_state; })), 2);
        Find<QCheckBox>("ChLED2")->setFocus();
        QTest::keyClick(Find<QCheckBox>("ChLED2"), Qt::Key_Space);
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.led_state; })), 0);
        // setChecked() emits toggled() but not clicked(), so this passes only if the page reacts
        // to the change of state. Both boxes stay checked for the blink cases, which expect 3 in
        // the first byte.
        Find<QCheckBox>("ChLED1")->setChecked(true);
        Find<QCheckBox>("ChLED2")->setChecked(true);
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.led_state; })), 3);

        // The on time goes out divided by 100 with the remainder dropped: 250 becomes 2, 100
        // becomes 1, and 25500 becomes 255, the most a byte can hold. The cycle count goes out
        // unchanged.
        const struct { int turnOn, cycles, sentOn; } cases[] = {{250, 7, 2}, {25500, 255, 255}, {100, 4, 1}};
        for (const auto &c : cases) {
            Find<QSpinBox>("CSpTurnOn")->setValue(c.turnOn);
            Find<QSpinBox>("CSpCycle")->setValue(c.cycles);
            Click("BuBegin");
            QCOMPARE(LastStatus(), Numbered("The LED is blinking for the number of cycle!(OK)"));
            const auto sent = State([](qxsim::ReaderState &s) { return s.led_active; });
            QCOMPARE(int(sent[0]), 3);
            QCOMPARE(int(sent[1]), c.sentOn);
            QCOMPARE(int(sent[2]), c.cycles);
        }
    }

    void buzzer() {
        Find<QSpinBox>("CSpFirstOn")->setValue(300);
        Find<QSpinBox>("CSpFirstOff")->setValue(20);
        Find<QSpinBox>("CSpTwoOn")->setValue(5);
        Find<QSpinBox>("CSpTwoOff")->setValue(25500);
        Find<QSpinBox>("CSpBuzzerCycle")->setValue(9);
        Click("BuActiveBuzzer");
        QCOMPARE(LastStatus(), Numbered("Active Buzzer (OK)"));
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.buzzer_mode; })), 4);
        const auto pattern = State([](qxsim::ReaderState &s) { return s.buzzer_pattern; });
        // Unlike the LED on time, these values are not divided; only their low byte is expected.
        // 300 - 256 leaves 44, and 25500 - 99 * 256 leaves 156, while 20, 5 and 9 fit as they are.
        QCOMPARE(std::vector<int>(pattern.begin(), pattern.end()), (std::vector<int>{44, 20, 5, 25500 & 0xFF, 9}));

        Find<QRadioButton>("rdON")->setChecked(true);
        Click("BuActiveBuzzer");
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.buzzer_mode; })), 1);
        auto *off = Find<QRadioButton>("rdON");
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
        // lifted first. Without this rdON would stay on and the mode would still be 1.
        off->setAutoExclusive(false);
        off->setChecked(false);  // no button selected reads as "OFF"
        Click("BuActiveBuzzer");
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.buzzer_mode; })), 0);
    }

    void resetKeyPadAndRfField() {
        const unsigned resets = State([](qxsim::ReaderState &s) { return s.resets; });
        Click("BuReset");
        QCOMPARE(LastStatus(), Numbered("Call ReaderReset() OK! "));
        QCOMPARE(State([](qxsim::ReaderState &s) { return s.resets; }), resets + 1);

        sim_->Reader().PressKeys({'1', '2', '#'});
        Click("BuGetKey");
        // One press logs two lines, the result and then the keys. Numbering starts at 0, so with 7
        // lines in the log the first of the pair is [5].
        QCOMPARE(
            w_->StatusLines().mid(w_->StatusLines().size() - 2),
            (QStringList{QString("[%1]  Get key  (OK)!").arg((*w_)->Log().LineCount() - 2), Numbered(" key: 1 2 # ")}));
        QCOMPARE(Find<QLineEdit>("Edit6")->text(), QStringLiteral("1 2 # "));

        Find<QSpinBox>("CSActiveC_Ext")->setValue(3);
        Click("BuActiveC_Ext");
        QCOMPARE(LastStatus(), Numbered("Call RF_Field() OK! "));
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.rf_field; })), 3);
        State([](qxsim::ReaderState &s) { s.rf_field = 1; });
    }

    void failuresWithTheLinkClosed() {
        (*w_)->Bar()->OpenPortButton()->click();  // "Close Port"
        // Known texts are planted so that "left alone" and "emptied" can be told apart: the failed
        // serial number read keeps KEEPME12, while the failed key read clears Edit6.
        Find<QLineEdit>("Edit6")->setText("old");
        Find<QLineEdit>("EtReaderSerial")->setText("KEEPME12");
        const int lines = (*w_)->Log().LineCount();
        Click("BuGetSerial");  // -1 has no message: no line, edits unchanged
        QCOMPARE((*w_)->Log().LineCount(), lines);
        QCOMPARE(Find<QLineEdit>("EtReaderSerial")->text(), QStringLiteral("KEEPME12"));
        // ... but the status bar says why, until the next action.
        QCOMPARE((*w_)->statusBar()->currentMessage(), QStringLiteral("No port open"));
        Click("BuGetFVersion");
        QCOMPARE(LastStatus(), Numbered("GetVersionNum() fail!"));
        QCOMPARE((*w_)->statusBar()->currentMessage(), QString());
        Click("BuBegin");
        QCOMPARE(LastStatus(), Numbered("The LED is blinking for the number of cycle!(failed)!"));
        Click("BuGetKey");
        QCOMPARE(LastStatus(), Numbered(" key: "));
        QCOMPARE(Find<QLineEdit>("Edit6")->text(), QString());
        Click("BuActiveC_Ext");
        QCOMPARE(LastStatus(), Numbered("Call RF_Field() Failed !"));
    }

    void autoReadReportFromTheReader() {
        // Bit 0x10 is set in both the stored record and the current status before the loop starts.
        // The other bits of the record byte are kept, here and when the bit is cleared at the end.
        State([](qxsim::ReaderState &s) {
            s.wiegand_record[3] |= 0x10;
            s.wiegand_status = 0x10;
        });
        QVERIFY(AutoRead_Run() == 0);
        // Counted after the loop has started and before the card appears, so the report begins at
        // this index.
        const int lines = (*w_)->Log().LineCount();
        sim_->Reader().AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "0A0B0C0D"}}), "card2");
        // The report arrives while the event loop runs, so the check is repeated for up to 5
        // seconds. It asks for at least three lines, as further lines may follow before the loop
        // is stopped.
        QTRY_VERIFY_WITH_TIMEOUT((*w_)->Log().LineCount() >= lines + 3, 5000);
        AutoRead_Stop();
        const QStringList report = (*w_)->Log().Lines().mid(lines, 3);
        QVERIFY2(report[0].endsWith(" Bytes have read:"), qPrintable(report[0]));
        // Two hex digits make one byte, so a data line of 8 digits must be announced as "4 Bytes
        // have read:".
        QCOMPARE(report[0], QString("%1 Bytes have read:").arg(report[1].size() / 2));
        QVERIFY2(report[1].contains("0A0B0C0D"), qPrintable(report[1]));
        QCOMPARE(report[2], QString());
        sim_->Reader().RemoveCard("card2");
        State([](qxsim::ReaderState &s) {
            s.wiegand_record[3] &= ~0x10;
            s.wiegand_status = 0;
        });
    }
};

int main(int argc, char **argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; "offscreen"
    // lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EvaluationSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "evaluation_sim_qtest.moc"
