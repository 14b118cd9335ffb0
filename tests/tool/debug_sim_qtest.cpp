// The Debug page against the virtual reader through the real library: host
// commands through GenericCMD, raw receive, the memory register window and
// the RC500 EEPROM.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "links/faults.h"
#include "support/page_test.h"

using namespace qxtest;

// Works the page's controls and checks the result in three places: the newest log line, the edits
// and the virtual reader's memory, which State reads or changes directly. The reader is started
// once for the run, while a window is opened and closed around each test. Tests therefore put
// known bytes into the memory they are about to read and take command counts before the step under
// test, comparing against those and not against zero.
class DebugSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { StartReader(); }
    void init() { OpenWindow(); }
    void cleanup() { CloseWindow(); }
    void cleanupTestCase() { Finish(); }

    // The second byte of a prepared command counts the bytes after it: "C6 04" is followed by
    // four, "C7 05" by five.
    void preparedHostCommandsSendTheirDataLength() {
        auto *list = Find<QComboBox>("CB_HostCMD1");
        QCOMPARE(list->count(), 9);
        QCOMPARE(Find<QComboBox>("CB_HostCMD2")->count(), 6);
        QCOMPARE(Find<QComboBox>("CB_HostCMD2")->itemText(0), list->itemText(0) + " ");
        State([](qxsim::ReaderState &s) {
            // Rising values A0 to AF make a wrong start, order or length visible in the reply.
            for (int i = 0; i < 16; ++i)
                s.parts.memory.rc500[0x1000 + i] = uint8_t(0xA0 + i);
        });
        list->setCurrentIndex(6);  // "C6 04 00 10 00 10 :READE2  ": read 16 bytes from 0x1000
        Click("B_SendCMD1");
        QCOMPARE(LastStatus(), Numbered("CMD Acknowledge : 00,A0,A1,A2,A3,A4,A5,A6,A7,A8,A9,AA,AB,AC,AD,AE,AF,"));

        list->setCurrentIndex(7);  // "C7 05 00 10 00 01 FF :WRITEE2"
        Click("B_SendCMD1");
        QCOMPARE(LastStatus(), Numbered("CMD Acknowledge : 00,"));
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.parts.memory.rc500[0x1000]; })), 0xFF);
        // The neighbour keeps its seeded A1, so the write touched one byte only.
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.parts.memory.rc500[0x1001]; })), 0xA1);
    }

    void hostCommandTextThatIsNotHexSendsNothing() {
        const int before = sim_->CountCommands(0xC6);
        Find<QComboBox>("CB_HostCMD1")->setCurrentIndex(0);  // the format line
        Click("B_SendCMD1");
        QVERIFY2(LastStatus().contains("not hex"), qPrintable(LastStatus()));
        Find<QComboBox>("DebugBox")->setEditText("C6 04 0G 10 00 10");
        Click("Send_Receive");
        QVERIFY2(LastStatus().contains("not hex"), qPrintable(LastStatus()));
        QCOMPARE(sim_->CountCommands(0xC6), before);

        // Without "Enable received" nothing is awaited: the block is acknowledged as sent.
        Find<QComboBox>("DebugBox")->setEditText("C6 04 00 10 00 01");
        Click("Send_Receive");
        QCOMPARE(LastStatus(), Numbered("CMD Acknowledge : C6,04,00,10,"));
        // Nothing waited for the reader here, so the count may rise a little later; hence the
        // retrying compare.
        QTRY_COMPARE(sim_->CountCommands(0xC6), before + 1);
        Click("Read_Receive");  // collects the reply the reader sent meanwhile
        QTRY_VERIFY(Find<QPushButton>("Read_Receive")->isEnabled());
        // The number in brackets must equal the log's line count, which ties the check to the
        // newest line.
        QVERIFY2(LastStatus().startsWith(QString("[%1] 02,").arg((*w_)->Log().LineCount())), qPrintable(LastStatus()));
        Click("Read_Receive");  // nothing more arrives: an empty line
        QTRY_VERIFY(Find<QPushButton>("Read_Receive")->isEnabled());
        QCOMPARE(LastStatus(), Numbered(""));
    }

    void registerWindow() {
        State([](qxsim::ReaderState &s) {
            s.parts.memory.xdata[0xBF02] = 0x5A;
            s.parts.memory.xdata[0xBF00] = 0x3C;
        });
        const int lines = (*w_)->Log().LineCount();
        Click("regRead");
        QCOMPARE(Find<QLineEdit>("Edit11")->text(), QString("5A"));
        Find<QLineEdit>("Edit10")->setText("BF");
        // Two digits are the high byte alone: "BF" reads 0xBF00, whose 3C differs from the 5A at
        // 0xBF02.
        Click("regRead");
        QCOMPARE(Find<QLineEdit>("Edit11")->text(), QString("3C"));
        Find<QLineEdit>("Edit10")->setText("1234");
        Find<QLineEdit>("Edit11")->setText("7");
        Click("regWrite");
        QCOMPARE(int(State([](qxsim::ReaderState &s) { return s.parts.memory.xdata[0x1234]; })), 0x07);
        QCOMPARE(Find<QLineEdit>("Edit11")->text(), QString("07"));
        // Successful register reads and writes show in the edit and add no log line.
        QCOMPARE((*w_)->Log().LineCount(), lines);

        // An odd count of digits has no clear high byte ("B" is not 0x0B00): refused, nothing sent.
        const int exchanges = sim_->CountCommands(0xD3);
        for (const char *bad : {"XY", "B", "BF0", ""}) {
            Find<QLineEdit>("Edit10")->setText(bad);
            Click("regRead");
            QCOMPARE(LastStatus(), Numbered("Address(Hex) - needs two or four hex digits (high byte first, for example "
                                            "BF or BF02); nothing was sent"));
        }
        QCOMPARE(sim_->CountCommands(0xD3), exchanges);
    }

    void rc500Eeprom() {
        // A guard byte just behind the range: a count of 3 from 0x1000 may change 0x1000 to 0x1002
        // only.
        State([](qxsim::ReaderState &s) { s.parts.memory.rc500[0x1003] = 0x11; });
        Find<QLineEdit>("Edit2")->setText("10");
        Find<QLineEdit>("Edit8")->setText("C3");
        Find<QSpinBox>("CSpinEdit3")->setValue(3);
        Click("Button8");
        const auto rc500 = State([](qxsim::ReaderState &s) { return s.parts.memory.rc500; });
        QCOMPARE(int(rc500[0x1000]), 0xC3);
        QCOMPARE(int(rc500[0x1002]), 0xC3);
        QCOMPARE(int(rc500[0x1003]), 0x11);
        // Overwrites the edit so that C3 can only come back from the reader.
        Find<QLineEdit>("Edit8")->setText("00");
        Click("Button7");
        QCOMPARE(Find<QLineEdit>("Edit8")->text(), QString("C3"));

        // A marker value: neither a lost reply nor a refused count of 0 may overwrite what the
        // edit shows.
        Find<QLineEdit>("Edit8")->setText("9A");
        sim_->Link().Faults().Once({qxsim::FaultKind::NoReply});
        Click("Button7");
        QCOMPARE(Find<QLineEdit>("Edit8")->text(), QString("9A"));
        Find<QSpinBox>("CSpinEdit3")->setValue(0);  // refused by the reader
        Click("Button7");
        QCOMPARE(Find<QLineEdit>("Edit8")->text(), QString("9A"));
    }
};

QTEST_MAIN(DebugSimTest)
#include "debug_sim_qtest.moc"
