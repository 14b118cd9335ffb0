// The "Kite Config Tool" page in its special mode ("Config"/"SQLeixbngvln") against the virtual
// reader: the start values, "wiegand37" sent as 7, the data windows and "Read", and the beep-and-LED
// toggle.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

// Follows the page from its start values through "Set" and "Read" to the toggle, checking the
// widgets, the log and the bytes held by the virtual reader. The slots run in this order and build
// on each other: the first selects the serial output that enables "Read", and the record sent by
// the second includes window lengths it never sets itself. The third needs that enabled button. A
// new slot that touches these controls belongs after them or must put the values back.
class KiteConfigToolSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { Start("[Config]\nSQLeixbngvln=SQLeixbngvln\n"); }
    void cleanupTestCase() {
        Snapshot("TabKiteConfigKite1", "kite_config_tool_special");
        Finish();
    }

    void specialModeStartValues() {
        auto *serial = Find<QComboBox>("KiteToolSerialOutput");
        QCOMPARE(serial->count(), 4);
        QCOMPARE(serial->currentText(), QStringLiteral("HEX"));
        QCOMPARE(Find<QComboBox>("KiteToolFormat")->currentText(), QStringLiteral("Clock & Data 10"));
        QVERIFY(Find<QCheckBox>("KiteToolCsnReverse")->isChecked());
        // isVisibleTo asks whether the panel would show if the page did, so the answer does not
        // depend on which page is in front.
        QVERIFY(!Find<QWidget>("KiteToolStandardPanel")->isVisibleTo(Page("TabKiteConfigKite1")));
        QCOMPARE(Find<QSpinBox>("SpData1Len")->value(), 32);
        QCOMPARE(Find<QSpinBox>("SpData2Len")->value(), 8);
        QVERIFY(!Find<QPushButton>("btKiteToolRead")->isEnabled());
        // Index 3 is what enables "Read" and the window fields; it stays selected for the later
        // slots.
        serial->setCurrentIndex(3);
        QVERIFY(Find<QPushButton>("btKiteToolRead")->isEnabled());
        QVERIFY(Find<QSpinBox>("SpData2Start")->isEnabled());
    }

    void setSendsTheSpecialRecord() {
        Find<QComboBox>("KiteToolFormat")->setCurrentText("wiegand37");
        Find<QComboBox>("KiteToolSpecialBlock")->setCurrentText("42");
        Find<QLineEdit>("KiteToolSpecialKeyA")->setText("C0 C1 C2 C3 C4 C5");
        Find<QSpinBox>("SpData1Start")->setValue(8);
        Click("btKiteToolSet");
        QCOMPARE(LastStatuses(2), (QStringList{QString("[%1]  MF_StoreKeyToEE() OK ").arg((*w_)->Log().LineCount() - 2),
                                               Numbered(" Wiegand Mode  ---ok!")}));
        // Starts with the format code and the block. The last four are start and length of the two
        // data windows: 8 and 32, then 0 and 8.
        const int expected[11] = {7, 42, 0x26, 0x13, 1, 0x1F, 0, 8, 32, 0, 8};
        for (int i = 0; i < 11; ++i)
            QCOMPARE(Setting(i), expected[i]);
        // This page stores its key in slot 10.
        QCOMPARE(State([](qxsim::ReaderState &s) { return s.key_eeprom[10][0]; }),
                 (std::array<uint8_t, 6>{0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5}));

        Find<QComboBox>("KiteToolFormat")->setCurrentText("Clock & Data 10AD");
        Click("btKiteToolSet");
        QCOMPARE(Setting(0), 0x24);
    }

    void readFormatData() {
        // 32 + 4 = 36 bits, rounded up to whole bytes: four hold 32 bits, so a fifth is needed for
        // the last 4.
        Find<QSpinBox>("SpData1Len")->setValue(32);
        Find<QSpinBox>("SpData2Len")->setValue(4);
        Click("btKiteToolRead");
        // The reader answers with the first card's UID; two windows of 32 and 4 bits are 5 bytes.
        QCOMPARE((*w_)->Log().Lines().mid((*w_)->Log().LineCount() - 3),
                 (QStringList{"", "Read_FormatData OK!", "A1, B2, C3, D4, 00"}));
    }

    void beepAndLedToggle() {
        auto *beep = Find<QPushButton>("KiteToolBeepLed");
        beep->click();
        // 17 and 19 differ only in the bit worth 2, which is the one this button switches.
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), 17);
        QCOMPARE(LastStatus(), Numbered("Beep&&LED Enable( OK --0)"));
        beep->click();
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), 19);
        // "&&" is how Qt writes a plain '&' in a button caption; text() returns both characters,
        // and the log line carries both as well.
        QCOMPARE(beep->text(), QStringLiteral("Beep&&LED Disable"));
        QCOMPARE(LastStatus(), Numbered("Beep&&LED Disable( OK --0)"));
    }
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KiteConfigToolSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "kite_config_tool_sim_qtest.moc"
