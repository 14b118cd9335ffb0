// The ISO 15693 and my-d pages against the virtual reader's vicinity tags, through the real library:
// a person's session on each page, checked against the tags afterwards, and the inputs that must be
// refused without anything being sent.
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "support/page_session.h"

using namespace qxtest;

namespace {

const nlohmann::json kVicinity = {{"type", "iso15693"},
                                  {"name", "vicinity"},
                                  {"uid", "D4C3B2A1000104E0"},
                                  {"blocks", 28},
                                  {"afi", 0},
                                  {"dsfid", 0},
                                  {"data", "48656C6C6F2031353639330000000000"}};
const nlohmann::json kMyd = {{"type", "myd"}, {"name", "myd"}, {"uid", "66554433221105E0"}, {"blocks", 64}};
constexpr uint8_t kIso15693Read = 0x72, kIso15693Write = 0x73, kIso15693Generic = 0x7D;

}  // namespace

class VicinityPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PageSession> s_;

    std::string TagData(const char *tag) { return s_->Card(tag)["data"].get<std::string>(); }

private slots:
    void init() { s_ = std::make_unique<PageSession>(std::vector<nlohmann::json>{kVicinity, kMyd}); }
    void cleanup() { s_.reset(); }

    void iso15693Session() {
        // Who is there: a 16-slot round finds both tags; one slot with a mask finds one.
        s_->Find<QRadioButton>("rbISO15693SixteenSlots")->setChecked(true);
        s_->Click("btnISO15693Inventory");
        QCOMPARE(s_->NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4C3B2A1000104E0, 66554433221105E0"});
        s_->Find<QRadioButton>("rbISO15693OneSlot")->setChecked(true);
        s_->Find<QSpinBox>("spISO15693MaskLength")->setValue(8);
        s_->SetText("edtISO15693Mask", "D400000000000000");
        s_->SetText("edtISO15693UID", "");
        s_->Click("btnISO15693Inventory");
        QCOMPARE(s_->NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4C3B2A1000104E0"});
        QCOMPARE(s_->Text("edtISO15693UID"), QStringLiteral("D4C3B2A1000104E0"));

        // Addressed read of four blocks, in timer steps.
        s_->Click("btnISO15693Read");
        QVERIFY(s_->WaitForLine("ISO15693 Read block 0 to 3 (OK)"));
        QCOMPARE(s_->NewLines(), QStringList{"ISO15693 Read block 0 to 3 (OK)"});
        QCOMPARE(s_->Find<QPlainTextEdit>("memISO15693Data")->toPlainText(),
                 QStringLiteral("Block 000: 48 65 6C 6C\nBlock 001: 6F 20 31 35\nBlock 002: 36 39 33 00\n"
                                "Block 003: 00 00 00 00"));

        // Two blocks written, one of them locked, a second write refused by the tag.
        s_->Find<QSpinBox>("spISO15693FirstBlock")->setValue(4);
        s_->SetText("edtISO15693Data", "DEADBEEF01020304");
        s_->Click("btnISO15693Write");
        s_->Click("btnISO15693LockBlock");
        s_->Click("btnISO15693Write");
        QCOMPARE(s_->NewLines(),
                 (QStringList{"ISO15693 Write block 4 [DEADBEEF01020304](OK)", "ISO15693 Lock block 4 (OK)",
                              "ISO15693 Write block 4 -( ERROR -->Wrong with that the block has been locked --17)"}));
        QCOMPARE(TagData("vicinity").substr(32, 16), std::string("DEADBEEF01020304"));
        QCOMPARE(QString::fromStdString(s_->Card("vicinity")["locked"].dump()), QStringLiteral("[4]"));

        // AFI and DSFID, the AFI locked; the system information shows them.
        s_->SetText("edtISO15693AFI", "12");
        s_->SetText("edtISO15693DSFID", "34");
        s_->Click("btnISO15693WriteAFI");
        s_->Click("btnISO15693LockAFI");
        s_->Click("btnISO15693WriteDSFID");
        s_->Click("btnISO15693SysInfo");
        QCOMPARE(s_->NewLines(),
                 (QStringList{"ISO15693 Write AFI [12](OK)", "ISO15693 Lock AFI (OK)", "ISO15693 Write DSFID [34](OK)",
                              "ISO15693 System Information (OK) UID:D4C3B2A1000104E0 DSFID:34 "
                              "AFI:12 Blocks:28 x 4 bytes IC reference:01"}));
        QCOMPARE(s_->Card("vicinity")["afi"].get<int>(), 0x12);
        QCOMPARE(s_->Card("vicinity")["dsfid"].get<int>(), 0x34);

        // Quiet, ready again, selected; the selected tag answers a read with the select flag.
        s_->Click("btnISO15693StayQuiet");
        QCOMPARE(s_->Card("vicinity")["mode"].get<std::string>(), std::string("quiet"));
        s_->Click("btnISO15693ResetToReady");
        QCOMPARE(s_->Card("vicinity")["mode"].get<std::string>(), std::string("ready"));
        s_->Click("btnISO15693Select");
        QCOMPARE(s_->Card("vicinity")["mode"].get<std::string>(), std::string("selected"));
        s_->Find<QRadioButton>("rbISO15693Selected")->setChecked(true);
        s_->Find<QSpinBox>("spISO15693BlockCount")->setValue(1);
        s_->Click("btnISO15693Read");
        QTRY_COMPARE(s_->Find<QPlainTextEdit>("memISO15693Data")->toPlainText(),
                     QStringLiteral("Block 004: DE AD BE EF"));
        QCOMPARE(s_->NewLines(),
                 (QStringList{"ISO15693 Stay Quiet (OK)", "ISO15693 Reset to Ready (OK)",
                              "ISO15693 Select UID:[D4C3B2A1000104E0](OK)", "ISO15693 Read block 4 to 4 (OK)"}));

        // The search over the whole UID space runs on a worker.
        s_->Click("btnISO15693Inventory16");
        QVERIFY(s_->WaitForLine("Inventory16 (OK) 2 card(s) UID:D4C3B2A1000104E0, 66554433221105E0"));
        QCOMPARE(s_->NewLines(),
                 QStringList{"ISO15693 Inventory16 (OK) 2 card(s) UID:D4C3B2A1000104E0, 66554433221105E0"});
    }

    void iso15693RefusesBadInput() {
        const struct {
            const char *edit, *text, *button, *line;
        } cases[] = {
            {"edtISO15693UID", "D4C3", "btnISO15693Read", "Error: UID must be 8 bytes (16 hex digits)"},
            {"edtISO15693UID", "", "btnISO15693Write", "Error: UID is empty"},
            {"edtISO15693Data", "ABC", "btnISO15693Write",
             "Error: Block data needs whole bytes (an even number of "
             "hex digits)"},
            {"edtISO15693Data", "DEADBE", "btnISO15693Write", "Error: Block data must be 4 to 16 bytes"},
            {"edtISO15693Data", "DEADBEEF00", "btnISO15693Write",
             "Error: Block data must be whole blocks of 4 bytes (8 hex digits each)"},
            {"edtISO15693Data", "WXYZ1234", "btnISO15693Write",
             "Error: Block data holds characters that are not hex digits"},
            {"edtISO15693AFI", "", "btnISO15693WriteAFI", "Error: AFI is empty"},
            {"edtISO15693InvAFI", "G1", "btnISO15693Inventory", "Error: AFI holds characters that are not hex digits"},
        };
        const std::string before = TagData("vicinity");
        for (const auto &c : cases) {
            s_->SetText("edtISO15693UID", "D4C3B2A1000104E0");
            s_->SetText("edtISO15693Data", "01020304");
            s_->SetText("edtISO15693AFI", "12");
            s_->SetText(c.edit, QString::fromLatin1(c.text));
            const int sent =
                s_->Commands(kIso15693Read) + s_->Commands(kIso15693Write) + s_->Commands(0x77) + s_->Commands(0x70);
            s_->Click(c.button);
            QCOMPARE(s_->NewLines(), QStringList{QString::fromLatin1(c.line)});
            QCOMPARE(
                s_->Commands(kIso15693Read) + s_->Commands(kIso15693Write) + s_->Commands(0x77) + s_->Commands(0x70),
                sent);
            QCOMPARE(s_->Text(c.edit), QString::fromLatin1(c.text));  // nothing entered is lost
        }
        QCOMPARE(TagData("vicinity"), before);
    }

    void mydSession() {
        // Inventory picks the my-d tag beside the other vicinity tag.
        s_->Click("btnMyDInventory");
        QCOMPARE(s_->NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4C3B2A1000104E0, 66554433221105E0"});
        QCOMPARE(s_->Text("edtMyDUID"), QStringLiteral("66554433221105E0"));

        s_->Find<QSpinBox>("spMyDPage")->setValue(3);
        s_->SetText("edtMyDPageData", "0102030405060708");
        s_->Click("btnMyDWrite");
        s_->SetText("edtMyDPageData", "");
        s_->Click("btnMyDRead");
        QCOMPARE(s_->NewLines(), (QStringList{"My-D Write page 3 [0102030405060708](OK)",
                                              "My-D Read page 3 (OK): 01 02 03 04 05 06 07 08"}));
        QCOMPARE(s_->Text("edtMyDPageData"), QStringLiteral("0102030405060708"));
        QCOMPARE(TagData("myd").substr(6 * 8, 16), std::string("0102030405060708"));
        QCOMPARE(TagData("vicinity").substr(0, 8), std::string("48656C6C"));  // the other tag untouched

        // A range read in steps: the 64-block tag has 32 pages, so page 32 fails and ends it.
        s_->Find<QSpinBox>("spMyDPage")->setValue(0);
        s_->Find<QSpinBox>("spMyDPageCount")->setValue(40);
        s_->Click("btnMyDReadAll");
        QVERIFY(s_->WaitForLine("My-D Read page 32 -( ERROR -->No card reply --11)"));
        QCOMPARE(s_->NewLines(), QStringList{"My-D Read page 32 -( ERROR -->No card reply --11)"});
        const QStringList pages = s_->Find<QPlainTextEdit>("memMyDData")->toPlainText().split('\n');
        QCOMPARE(pages.size(), 32);
        QCOMPARE(pages[3], QStringLiteral("Page 003: 01 02 03 04 05 06 07 08"));

        // STOP ends a range read before its next step.
        s_->Find<QSpinBox>("spMyDPageCount")->setValue(32);
        s_->Click("btnMyDReadAll");
        s_->Click("btnMyDStop");
        QTest::qWait(50);
        QCOMPARE(s_->NewLines(), QStringList());
        QVERIFY(s_->Find<QPlainTextEdit>("memMyDData")->toPlainText().isEmpty());
        QVERIFY(s_->Find<QPushButton>("btnMyDReadAll")->isEnabled());
    }

    void mydRefusesBadInput() {
        s_->SetText("edtMyDUID", "66554433221105E0");
        const int sent = s_->Commands(kIso15693Generic);
        s_->SetText("edtMyDPageData", "0102");
        s_->Click("btnMyDWrite");
        s_->SetText("edtMyDUID", "665544");
        s_->Click("btnMyDRead");
        QCOMPARE(s_->NewLines(), (QStringList{"Error: Page data must be 8 bytes (16 hex digits)",
                                              "Error: UID must be 8 bytes (16 hex digits)"}));
        QCOMPARE(s_->Commands(kIso15693Generic), sent);
        QCOMPARE(s_->Text("edtMyDPageData"), QStringLiteral("0102"));
    }
};

QTEST_MAIN(VicinityPagesTest)
#include "vicinity_pages_sim_qtest.moc"
