// The "Kite Config" page against the virtual reader: the Kite-style record and its key store, the
// LCD and logo lines, the auto-read loop with its "Set Wiegand" question and the page lock, and the
// address, baud-rate and user-information controls that every model page carries.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include "connection_bar.h"
#include "ini_file.h"
#include "support/page_test.h"

using namespace qxtest;

// Operates the page's own controls and then compares the status log, the widgets and the virtual
// reader's state, so a wrong byte shows even where the log reports success. Qt Test runs the slots
// in the order they are declared, and a single Start in initTestCase serves them all. What one
// slot leaves behind is therefore the next one's starting point: the address slot ends at address
// 0 again, and the baud-rate slot leaves the link at 38400 for the user-information slot. Keep
// this in mind when moving a slot or running one alone.
class KiteConfigSimTest : public QObject, public PageTest {
    Q_OBJECT

private slots:
    void initTestCase() { Start("[TabIndex]\nQX11=1\nQX12=1\n"); }
    void cleanupTestCase() {
        Snapshot("TabKiteConfig", "kite_config");
        Finish();
    }

    void setSendsTheKiteRecordAndStoresKeyAInSlotZero() {
        // The second row's key has two bytes and is filled up with zeros to six. As both rows go
        // to the same slot, it also shows that A3 to A6 of the first key are overwritten.
        const struct {
            const char *format;
            int code;
            const char *key;
            std::array<uint8_t, 6> stored;
        } cases[] = {{"ABA Tack2", 0x21, "A1 A2 A3 A4 A5 A6", {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}},
                     {"wiegand56", 6, "11 22", {0x11, 0x22, 0, 0, 0, 0}}};
        for (const auto &c : cases) {
            Find<QComboBox>("KiteFormat")->setCurrentText(c.format);
            Find<QLineEdit>("KiteKeyA")->setText(c.key);
            Find<QComboBox>("KiteSerialOutput")->setCurrentIndex(2);
            Find<QComboBox>("KiteIso15693Block")->setCurrentText("255");
            Click("btKiteSet");
            // Set first stores the key and then sends the record, so the two status lines must
            // come in this order.
            QCOMPARE(LastStatuses(2),
                     (QStringList{QString("[%1]  MF_StoreKeyToEE() OK ").arg((*w_)->Log().LineCount() - 2),
                                  Numbered(" Wiegand Mode  ---ok!")}));
            QCOMPARE(Setting(0), c.code);
            QCOMPARE(Setting(1), 0);
            QCOMPARE(Setting(2), 0x26);
            QCOMPARE(Setting(3), 0x12);         // Reader Enable, Read Card Indicate
            QCOMPARE(Setting(4), 1);            // "4-bit Burst"
            QCOMPARE(Setting(5), 0x06 | 0x10);  // UART out, Key Beep, "ASCII"
            // The block chosen in KiteIso15693Block; 255 is the largest value a byte can carry.
            QCOMPARE(Setting(6), 255);
            QCOMPARE(State([](qxsim::ReaderState &s) { return s.key_eeprom[0][0]; }), c.stored);
        }
    }

    void badBlockOrKeySendsNothing() {
        // Taken before the bad input, so the comparison at the end proves that neither click sent
        // this command.
        const int sends = sim_->CountCommands(0x18);
        // Each row has one fault: an empty block with a good key, then a good block with a bad
        // key. So each check has to refuse by itself.
        for (auto [block, key] : {std::pair{"", "FF FF FF FF FF FF"}, std::pair{"4", "FF GG"}}) {
            Find<QLineEdit>("KiteBlock")->setText(block);
            Find<QLineEdit>("KiteKeyA")->setText(key);
            // Emptied so that the one message expected below belongs to this click.
            w_->messages.clear();
            Click("btKiteSet");
            QCOMPARE(w_->messages.size(), 1);
            // The refused text stays in the edit, where the user can correct it.
            QCOMPARE(Find<QLineEdit>("KiteKeyA")->text(), QString(key));
        }
        QCOMPARE(sim_->CountCommands(0x18), sends);
        // The same edits serve the later slots, so valid values go back in.
        Find<QLineEdit>("KiteBlock")->setText("0");
        Find<QLineEdit>("KiteKeyA")->setText("FF FF FF FF FF FF");
    }

