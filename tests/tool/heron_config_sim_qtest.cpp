// The "Heron Config" page against the virtual reader: "SET" and "GET" through the shared Wiegand
// routines, "Run" with the reader's Wiegand status, and the "Default setting" dialog, which puts
// the controls back and sends nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

// Works the page's SET, GET, Run, default and DESFire buttons and compares the log and the
// controls with what the virtual reader has stored. Start() runs once and there is no init(), so a
// single window and reader serve all tests, and controls as well as reader state carry over from
// one test to the next in the order declared. A test therefore sets the values it depends on
// first, and takes command counts before acting so that only its own traffic is judged.
class HeronConfigSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { Start(); }
    void cleanupTestCase() {
        Snapshot("tabHeron", "heron_config");
        Finish();
    }

    void setSendsTheRecord() {
        Find<QComboBox>("HeronFormat")->setCurrentText("wiegand50");
        Find<QSpinBox>("HeronBlock")->setValue(0);
        // Taken before the click, since the reader's count covers the whole run; an equal count
        // afterwards means SET sent no 0x47.
        const int stores = sim_->CountCommands(0x47);
        Click("btHeronSet");
        QCOMPARE(LastStatus(), Numbered("Set output format OK !"));
        QCOMPARE(Setting(0), 7);
        QCOMPARE(Setting(3), 0x12);                   // Reader Enable, Beep&LED Enable
        QCOMPARE(Setting(5), 0x06);                   // UART out, Key Beep
        QCOMPARE(sim_->CountCommands(0x47), stores);  // block 0 stores no key
        QVERIFY(Find<QPushButton>("btHeronSet")->isEnabled());
    }

    void getSelectsTheReadersFormatAndEmptiesTheKey() {
        // The format code is written straight into the reader, so the combo box can only reach the
        // matching entry through GET and not through an earlier choice on the page.
        State([](qxsim::ReaderState &s) { s.wiegand_record[0] = 0x24; });
        Click("btHeronGet");
        QCOMPARE(LastStatus(), Numbered("Get output format OK !"));
        QCOMPARE(Find<QComboBox>("HeronFormat")->currentText(), QStringLiteral("C&D 10(5 byte)"));
        QCOMPARE(Find<QLineEdit>("HeronKeyA")->text(), QString());
    }

    void runSetsTheWiegandStatusFromTheSettings() {
        // The status starts at 0 while the record holds 0x11, so finding 0x11 in the status shows
        // that Run carried the record's byte over.
        State([](qxsim::ReaderState &s) {
            s.wiegand_record[3] = 0x11;  // enabled, external control
            s.wiegand_status = 0;
        });
        Click("btHeronRun");
        QCOMPARE(LastStatus(), Numbered("Runing Wiegand Mode!"));
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.wiegand_status); }), 0x11);
        QCOMPARE(IsAutoRead(), 1);
        QCOMPARE((*w_)->Bench().LockedPage(), Page("tabHeron"));

        // Every button of the page stops the loop before it talks to the reader.
        Click("btHeronGet");
        // Stopping has to undo all that Run did: the loop flag drops to 0, the Run button can be
        // pressed again and no page stays locked.
        QCOMPARE(IsAutoRead(), 0);
        QVERIFY(Find<QPushButton>("btHeronRun")->isEnabled());
        QCOMPARE((*w_)->Bench().LockedPage(), nullptr);
    }

    void defaultSettingPutsTheControlsBackAndSendsNothing() {
        Find<QComboBox>("HeronFormat")->setCurrentText("SPI");
        Find<QCheckBox>("HeronCsnReverse")->setChecked(true);
        Find<QSpinBox>("HeronBlock")->setValue(9);
        const int sent = State([](qxsim::ReaderState &s) { return int(s.log.size()); });
        // The answer is armed before the click that opens the dialog, because the checks right
        // after the click already rely on it. Rejecting comes first and must leave "SPI" in place;
        // only the second pass, through btDefaultRestore, resets the controls.
        OnNextDialog<QDialog>([](QDialog *d) { d->reject(); });
        Click("btHeronDefault");
        QCOMPARE(Find<QComboBox>("HeronFormat")->currentText(), QStringLiteral("SPI"));
        OnNextDialog<QDialog>([](QDialog *d) { d->findChild<QPushButton *>("btDefaultRestore")->click(); });
        Click("btHeronDefault");
        QCOMPARE(Find<QComboBox>("HeronFormat")->currentText(), QStringLiteral("Wiegand26"));
        QVERIFY(!Find<QCheckBox>("HeronCsnReverse")->isChecked());
        QCOMPARE(Find<QSpinBox>("HeronBlock")->value(), 0);
        QCOMPARE(Find<QLineEdit>("HeronKeyA")->text(), QStringLiteral("FFFFFFFFFFFF"));
        // The whole command log is compared, not the count of one command, so any traffic at all
        // would fail here.
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.log.size()); }), sent);
    }

    void desfireFileSetting() {
        const int sends = sim_->CountCommands(0xC4);
        // Type 3 with a record size of 0 must be turned down before anything is sent, hence the
        // unchanged count of 0xC4.
        Find<QComboBox>("HeronDfFileType")->setCurrentIndex(3);  // "Linear Record" needs a record size
        Find<QLineEdit>("HeronDfRecSize")->setText("0");
        Click("btHeronDfFileSet");
        QCOMPARE(LastStatus(), Numbered("RecSize must be greater than 0"));
        QCOMPARE(sim_->CountCommands(0xC4), sends);

        Find<QComboBox>("HeronDfFileType")->setCurrentIndex(0);
        Find<QLineEdit>("HeronDfRecSize")->setText("12");  // not used by a data file: sent as 0
        Find<QLineEdit>("HeronDfOffset")->clear();         // empty: sent as 0
        Find<QLineEdit>("HeronDfAid")->setText("66051");   // 0x010203
        Click("btHeronDfFileSet");
        QCOMPARE(LastStatus(), Numbered("DESFire EV1 file setting is success !"));
        // The edits are rewritten to show what was sent: the 12 typed above turns into 0, and so
        // does the empty offset.
        QCOMPARE(Find<QLineEdit>("HeronDfRecSize")->text(), QStringLiteral("0"));
        QCOMPARE(Find<QLineEdit>("HeronDfOffset")->text(), QStringLiteral("0"));
        const auto stored = State([](qxsim::ReaderState &s) { return s.parts.desfire.file_setting; });
        // Checked before the dereferences below, as the optional stays empty until the reader has
        // accepted a file setting.
        QVERIFY(stored.has_value());
        QCOMPARE(int((*stored)[6]), 3);    // "Encryption"
        QCOMPARE(int((*stored)[10]), 16);  // length, least significant byte first
        QCOMPARE(int((*stored)[13]), 0);   // record size
    }

    void desfireKeySetting() {
        // Two hex digits make one byte: 46 digits are 23 bytes and get refused, 48 are the 24
        // bytes required.
        Find<QLineEdit>("HeronDfKey")->setText(QString(46, '1'));
        Click("btHeronDfKeySet");
        QCOMPARE(LastStatus(), Numbered("Error: length of Key must be 24 bytes!"));
        Find<QLineEdit>("HeronDfKey")->setText(QString(48, 'A'));
        Find<QComboBox>("HeronDfKeyIndex")->setCurrentIndex(5);
        Click("btHeronDfKeySet");
        QCOMPARE(LastStatus(), Numbered("DESFire EV1 Key setting is success!"));
        // Index 5 in the combo box must land in key slot 5; only the presence of a key is checked,
        // not its bytes.
        QVERIFY(State([](qxsim::ReaderState &s) { return s.parts.desfire.keys[5].has_value(); }));
    }
};

int main(int argc, char **argv) {
    // A platform chosen by the caller is kept, so the test can also be watched on a real display;
    // offscreen is only the fallback. It has to be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HeronConfigSimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "heron_config_sim_qtest.moc"
