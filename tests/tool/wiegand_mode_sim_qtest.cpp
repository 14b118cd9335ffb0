// The shared output-settings routines against the virtual reader: ApplyWiegandMode lays out and sends
// the record (and stores the block's key in the right slot), LoadWiegandMode puts a record the reader
// holds back into the controls.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "connection_bar.h"
#include "support/page_test.h"
#include "wiegand_mode.h"

using namespace qxtest;
using qxtool::OutputSettings;

namespace {

// A Heron-style set of controls, as a page would hold them.
struct Controls {
    // The widgets are plain members without a parent, so they live and die with the struct.
    // QWidget can't be copied, which also keeps the addresses stored in c valid.
    QComboBox serial, format, keyOutput, dataOutput, iso15693;
    QCheckBox csn, enable, external, uart, idle, beepLed, keyBeep;
    QSpinBox block;
    QLineEdit key;
    QRadioButton type0, type1, type2;
    QButtonGroup types;
    qxtool::WiegandControls c;

    Controls() {
        serial.addItems(qxtool::SerialOutputItems());
        format.addItems(qxtool::HeronFormatItems());
        keyOutput.addItems(qxtool::KeyOutputItems());
        dataOutput.addItems(qxtool::DataOutputItems());
        iso15693.addItems(qxtool::Iso15693BlockItems());
        // A QSpinBox ends at 99 by default and would clamp the blocks 126, 127 and 200 used below.
        block.setRange(0, 256);
        key.setText("FFFFFFFFFFFF");
        // The ids are what ends up in the record: with type2 checked, its eighth byte is 2.
        types.addButton(&type0, 0);
        types.addButton(&type1, 1);
        types.addButton(&type2, 2);
        type0.setChecked(true);
        // Filled by position, so the order must follow the declaration of WiegandControls. Two
        // check boxes exchanged here would still compile and would set each other's bits. The
        // first entry stays null.
        c = {nullptr, &serial, &format,  &keyOutput, &dataOutput, &csn, &enable,   &external,
             &uart,   &idle,   &beepLed, &keyBeep,   &block,      &key, &iso15693, &types};
    }
};

}  // namespace

// The reader is started once for the whole class, so its record, keys, command counts and log
// carry over from test to test. The tests therefore compare counts with a value taken beforehand,
// or look only at the last log lines.
class WiegandModeSimTest : public QObject, public PageTest {
    Q_OBJECT

    OutputSettings Held() {
        // Copies the eleven settings straight out of the virtual reader, so that a check on
        // ApplyWiegandMode doesn't depend on LoadWiegandMode.
        return sim_->Reader().With([](qxsim::ReaderState &s) {
            OutputSettings r{};
            for (int i = 0; i < 11; ++i)
                r[size_t(i)] = s.Setting(i);
            return r;
        });
    }
    std::array<uint8_t, 6> SlotKey(int slot) {
        // Looks at entry 0 of the slot, which is where the key for the block is expected.
        return sim_->Reader().With([slot](qxsim::ReaderState &s) { return s.key_eeprom[size_t(slot)][0]; });
    }

private slots:
    void initTestCase() { Start(); }
    void cleanupTestCase() { Finish(); }

    void formatTables() {
        // The code can't be computed from the index: 3 and 6 map to themselves, but 13 gives 7 and
        // 12 gives 0x31. No selection (-1) with an unknown text gives 0.
        const struct {
            int index;
            const char *text;
            int code;
        } kite[] = {{8, "ABA Tack2", 0x21}, {6, "wiegand56", 6},  {3, "Wiegand34", 3},
                    {12, "SPI", 0x31},      {13, "wiegand37", 7}, {14, "Clock & Data 10AD", 0x24},
                    {-1, "no such", 0}};
        for (const auto &k : kite)
            QCOMPARE(qxtool::KiteFormatCode(k.index, k.text), k.code);
        QCOMPARE(qxtool::HeronFormatText(0x24), QStringLiteral("C&D 10(5 byte)"));
        QCOMPARE(qxtool::HeronFormatText(0x22), QStringLiteral("C&D 8(3 byte)"));
        // A code without an entry gives an empty text.
        QCOMPARE(qxtool::HeronFormatText(0x26), QString());
        QCOMPARE(qxtool::WiegandStatusByte(true, true, true), 0x13);
        // With the first flag off the whole byte is 0, whatever the other two say.
        QCOMPARE(qxtool::WiegandStatusByte(false, true, true), 0);
    }

