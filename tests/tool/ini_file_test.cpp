// The INI class behind "QXReader.ini" and "MultiLanguage.ini".
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ini_file.h"

using qxtool::IniFile;

namespace {

// Tests IniFile both in memory and on disk. Parsed hands text straight to Parse for the lookup,
// order, number, quote and encoding checks, while the IniFileOnDisk fixture supplies a real path
// for Load and WriteString, and ReadAll fetches the raw result. This sample serves both groups and
// packs in the awkward cases: CRLF line ends, comments, names with blanks and colons, a key
// without '=', and one name repeated in another case. A change to it shifts the expectations of
// several tests.
const char *kSample =
    "; workbench settings\r\n"
    "[Port]\r\n"
    "COM = COM3 \r\n"
    "Baudrate=9600\r\n"
    "\r\n"
    "[generic_b]\r\n"
    "C2 03 00 01 02 :Read RC500 - FIFO=\r\n"
    "; a comment between keys\r\n"
    "05 00 00 :Request=\r\n"
    "06 00\r\n"
    "c2 03 00 01 02 :read rc500 - fifo=duplicate\r\n"
    "[Caption]\r\n"
    "Caption=My Reader = lab 2\r\n";

IniFile Parsed(const char *text) {
    IniFile ini;
    ini.Parse(text);
    return ini;
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("qxini-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "QXReader.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // test calls Load.
    void Write(const std::string &text) { std::ofstream(path_, std::ios::binary) << text; }
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace

TEST(IniFile, NamesIgnoreCaseAndValuesAreTrimmed) {
    const IniFile ini = Parsed(kSample);
    EXPECT_EQ(ini.ReadString("port", "com", "x"), "COM3");
    EXPECT_EQ(ini.ReadInteger("PORT", "BAUDRATE", 0), 9600);
    EXPECT_EQ(ini.ReadString("Caption", "Caption", ""), "My Reader = lab 2");  // first '=' splits
    EXPECT_EQ(ini.ReadString("Port", "missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nope", "COM", "fallback"), "fallback");
    EXPECT_TRUE(ini.HasSection("GENERIC_B"));
}

TEST(IniFile, KeysKeepFileOrderWithBlanksAndColons) {
    const IniFile ini = Parsed(kSample);
    // "06 00" has no '=' in the sample and still counts as a key.
    const std::vector<std::string> want = {"C2 03 00 01 02 :Read RC500 - FIFO", "05 00 00 :Request", "06 00"};
    EXPECT_EQ(ini.Keys("Generic_B"), want);  // comment skipped, case-duplicate listed once
    // Gives "" and not the default "x": the key exists with an empty value, and the default is for
    // absent keys.
    EXPECT_EQ(ini.ReadString("Generic_B", "c2 03 00 01 02 :READ rc500 - fifo", "x"), "");  // first one wins
    EXPECT_TRUE(ini.Keys("Absent").empty());
}

TEST(IniFile, IntegersThatAreNotDecimalFallBack) {
    // D does not fit a 32-bit int and yields the default, neither wrapped nor clamped. C shows
    // that blanks around the number and a minus sign are accepted.
    const IniFile ini = Parsed("[Port]\nA=12x\nB=\nC= -7 \nD=99999999999\n");
    EXPECT_EQ(ini.ReadInteger("Port", "A", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Port", "B", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Port", "C", 5), -7);
    EXPECT_EQ(ini.ReadInteger("Port", "D", 5), 5);
}

TEST_F(IniFileOnDisk, WriteBackTouchesOnlyItsOwnLine) {
    Write(kSample);
    IniFile ini(path_);
    ASSERT_TRUE(ini.Load());
    std::string error;
    ASSERT_TRUE(ini.WriteString("PORT", "baudrate", "115200", &error)) << error;
    std::string want = kSample;
    // 13 is the length of "Baudrate=9600". The name keeps the file's spelling although the call
    // said "baudrate", and the blanks around COM's value must survive too.
    want.replace(want.find("Baudrate=9600"), 13, "Baudrate=115200");
    EXPECT_EQ(ReadAll(path_), want);

    // A new key goes after the last key of its section, a new section to the end.
    ASSERT_TRUE(ini.WriteString("Generic_B", "02 60 :GetVersion", ""));
    // "Generic_B" is a prefix of this name, so the section has to be matched whole.
    ASSERT_TRUE(ini.WriteString("Generic_B1", "02 AF", ""));
    // A second object loads the file afresh, so these checks see what was saved and not what ini
    // holds in memory.
    IniFile again(path_);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Keys("Generic_B").back(), "02 60 :GetVersion");
    EXPECT_EQ(again.Keys("Generic_B1"), std::vector<std::string>{"02 AF"});
    EXPECT_EQ(again.ReadInteger("Port", "Baudrate", 0), 115200);
    const std::string text = ReadAll(path_);
    // The repeated key's line counts as the section's last one, so the new key lands behind it.
    // The line gets CRLF like its neighbours, and an empty value still gets its '='.
    EXPECT_NE(text.find("c2 03 00 01 02 :read rc500 - fifo=duplicate\r\n02 60 :GetVersion=\r\n[Caption]"),
              std::string::npos);
    EXPECT_NE(text.find("; a comment between keys\r\n"), std::string::npos);
}

TEST_F(IniFileOnDisk, MissingFileIsEmptyAndFirstWriteCreatesIt) {
    IniFile ini(path_);
    // A missing file is no load error; Exists is what tells it from an empty one.
    EXPECT_TRUE(ini.Load());
    EXPECT_FALSE(ini.Exists());
    ASSERT_TRUE(ini.WriteString("Port", "COM", "COM2"));
    // With no existing lines to follow, a new file gets plain \n.
    EXPECT_EQ(ReadAll(path_), "[Port]\nCOM=COM2\n");
}

TEST_F(IniFileOnDisk, FailedWriteIsReportedAndTheMemoryCopyKeepsTheValue) {
    // The parent folder is missing and WriteString does not create it, so the save must fail.
    IniFile ini((dir_ / "missing-folder" / "QXReader.ini").string());
    ASSERT_TRUE(ini.Load());
    std::string error;
    EXPECT_FALSE(ini.WriteString("Port", "COM", "COM9", &error));
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
    EXPECT_EQ(ini.ReadString("Port", "COM", ""), "COM9");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing-folder"));
}

TEST(IniFile, OnePairOfSurroundingQuotesGoes) {
    // The quotes must match at both ends, and a single pair goes: ""both"" becomes "both" with its
    // inner quotes, while "open and "mixed' stay whole.
    const IniFile ini =
        Parsed("[Global]\nStr1=\"Port : \"\nStr2='single'\nStr3=\"\"both\"\"\nStr4=\"open\nStr5=\"mixed'\n");
    EXPECT_EQ(ini.ReadString("Global", "Str1", ""), "Port : ");  // the only way to keep a trailing blank
    EXPECT_EQ(ini.ReadString("Global", "Str2", ""), "single");
    EXPECT_EQ(ini.ReadString("Global", "Str3", ""), "\"both\"");
    EXPECT_EQ(ini.ReadString("Global", "Str4", ""), "\"open");
    EXPECT_EQ(ini.ReadString("Global", "Str5", ""), "\"mixed'");
    // Written back, the line keeps its quotes.
    EXPECT_NE(ini.Text().find("Str1=\"Port : \""), std::string::npos);
}

TEST(IniFile, TellsUtf8FromALegacyCodePage) {
    EXPECT_TRUE(Parsed("[A]\nk=caf\xc3\xa9\n").IsUtf8());
    EXPECT_TRUE(Parsed("").IsUtf8());
    // \xe9 would open a three-byte sequence, but a line end follows.
    EXPECT_FALSE(Parsed("[A]\nk=caf\xe9\n").IsUtf8());       // Windows-1252
    EXPECT_FALSE(Parsed("[A]\nk=\xc3\n").IsUtf8());          // cut sequence
    // These two bytes would decode to '/', which has a one-byte form.
    EXPECT_FALSE(Parsed("[A]\nk=\xc0\xaf\n").IsUtf8());      // overlong
    // Would decode to U+D800.
    EXPECT_FALSE(Parsed("[A]\nk=\xed\xa0\x80\n").IsUtf8());  // surrogate
    EXPECT_TRUE(qxtool::IsValidUtf8("\xf0\x9f\x98\x80"));
}