    void logoAndLcdLines() {
        Find<QLineEdit>("KiteLcdLogo")->setText("AB");
        Click("KiteWriteLogo");
        QCOMPARE(LastStatus(), Numbered("change LOG (OK)!"));
        const auto logo = State([](qxsim::ReaderState &s) { return s.logo; });
        // The logo is filled up with blanks to 16 characters: "AB" and 14 blanks. The length is
        // given because the array need not end in a NUL.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(logo.data()), 16), QByteArray("AB              "));

        // A failing first line is not reported when the second one succeeds.
        Find<QLineEdit>("KiteLcdLine1")->setText("Hello");
        Find<QLineEdit>("KiteLcdLine2")->setText("World");
        sim_->Link().Faults().Once({qxsim::FaultKind::BadBcc});
        const int lines = (*w_)->Log().LineCount();
        Click("KiteWriteLcd");
        QCOMPARE((*w_)->Log().LineCount(), lines + 2);
        QCOMPARE(LastStatus(), Numbered(" change LCD display (OK)!"));
        const std::string lcd = State([](qxsim::ReaderState &s) { return s.lcd; });
        // The second line begins at offset 64 of the display text, so "World" takes 64 to 68.
        QCOMPARE(QByteArray::fromStdString(lcd.substr(64, 5)), QByteArray("World"));
    }

    void runAsksAboutSetWiegandAndLocksThePage() {
        ShowPage("TabKiteConfig");
        Find<QCheckBox>("cbKiteSetWiegand")->setChecked(true);
        Find<QComboBox>("KiteFormat")->setCurrentText("Wiegand40");
        QString question;
        // Has to be set up before the click: the message box is modal, and Click returns only
        // after this handler has answered it.
        OnNextDialog<QMessageBox>([&question](QMessageBox *box) {
            question = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Yes)->click();
        });
        Click("btKiteRun");
        QCOMPARE(question, QStringLiteral("Send Wiegand mcommand to reader|You have selected \"Set Wiegand\" (Wiegand "
                                          "mcommand)to have reader work in auto-read mode, are you sure?"));
        // After "Yes" the record goes out with the code of "Wiegand40".
        QCOMPARE(Setting(0), 2);
        QCOMPARE(IsAutoRead(), 1);
        QVERIFY(!Find<QPushButton>("btKiteRun")->isEnabled());

        ShowPage("TabRavenConfig");
        // The switch to the other page is refused while the reader is in auto-read mode; after
        // Stop the same call succeeds.
        QCOMPARE((*w_)->CurrentPage(), Page("TabKiteConfig"));

