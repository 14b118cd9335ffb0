// The Type B page against the virtual reader's Type B card, through the real library: a person's
// session checked against the card afterwards, the command boxes and their settings sections, and
// the inputs that must be refused without anything being sent.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

namespace {

// Eight bytes of card data fill blocks 0 and 1, four bytes each: block 1 is 05 06 07 08.
const nlohmann::json kTypeB = {
    {"type", "typeb"}, {"name", "typeb"}, {"uid", "B1B2B3B4"}, {"blocks", "0102030405060708"}};
// Command codes looked up in the reader's request log to prove that a refused input sent nothing.
constexpr uint8_t kGenericB = 0x65, kGenericBEx = 0x67, kSelectB = 0x62;

}  // namespace

// Each test function gets its own reader, card, folder and window through init and cleanup, so
// data written by session cannot reach refusesBadInput.
class TypeBPageTest : public QObject, public PageTest {
    Q_OBJECT

    std::string Mode() { return CardState("typeb")["mode"].get<std::string>(); }
    // The card's memory as hex text, eight digits to a block, so block n starts at character 8 *
    // n.
    std::string Blocks() { return CardState("typeb")["blocks"].get<std::string>(); }

private slots:
    // The two keys fill ComboBox_Data when the window starts. The whole key, comment included, is
    // the entry's text, and its value is empty.
    void init() { Start(std::vector<nlohmann::json>{kTypeB}, "[Generic_B]\n08 00 :read block 0=\n06 00 :REQB=\n"); }
    void cleanup() { Finish(); }

    // One continuous session in which later steps rely on earlier ones: the block written here is
    // read again by the read-all and by a raw command.
    void session() {
        Click("btnTypeBRequest");
        QCOMPARE(Text("edtTypeBPUPI"), QStringLiteral("B1B2B3B4"));
        Click("btnTypeBSelect");
        QCOMPARE(Mode(), std::string("active"));
        Find<QSpinBox>("spTypeBBlock")->setValue(1);
        Click("btnTypeBReadBlock");
        Find<QSpinBox>("spTypeBBlock")->setValue(2);
        SetText("edtTypeBBlockData", "A1A2A3A4");
        Click("btnTypeBWriteBlock");  // written, then read back 200 ms later
        // Compared right after the click, so the list ends with the write; the delayed read-back
        // has not logged yet.
        QCOMPARE(NewLines(),
                 (QStringList{"Request Type B (OK) ATQB:50B1B2B3B400000000008171", "Select Type B PUPI:[B1B2B3B4](OK)",
                              "Type B Read block 1 (OK): 05 06 07 08", "Type B Write block 2 [A1A2A3A4](OK)"}));
        // 24 digits cover blocks 0 to 2: the first 16 are the original data, the last 8 the block
        // just written.
        QCOMPARE(Blocks().substr(0, 24), std::string("0102030405060708A1A2A3A4"));

        // All 16 blocks, in timer steps.
        Click("btnTypeBReadAll");
        QVERIFY(WaitForLine("Type B Read block 0 to 15 (OK)"));
        const QStringList blocks = Find<QPlainTextEdit>("memTypeBData")->toPlainText().split('\n');
        QCOMPARE(blocks.size(), 16);
        QCOMPARE(blocks[2], QStringLiteral("Block 02: A1 A2 A3 A4"));
        // Drops the lines of the read-all, so that the next comparison sees the raw commands
        // alone.
        NewLines();

        // Raw frames from the command boxes; a new command goes into its box and settings section.
        auto *box = Find<QComboBox>("ComboBox_Data");
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("08 00 :read block 0"));
        // Byte 08 reads a block and the second byte is its number, so this returns the A1 A2 A3 A4
        // written above. The text after the colon is a comment and is not part of the command.
        box->setEditText("08 02 :read block 2");
        Click("btnGenericB");
        auto *boxEx = Find<QComboBox>("ComboBox_DataEx");
        boxEx->setEditText("08 01");
        Click("btnGenericBEx");
        QCOMPARE(NewLines(), (QStringList{"CMD Acknowledge : A1,A2,A3,A4,", "CMD Acknowledge : 05,06,07,08,"}));
        QCOMPARE(box->count(), 3);
        const QString ini = SettingsText();
        // The new command is appended after the two entries from init, with its comment kept in
        // the key.
        QVERIFY2(ini.contains("[Generic_B]\n08 00 :read block 0=\n06 00 :REQB=\n08 02 :read block 2=\n"),
                 qPrintable(ini));
        // The second box stores its commands in a section of its own.
        QVERIFY2(ini.contains("[Generic_B1]\n08 01=\n"), qPrintable(ini));

