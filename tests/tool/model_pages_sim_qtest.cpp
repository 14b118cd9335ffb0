// The Finch, Raven and Wren pages against the virtual reader: the Finch hex display lines and the
// beep-and-LED toggle, the Raven record built from the Kite page's settings (its UART bit follows the
// link), and the Wren Wiegand status and external ports.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

// Drives the real pages through their widgets, then compares the log line, the button or box
// states and the bytes held by the virtual reader. One window and one reader serve the whole run,
// and Qt Test calls the slots in the order they are declared, so whatever a test leaves in a
// widget, in the bench or in the reader is still there for the next one. A new test should set the
// inputs it depends on and put back shared state such as the port name.
class ModelPagesSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { Start(); }
    // Runs after the last test, so the pages are captured with the values the tests left in them.
    void cleanupTestCase() {
        Snapshot("TabFinchConfig", "finch_config");
        Snapshot("TabRavenConfig", "raven_config");
        Snapshot("TabWrenConfig", "wren_config");
        Snapshot("tsPloverFingerprint", "plover_fingerprint");
        Snapshot("TabKiteConfigKite1", "kite_config_tool");
        Finish();
    }

    void finchDisplayLinesAreHexDigits() {
        auto *line1 = Find<QLineEdit>("FinchLcdLine1");
        line1->setText("414");
        Find<QLineEdit>("FinchLcdLine2")->setText("");
        Click("FinchWriteLcd");
        // An odd number of digits is filled up with a trailing zero, and the edit shows the
        // result: 414 becomes 4140, the bytes 0x41 and 0x40.
        QCOMPARE(line1->text(), QStringLiteral("4140"));
        QCOMPARE(LastStatus(), Numbered("change LCD display -( OK --0)"));
        // Each display line is 16 bytes here, the first at offset 0 and the second at offset 64.
        // Unused places hold spaces, so the empty second line has to read as 16 of them.
        const std::string lcd = State([](qxsim::ReaderState &s) { return s.lcd; });
        QCOMPARE(QByteArray::fromStdString(lcd.substr(0, 16)), QByteArray("\x41\x40              "));
        QCOMPARE(QByteArray::fromStdString(lcd.substr(64, 16)), QByteArray(16, ' '));

        // The key filter: lower case turns upper case, anything else is refused.
        line1->clear();
        // Real key events are needed for this check, because setText() does not pass through a key
        // filter.
        QTest::keyClicks(line1, "ab-g1");
        QCOMPARE(line1->text(), QStringLiteral("AB1"));
    }

    void finchBeepAndLedToggle() {
        auto *beep = Find<QPushButton>("FinchBeepLed");
        QCOMPARE(beep->text(), QStringLiteral("Beep&&LED Disable"));
        // The caption names what the next click will do, so it changes along with the status. 17
        // is 0x11 and 19 is 0x13: the toggle moves only bit 0x02, and the second click brings back
        // the starting caption. The doubled ampersand is how Qt shows a single one in a button
        // text.
        const struct {
            int status;
            const char *caption, *line;
        } clicks[] = {{17, "Beep&&LED Enable", "Disenable Beep & LED fails( OK --0)"},
                      {19, "Beep&&LED Disable", "Enable Beep & LED fails( OK --0)"}};
        for (const auto &c : clicks) {
            beep->click();
            QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), c.status);
            QCOMPARE(beep->text(), QString(c.caption));
            QCOMPARE(LastStatus(), Numbered(c.line));
        }
    }

    void finchSetSendsItsOwnRecord() {
        Find<QComboBox>("FinchFormat")->setCurrentText("SPI");
        // Counted before the click, so that the last comparison proves the Set button sent no
        // command 0x47.
        const int stores = sim_->CountCommands(0x47);
        Click("btFinchSet");
        QCOMPARE(LastStatus(), Numbered(" Wiegand Mode  ---ok!"));
        QCOMPARE(Setting(0), 0x31);
        QCOMPARE(Setting(1), 0);
        QCOMPARE(Setting(2), 0x26);
        QCOMPARE(Setting(3), 0x13);  // "LED / Buzzer Controlle(By external)" starts ticked here
        QCOMPARE(sim_->CountCommands(0x47), stores);
    }

    void ravenTakesTheKitePagesSettings() {
        Find<QComboBox>("KiteFormat")->setCurrentText("ABA Tack1");
        Find<QCheckBox>("KiteCsnReverse")->setChecked(true);  // the Raven record always clears it
        Find<QLineEdit>("RavenBlock")->setText("200");
        Find<QLineEdit>("RavenKeyA")->setText("01 02 03 04 05 06");
        auto &bench = (*w_)->Bench();
        // The pair type is deduced with the literals decayed to pointers, which is why "COM1" and
        // "USB" can share one list despite their different lengths. Only bit 0x02 of byte 5
        // differs between the two links: 0x06 over the COM port, 0x04 over USB.
        for (auto [port, byte5] : {std::pair{"COM1", 0x06}, std::pair{"USB", 0x04}}) {
            bench.state.portName = port;
            const int lines = (*w_)->Log().LineCount();
            Click("btRavenSet");
            QCOMPARE((*w_)->Log().LineCount(), lines + 2);  // no line for the key store
            QCOMPARE(LastStatus(), Numbered(" Auto-Read  ---ok!"));
            QCOMPARE(Setting(0), 0x20);
            QCOMPARE(Setting(1), 200);
            QCOMPARE(Setting(5), byte5);
        }
        // The bench is shared with the tests that follow, so the port name must not stay on "USB".
        bench.state.portName = "COM1";
        // Block 200 lies in sector 36: blocks 0 to 127 form 32 sectors of four, and from 128 on a
        // sector has 16 blocks, so 32 + (200 - 128) / 16 gives 36.
        const auto key = State([](qxsim::ReaderState &s) { return s.key_eeprom[36][0]; });
        QCOMPARE(key, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    }

    void wrenWiegandStatusAndPorts() {
        const struct {
            bool enable, internal, external;
            // The internal box accounts for bit 0x02 (0x13 against 0x11). With the reader disabled
            // the whole status is 0, whatever the other two boxes say.
            int status;
        } cases[] = {{true, true, true, 0x13}, {true, false, true, 0x11}, {false, true, true, 0}};
        for (const auto &c : cases) {
            Find<QCheckBox>("WrenEnableReader")->setChecked(c.enable);
            Find<QCheckBox>("WrenBeepIntControl")->setChecked(c.internal);
            Find<QCheckBox>("WrenBeepExtControl")->setChecked(c.external);
            Click("btWrenSet");
            QCOMPARE(LastStatus(), Numbered("Set Wiegand Mode (OK )"));
            QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), c.status);
        }

        Find<QCheckBox>("WrenOutputPort1")->setChecked(true);  // port 1 becomes an output
        QVERIFY(!Find<QCheckBox>("WrenInputPort1")->isChecked());
        Click("btWrenSetPort");
        QCOMPARE(LastStatus(), Numbered("Set port information (OK)!"));
        // A set bit stands for an input, so making port 1 an output clears bit 1 and leaves 101 in
        // binary.
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.ext_port); }), 0x05);

        // Bits 0 to 2 fill the input boxes and bits 4 to 6 the output boxes. 0x62 has 2 in the low
        // half, which is input 1, and 6 in the high half, which is outputs 1 and 2. A reading may
        // therefore tick both boxes of port 1, although ticking one by hand clears the other.
        State([](qxsim::ReaderState &s) { s.port_inputs = 0x62; });
        Click("btWrenGetPort");
        QCOMPARE(LastStatus(), Numbered("Get port information (OK)!"));
        const bool expected[2][3] = {{false, true, false}, {false, true, true}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Find<QCheckBox>(QString("WrenInputPort%1").arg(i))->isChecked(), expected[0][i]);
            QCOMPARE(Find<QCheckBox>(QString("WrenOutputPort%1").arg(i))->isChecked(), expected[1][i]);
        }
    }

    void kiteConfigToolStandardRecordKeepsTheHiddenBoxesTicked() {
        Find<QComboBox>("KiteToolFormat")->setCurrentText("I2C");
        Find<QLineEdit>("KiteToolStandardBlock")->setText("127");
        Find<QSpinBox>("SpData1Len")->setValue(16);
        Click("btKiteToolSet");
        QCOMPARE(LastStatus(), Numbered(" Wiegand Mode  ---ok!"));
        // Byte 1 is the block and byte 8 the data length set above; the other values come from the
        // format and from boxes this test does not touch.
        const int expected[11] = {0x30, 127, 0x26, 0x13, 1, 0x06, 0, 0, 16, 0, 4};
        for (int i = 0; i < 11; ++i)
            QCOMPARE(Setting(i), expected[i]);
        QCOMPARE(State([](qxsim::ReaderState &s) { return s.key_eeprom[32][0]; }),
                 (std::array<uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }

    // The button is checked straight after each text change, without waiting, so the page has to
    // update it directly from the change and not from a timer.
    void fingerprintPageVerifyFollowsTheTemplate() {
        auto *verify = Find<QPushButton>("btVerifyFingerprint");
        QVERIFY(!verify->isEnabled());
        Find<QPlainTextEdit>("MemoTemplateData")->setPlainText("0A 0B");
        QVERIFY(verify->isEnabled());
        Find<QPlainTextEdit>("MemoTemplateData")->clear();
        QVERIFY(!verify->isEnabled());
        Find<QPlainTextEdit>("MemoReaderInformation")->setPlainText("Put finger 1st time");
        Click("btClearInformation");
        QCOMPARE(Find<QPlainTextEdit>("MemoReaderInformation")->toPlainText(), QString());
    }
};

int main(int argc, char **argv) {
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModelPagesSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "model_pages_sim_qtest.moc"