        Click("btKiteStop");
        QCOMPARE(IsAutoRead(), 0);
        ShowPage("TabRavenConfig");
        QCOMPARE((*w_)->CurrentPage(), Page("TabRavenConfig"));
        Find<QCheckBox>("cbKiteSetWiegand")->setChecked(false);
    }

    void setReaderAddress() {
        // From address 0: mode 0, no serial number, whatever the serial edit holds.
        Find<QLineEdit>("EtReaderSerial")->setText("NOTOURS!");
        Find<QSpinBox>("KiteAddress")->setValue(5);
        Click("KiteSetAddress");
        // The length is passed because the payload starts with a zero byte, which would end a
        // plain C string at once.
        QCOMPARE(LastPayload(0x06), QByteArray("\x00\x05", 2));
        QCOMPARE(LastStatus(), Numbered("Set reader address (OK --0) : 5"));
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.address); }), 5);
        // A successful change also has to reach the connection bar and the bench state. The serial
        // edit is filled with the reader's own number, which the second call below sends.
        QCOMPARE((*w_)->Bar()->ReaderAddress()->currentIndex(), 5);
        QCOMPARE((*w_)->Bench().state.deviceAddress, 5);
        QCOMPARE(Find<QLineEdit>("EtReaderSerial")->text(), QStringLiteral("QXSIM001"));

        // From address 5: mode 1 with the serial number, so only this reader answers.
        Find<QSpinBox>("KiteAddress")->setValue(0);
        Click("KiteSetAddress");
        // Ten bytes: the mode, the new address 0 and the eight characters of the serial number.
        QCOMPARE(LastPayload(0x06), QByteArray("\x01\x00QXSIM001", 10));
        QCOMPARE((*w_)->Bench().state.deviceAddress, 0);
    }

    void setBaudRateReopensOnlyASerialPort() {
        auto &bench = (*w_)->Bench();
        bench.state.portName = "USB";  // the reader changes, the link stays as it is
        Find<QComboBox>("KiteBaudRate")->setCurrentText("57600");
        Click("KiteSetBaudRate");
        QCOMPARE(LastStatus(), Numbered("Set Firmware baudrate -57600bps (OK)"));
        QCOMPARE(sim_->Link().LineBaud(), 115200u);
        qxtool::IniFile before((home_->Path() + "/QXReader.ini").toStdString());
        before.Load();
        // The rate of the link did not change, so none may be saved in the settings.
        QVERIFY(!before.Value("Port", "Baudrate"));

        bench.state.portName = "COM1";
        // Cleared so that the 3 expected below can come only from the 38400 click.
        State([](qxsim::ReaderState &s) { s.baud_code = 0; });
        Find<QComboBox>("KiteBaudRate")->setCurrentText("38400");
        Click("KiteSetBaudRate");
        QCOMPARE(State([](qxsim::ReaderState &s) { return int(s.baud_code); }), 3);
        // Polls while events are processed, since the line may switch a moment after the click
        // returns; a plain QCOMPARE could look too early.
        QTRY_COMPARE(sim_->Link().LineBaud(), 38400u);
        QCOMPARE(bench.state.baudRate, 38400);
        QCOMPARE(Find<QComboBox>("BaudrateBox")->currentText(), QStringLiteral("38400"));
        qxtool::IniFile ini((home_->Path() + "/QXReader.ini").toStdString());
        ini.Load();
        QCOMPARE(QString::fromStdString(ini.ReadString("Port", "Baudrate", "")), QStringLiteral("38400"));
        QCOMPARE(QString::fromStdString(ini.ReadString("Port", "COM", "")), QStringLiteral("COM1"));
        Click("KiteSetUserInfo");  // the link works at the new rate
        QCOMPARE(LastStatus(), Numbered("Set User Information 32 byte user information (OK)"));
    }

    void userInformation() {
        Find<QLineEdit>("KiteUserInfo")->setText("kite reader 7");
        Click("KiteSetUserInfo");
        QCOMPARE(LastStatus(), Numbered("Set User Information kite reader 7 (OK)"));
        // Emptied so that the text checked next can come only from the reader.
        Find<QLineEdit>("KiteUserInfo")->clear();
        Click("KiteGetUserInfo");
        QCOMPARE(Find<QLineEdit>("KiteUserInfo")->text(), QStringLiteral("kite reader 7"));
        QCOMPARE(LastStatus(), Numbered(" Get User Information kite reader 7(OK)"));

        // Text the reader cannot hold is refused whole, not sent with '?' in place of its letters.
        const int sets = sim_->CountCommands(0x0B);
        // 'ü' exists in Latin-1 and 'Ω' does not; one such letter is enough to refuse the whole
        // text.
        Find<QLineEdit>("KiteUserInfo")->setText(QString::fromUtf8("Zürich Ω"));
        Click("KiteSetUserInfo");
        QCOMPARE(LastStatus(),
                 Numbered("User Information - the reader holds up to 32 Latin-1 characters; nothing was sent"));
        QCOMPARE(sim_->CountCommands(0x0B), sets);
    }
};

int main(int argc, char **argv) {
    // Lets the test run without a display, while a platform already set in the environment wins.
    // It must come before QApplication, which reads the variable when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KiteConfigSimTest test;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "kite_config_sim_qtest.moc"
