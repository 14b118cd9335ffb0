// The ISO 15693 and my-d pages against the virtual reader's vicinity tags, through the real library:
// a person's session on each page, checked against the tags afterwards, and the inputs that must be
// refused without anything being sent.
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "support/page_test.h"

using namespace qxtest;

namespace {

// The sixteen bytes of data fill blocks 0 to 3 at four bytes each, and the first read of the
// session expects exactly these. The leading D4 of the UID is what the one-slot inventory masks
// on, so it must differ from the first byte of the my-d tag's UID.
const nlohmann::json kVicinity = {{"type", "iso15693"},
                                  {"name", "vicinity"},
                                  {"uid", "D4A0E8506081F8CD"},
                                  {"blocks", 28},
                                  {"afi", 0},
                                  {"dsfid", 0},
                                  {"data", "48656C6C6F2031353639330000000000"}};
// The my-d page works in pages of 8 bytes, two blocks each, so 64 blocks make 32 pages, numbered 0
// to 31. The range read in mydSession relies on that limit.
const nlohmann::json kMyd = {{"type", "myd"}, {"name", "myd"}, {"uid", "66554433221105E0"}, {"blocks", 64}};
// Command codes whose counts are compared before and after a click to show whether a page sent
// anything. The my-d page's refusals are checked with the last one.
constexpr uint8_t kIso15693Read = 0x72, kIso15693Write = 0x73, kIso15693Generic = 0x7D;

}  // namespace

// The session tests drive a page through its widgets and then look at three places: the log lines,
// the fields the page filled in, and the state of the virtual tag. A log line that claims success
// without changing the tag therefore still fails.
class VicinityPagesTest : public QObject, public PageTest {
    Q_OBJECT

    std::string TagData(const char *tag) { return CardState(tag)["data"].get<std::string>(); }

private slots:
    // Qt Test runs init and cleanup around each test function, so the locked block and the changed
    // AFI of one session don't reach the next test.
    void init() { Start(std::vector<nlohmann::json>{kVicinity, kMyd}); }
    void cleanup() { Finish(); }