    void applySendsTheRecordAndStoresTheKeyInTheBlocksSlot() {
        // The slot follows the sectors of the card: block 5 is in slot 5 / 4 = 1 and block 126 in
        // 126 / 4 = 31, while block 200 lies among the 16-block sectors, in 32 + (200 - 128) / 16
        // = 36.
        const struct { int block, slot; } cases[] = {{126, 31}, {127, 32}, {200, 36}, {5, 1}};
        for (const auto &k : cases) {
            Controls c;
            c.format.setCurrentText("wiegand50");
            c.block.setValue(k.block);
            // The last two digits of the key come from the block number, 26 for block 126 and 05
            // for block 5, so a key left in a slot by another case is not mistaken for this one.
            c.key.setText(QString("A0A1A2A3A4%1").arg(k.block % 100, 2, 10, QChar('0')));
            c.idle.setChecked(true);
            c.enable.setChecked(true);
            c.beepLed.setChecked(true);
            c.keyOutput.setCurrentIndex(2);
            c.keyBeep.setChecked(true);
            c.serial.setCurrentIndex(2);
            c.dataOutput.setCurrentIndex(1);
            c.iso15693.setCurrentText("255");
            c.type2.setChecked(true);
            QCOMPARE(qxtool::ApplyWiegandMode(Bench(), c.c, true), 0);
            // In order: the format code, the block, 0x26 for the checked idle box, 0x12 for enable
            // and beep/LED without external, serial output 2, the remaining boxes and lists packed
            // into 0x34, the ISO 15693 block 255, and type 2.
            QCOMPARE(Held(), (OutputSettings{7, uint8_t(k.block), 0x26, 0x12, 2, 0x34, 255, 2, 0, 0, 0}));
            const auto key = SlotKey(k.slot);
            // Reads the two decimal digits as hex again: block 126 gives 2 * 16 + 6 = 0x26.
            QCOMPARE(key[5], uint8_t((k.block % 100) / 10 * 16 + k.block % 10));
            // The key is stored before the record is sent, and each of the two steps logs its own
            // line in that order.
            QCOMPARE(w_->StatusLines().mid(w_->StatusLines().size() - 2),
                     (QStringList{QString("[%1]  Set Reader Mifare block OK ").arg((*w_)->Log().LineCount() - 2),
                                  Numbered("Set output format OK !")}));
        }
    }

    void blockZeroStoresNoKeyAndABadKeySendsNothing() {
        Controls c;
        c.key.setText("123");  // not read for block 0
        // 0x47 stores a key and 0x18 sends the record. Both are counted from here, and the store
        // count is checked only at the end, so it covers the block 0 call as well as the bad keys.
        const int stores = sim_->CountCommands(0x47), sends = sim_->CountCommands(0x18);
        QCOMPARE(qxtool::ApplyWiegandMode(Bench(), c.c, false), 0);
        QCOMPARE(sim_->CountCommands(0x18), sends + 1);
        QCOMPARE(Held()[1], uint8_t(0));
        // The idle box is unchecked here, which gives 0x52 in place of the 0x26 seen above.
        QCOMPARE(Held()[2], uint8_t(0x52));

        // Leaves exactly one message for each of the three bad keys to be counted after the loop.
        w_->messages.clear();
        // Eleven digits, a G among twelve characters, and twelve characters that include spaces:
        // the last two have the right length, so a check of the length alone would accept them.
        for (const char *bad : {"FFFFFFFFFFF", "FFFFFFFFFFFG", "FF FF FF FF "}) {
            c.block.setValue(8);
            c.key.setText(bad);
            QCOMPARE(qxtool::ApplyWiegandMode(Bench(), c.c, true), -1);
            QCOMPARE(c.key.text(), QString(bad));
        }
        QCOMPARE(w_->messages.size(), 3);
        // The one send is that of block 0; a refused key stops the call before the record goes
        // out.
        QCOMPARE(sim_->CountCommands(0x18), sends + 1);
        QCOMPARE(sim_->CountCommands(0x47), stores);
    }