        // Halted, the card answers a request only when woken up.
        Click("btnTypeBHalt");
        QCOMPARE(Mode(), std::string("halt"));
        // Wake-up is not ticked yet, so this request must fail with -11; the same click succeeds
        // once the box is checked.
        Click("btnTypeBRequest");
        Find<QCheckBox>("cbTypeBWakeUp")->setChecked(true);
        Click("btnTypeBRequest");
        QCOMPARE(NewLines(),
                 (QStringList{"Halt Type B PUPI:[B1B2B3B4](OK)", "Request Type B -( ERROR -->No card reply --11)",
                              "Request Type B (OK) ATQB:50B1B2B3B400000000008171"}));
        // The card is ready, not active, because a request alone does not select it.
        QCOMPARE(Mode(), std::string("ready"));
    }

    void refusesBadInput() {
        const struct {
            const char *edit, *text, *button, *line;
        } cases[] = {
            {"edtTypeBPUPI", "B1B2", "btnTypeBSelect", "Error: PUPI must be 4 bytes (8 hex digits)"},
            {"edtTypeBAttrib", "0008", "btnTypeBSelect", "Error: Attrib parameters must be 4 bytes (8 hex digits)"},
            {"edtTypeBBlockData", "A1A2A3", "btnTypeBWriteBlock", "Error: Block data must be 4 bytes (8 hex digits)"},
            {"edtTypeB_TimeOut", "", "btnGenericBEx", "Error: please input the TimeOut value (0-255)"},
            {"edtTypeB_TimeOut", "300", "btnGenericBEx", "Error: please input the TimeOut value (0-255)"},
        };
        for (const auto &c : cases) {
            // Taken before the click and compared afterwards; a sum is enough because the counts
            // can only grow.
            const int sent =
                sim_->CountCommands(kSelectB) + sim_->CountCommands(kGenericB) + sim_->CountCommands(kGenericBEx);
            // All three fields get valid values before one is spoiled. Otherwise the short PUPI of
            // the first row would still be there in the second, and the wrong error could appear.
            SetText("edtTypeBPUPI", "B1B2B3B4");
            SetText("edtTypeBAttrib", "00080100");
            SetText("edtTypeB_TimeOut", "100");
            SetText(c.edit, QString::fromLatin1(c.text));
            Click(c.button);
            QCOMPARE(NewLines(), QStringList{QString::fromLatin1(c.line)});
            QCOMPARE(sim_->CountCommands(kSelectB) + sim_->CountCommands(kGenericB) + sim_->CountCommands(kGenericBEx),
                     sent);
            // The refused text stays in its field for the user to correct.
            QCOMPARE(Text(c.edit), QString::fromLatin1(c.text));
        }
        // Command texts that are not separated hex pairs send nothing and are not stored.
        auto *box = Find<QComboBox>("ComboBox_Data");
        // One text has digits that are not hex, one lacks the blank between its pairs, and one is
        // empty.
        for (const char *text : {"zz 01", "0800", ""}) {
            const int sent = sim_->CountCommands(kGenericB);
            box->setEditText(QString::fromLatin1(text));
            Click("btnGenericB");
            QCOMPARE(NewLines(), QStringList{"Error: the command must be hex pairs separated by blanks (at most "
                                             "253), a colon starts a comment"});
            QCOMPARE(sim_->CountCommands(kGenericB), sent);
        }
        // Still the two entries from init, so no refused command was added.
        QCOMPARE(box->count(), 2);
        // The 16 digits are blocks 0 and 1, unchanged by the refused write.
        QCOMPARE(Blocks().substr(0, 16), std::string("0102030405060708"));
    }
};

QTEST_MAIN(TypeBPageTest)
#include "type_b_page_sim_qtest.moc"