    // One long session in which the steps build on each other: the UID found by the masked
    // inventory addresses the later commands, and the block written in the middle is what the
    // selected read returns at the end. NewLines gives just the lines added since its last call,
    // so each comparison also proves that nothing else was logged.
    void iso15693Session() {
        // Who is there: a 16-slot round finds both tags; one slot with a mask finds one.
        Find<QRadioButton>("rbISO15693SixteenSlots")->setChecked(true);
        Click("btnISO15693Inventory");
        QCOMPARE(NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4A0E8506081F8CD, 66554433221105E0"});
        Find<QRadioButton>("rbISO15693OneSlot")->setChecked(true);
        // The mask length counts bits, so 8 compares one byte: D4 matches the first tag and not
        // the 66 of the my-d tag. The remaining digits of the mask field play no part.
        Find<QSpinBox>("spISO15693MaskLength")->setValue(8);
        SetText("edtISO15693Mask", "D400000000000000");
        // Emptied first, so that the UID checked after the inventory can only have come from the
        // reply.
        SetText("edtISO15693UID", "");
        Click("btnISO15693Inventory");
        QCOMPARE(NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4A0E8506081F8CD"});
        QCOMPARE(Text("edtISO15693UID"), QStringLiteral("D4A0E8506081F8CD"));

        // Addressed read of four blocks, in timer steps.
        Click("btnISO15693Read");
        // The read goes on after Click returns, so its closing line has to be awaited before the
        // log and the data are compared.
        QVERIFY(WaitForLine("ISO15693 Read block 0 to 3 (OK)"));
        QCOMPARE(NewLines(), QStringList{"ISO15693 Read block 0 to 3 (OK)"});
        QCOMPARE(Find<QPlainTextEdit>("memISO15693Data")->toPlainText(),
                 QStringLiteral("Block 000: 48 65 6C 6C\nBlock 001: 6F 20 31 35\nBlock 002: 36 39 33 00\n"
                                "Block 003: 00 00 00 00"));

        // Two blocks written, one of them locked, a second write refused by the tag.
        Find<QSpinBox>("spISO15693FirstBlock")->setValue(4);
        // Eight bytes cover blocks 4 and 5. The lock that follows takes only the first block, 4,
        // and that is enough to have the repeated write refused.
        SetText("edtISO15693Data", "DEADBEEF01020304");
        Click("btnISO15693Write");
        Click("btnISO15693LockBlock");
        Click("btnISO15693Write");
        QCOMPARE(NewLines(),
                 (QStringList{"ISO15693 Write block 4 [DEADBEEF01020304](OK)", "ISO15693 Lock block 4 (OK)",
                              "ISO15693 Write block 4 -( ERROR -->Wrong with that the block has been locked --17)"}));
        // The tag's data is hex text with 8 digits to a block, so block 4 starts at digit 4 * 8 =
        // 32, and the two written blocks take 16 digits.
        QCOMPARE(TagData("vicinity").substr(32, 16), std::string("DEADBEEF01020304"));
        QCOMPARE(QString::fromStdString(CardState("vicinity")["locked"].dump()), QStringLiteral("[4]"));

        // AFI and DSFID, the AFI locked; the system information shows them.
        SetText("edtISO15693AFI", "12");
        SetText("edtISO15693DSFID", "34");
        // The AFI has to be written before it is locked, since a locked AFI can't be changed any
        // more.
        Click("btnISO15693WriteAFI");
        Click("btnISO15693LockAFI");
        Click("btnISO15693WriteDSFID");
        Click("btnISO15693SysInfo");
        QCOMPARE(NewLines(),
                 (QStringList{"ISO15693 Write AFI [12](OK)", "ISO15693 Lock AFI (OK)", "ISO15693 Write DSFID [34](OK)",
                              "ISO15693 System Information (OK) UID:D4A0E8506081F8CD DSFID:34 "
                              "AFI:12 Blocks:28 x 4 bytes IC reference:01"}));
        // The fields are read as hex: the typed "12" must reach the tag as 0x12, which is 18, and
        // not as decimal 12.
        QCOMPARE(CardState("vicinity")["afi"].get<int>(), 0x12);
        QCOMPARE(CardState("vicinity")["dsfid"].get<int>(), 0x34);

        // Quiet, ready again, selected; the selected tag answers a read with the select flag.
        Click("btnISO15693StayQuiet");
        // The mode is taken from the tag itself, because the log line alone wouldn't show that the
        // tag changed state.
        QCOMPARE(CardState("vicinity")["mode"].get<std::string>(), std::string("quiet"));
        Click("btnISO15693ResetToReady");
        QCOMPARE(CardState("vicinity")["mode"].get<std::string>(), std::string("ready"));
        Click("btnISO15693Select");
        QCOMPARE(CardState("vicinity")["mode"].get<std::string>(), std::string("selected"));
        Find<QRadioButton>("rbISO15693Selected")->setChecked(true);
        // The first block is still 4 from the write above, so a count of 1 reads block 4 alone and
        // must return the DEADBEEF written before the lock.
        Find<QSpinBox>("spISO15693BlockCount")->setValue(1);
        Click("btnISO15693Read");
        // Retried until the text appears, as this read also finishes after the click has returned.
        QTRY_COMPARE(Find<QPlainTextEdit>("memISO15693Data")->toPlainText(), QStringLiteral("Block 004: DE AD BE EF"));
        QCOMPARE(NewLines(),
                 (QStringList{"ISO15693 Stay Quiet (OK)", "ISO15693 Reset to Ready (OK)",
                              "ISO15693 Select UID:[D4A0E8506081F8CD](OK)", "ISO15693 Read block 4 to 4 (OK)"}));

        // The search over the whole UID space runs on a worker.
        Click("btnISO15693Inventory16");
        QVERIFY(WaitForLine("Inventory16 (OK) 2 card(s) UID:D4A0E8506081F8CD, 66554433221105E0"));
        // The wait above matches only part of the line; this compares the whole of it and shows
        // that the worker logged nothing more.
        QCOMPARE(NewLines(), QStringList{"ISO15693 Inventory16 (OK) 2 card(s) UID:D4A0E8506081F8CD, 66554433221105E0"});
    }

    // Each case starts from valid fields and spoils a single one, so the expected message can only
    // come from that field.
    void iso15693RefusesBadInput() {
        // The block data cases fail one check each: ABC has an odd number of digits, DEADBE is 3
        // bytes and below the minimum of 4, DEADBEEF00 is 5 bytes and within the range but not a
        // multiple of 4, and WXYZ1234 has the right length but the wrong characters.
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
            // Puts back what the previous case spoiled. The inventory's AFI field is not among
            // these, but its bad value comes in the last case, so no other case sees it.
            SetText("edtISO15693UID", "D4A0E8506081F8CD");
            SetText("edtISO15693Data", "01020304");
            SetText("edtISO15693AFI", "12");
            SetText(c.edit, QString::fromLatin1(c.text));
            // Taken again for each case and compared as a sum after the click, so one command of
            // these four kinds is enough to fail the case.
            const int sent = sim_->CountCommands(kIso15693Read) + sim_->CountCommands(kIso15693Write) +
                             sim_->CountCommands(0x77) + sim_->CountCommands(0x70);
            Click(c.button);
            QCOMPARE(NewLines(), QStringList{QString::fromLatin1(c.line)});
            QCOMPARE(sim_->CountCommands(kIso15693Read) + sim_->CountCommands(kIso15693Write) +
                         sim_->CountCommands(0x77) + sim_->CountCommands(0x70),
                     sent);
            QCOMPARE(Text(c.edit), QString::fromLatin1(c.text));  // nothing entered is lost
        }
        QCOMPARE(TagData("vicinity"), before);
    }

    void mydSession() {
        // Inventory picks the my-d tag beside the other vicinity tag.
        Click("btnMyDInventory");
        QCOMPARE(NewLines(), QStringList{"ISO15693 Inventory (OK) UID:D4A0E8506081F8CD, 66554433221105E0"});
        // The my-d tag is second in the reply, so the page must have chosen it by its UID and not
        // by its position.
        QCOMPARE(Text("edtMyDUID"), QStringLiteral("66554433221105E0"));

        Find<QSpinBox>("spMyDPage")->setValue(3);
        SetText("edtMyDPageData", "0102030405060708");
        Click("btnMyDWrite");
        // Cleared so that the field can only be filled again by the read.
        SetText("edtMyDPageData", "");
        Click("btnMyDRead");
        QCOMPARE(NewLines(), (QStringList{"My-D Write page 3 [0102030405060708](OK)",
                                          "My-D Read page 3 (OK): 01 02 03 04 05 06 07 08"}));
        QCOMPARE(Text("edtMyDPageData"), QStringLiteral("0102030405060708"));
        // Page 3 is blocks 6 and 7, and a block is 8 hex digits, so the page starts at digit 48
        // and is 16 digits long.
        QCOMPARE(TagData("myd").substr(6 * 8, 16), std::string("0102030405060708"));
        QCOMPARE(TagData("vicinity").substr(0, 8), std::string("48656C6C"));  // the other tag untouched

        // A range read in steps: the 64-block tag has 32 pages, so page 32 fails and ends it; the log
        // says which pages were read and which were not.
        Find<QSpinBox>("spMyDPage")->setValue(0);
        // Forty pages from page 0 ask for pages 0 to 39, eight more than the tag has.
        Find<QSpinBox>("spMyDPageCount")->setValue(40);
        Click("btnMyDReadAll");
        QVERIFY(WaitForLine("were not read"));
        QCOMPARE(NewLines(), (QStringList{"My-D Read page 32 -( ERROR -->No card reply --11)",
                                          "My-D Read page 0 to 31 (OK); page 32 could not be read, pages 32 to 39 "
                                          "were not read"}));
        const QStringList pages = Find<QPlainTextEdit>("memMyDData")->toPlainText().split('\n');
        // The failed page adds no line, so the text holds exactly the 32 pages that were read, and
        // index 3 is the page written above.
        QCOMPARE(pages.size(), 32);
        QCOMPARE(pages[3], QStringLiteral("Page 003: 01 02 03 04 05 06 07 08"));

        // STOP ends a range read before its next step.
        Find<QSpinBox>("spMyDPageCount")->setValue(32);
        Click("btnMyDReadAll");
        // No event loop runs between the two clicks, so the stop arrives before the first timer
        // step and not one page is read.
        Click("btnMyDStop");
        // Gives a step that was still scheduled the time to fire; it would then show up in the log
        // or the data checked below.
        QTest::qWait(50);
        QCOMPARE(NewLines(), QStringList{"My-D Read pages: stopped, pages 0 to 31 were not read"});
        // The 32 lines of the previous range must be gone as well, so starting a range empties the
        // view even if it is stopped at once.
        QVERIFY(Find<QPlainTextEdit>("memMyDData")->toPlainText().isEmpty());
        QVERIFY(Find<QPushButton>("btnMyDReadAll")->isEnabled());
    }

    void mydRefusesBadInput() {
        // A valid UID, so the first click can fail on the page data alone. The UID is spoiled
        // afterwards for the read.
        SetText("edtMyDUID", "66554433221105E0");
        const int sent = sim_->CountCommands(kIso15693Generic);
        SetText("edtMyDPageData", "0102");
        Click("btnMyDWrite");
        SetText("edtMyDUID", "665544");
        Click("btnMyDRead");
        QCOMPARE(NewLines(), (QStringList{"Error: Page data must be 8 bytes (16 hex digits)",
                                          "Error: UID must be 8 bytes (16 hex digits)"}));
        // Compared once after both clicks: neither the refused write nor the refused read may have
        // sent a command.
        QCOMPARE(sim_->CountCommands(kIso15693Generic), sent);
        QCOMPARE(Text("edtMyDPageData"), QStringLiteral("0102"));
    }
};

// Supplies main with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(VicinityPagesTest)
#include "vicinity_pages_sim_qtest.moc"