    void loadPutsTheReadersRecordIntoTheControls() {
        sim_->Reader().With([](qxsim::ReaderState &s) {
            // Put into the reader directly, without ApplyWiegandMode. This record has thirteen
            // bytes and the settings eleven: 0x55 and 0xAA are not part of the settings compared
            // at the end of the test.
            s.wiegand_record = {0x24, 9, 0x26, 0x13, 0x55, 0xAA, 1, 0x0F, 17, 1, 0, 0, 0};
        });
        Controls c;
        c.key.setText("FFFFFFFFFFFF");
        QCOMPARE(qxtool::LoadWiegandMode(Bench(), c.c), 0);
        QCOMPARE(c.format.currentText(), QStringLiteral("C&D 10(5 byte)"));
        QCOMPARE(c.block.value(), 9);
        // 0x26 checks the idle box, and 0x13 checks enable, external and beep/LED together.
        QVERIFY(c.idle.isChecked() && c.enable.isChecked() && c.external.isChecked() && c.beepLed.isChecked());
        QCOMPARE(c.keyOutput.currentIndex(), 0);
        QVERIFY(c.csn.isChecked() && c.uart.isChecked() && c.keyBeep.isChecked());
        QCOMPARE(c.serial.currentIndex(), 1);
        QCOMPARE(c.dataOutput.currentIndex(), 0);
        QCOMPARE(c.iso15693.currentText(), QStringLiteral("17"));
        QVERIFY(c.type1.isChecked());
        // Loading empties the key field, which held a key before the call. A key must be typed in
        // again before a record with a nonzero block can be applied.
        QCOMPARE(c.key.text(), QString());
        QCOMPARE(LastStatus(), Numbered("Get output format OK !"));

        // What LoadWiegandMode read, ApplyWiegandMode sends back unchanged (with a key for block 9).
        c.key.setText("FFFFFFFFFFFF");
        QCOMPARE(qxtool::ApplyWiegandMode(Bench(), c.c, false), 0);
        QCOMPARE(Held(), (OutputSettings{0x24, 9, 0x26, 0x13, 1, 0x0F, 17, 1, 0, 0, 0}));
    }

    // The port is closed for this test and opened again at the end, because the whole class shares
    // one connection.
    void loadFailureLeavesTheControls() {
        (*w_)->Bar()->OpenPortButton()->click();  // "Close Port": no link
        Controls c;
        // An index other than the initial one, so a load that reset the list before failing would
        // be noticed.
        c.format.setCurrentIndex(3);
        c.key.setText("FFFFFFFFFFFF");
        const int lines = (*w_)->Log().LineCount();
        QCOMPARE(qxtool::LoadWiegandMode(Bench(), c.c), -1);
        QCOMPARE((*w_)->Log().LineCount(), lines);  // -1 has no message
        QCOMPARE(c.format.currentIndex(), 3);
        QCOMPARE(c.key.text(), QStringLiteral("FFFFFFFFFFFF"));
        (*w_)->Bar()->OpenPortButton()->click();
    }
};

// The platform must be set before QApplication is constructed, since that is when Qt loads its
// platform plugin; offscreen lets the widgets work without a display.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WiegandModeSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wiegand_mode_sim_qtest.moc"
