// The shared object as a host sees it: its exported names, the version text, the management exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "qxapi.h"
#include "support/pty_reader.h"

namespace {

// Lists the names a shared object defines for others by reading the output of nm. If nm cannot be
// started the set is empty, which the caller treats as a failure and not as a library without
// exports.
std::set<std::string> DynamicSymbols(const char *path) {
    std::set<std::string> names;
    const std::string cmd = std::string("nm -D --defined-only ") + path;
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[400];
        // A line such as "0000000000001130 T OpenComm" yields OpenComm. The letters admit code,
        // data, read-only and weak symbols, and each width is one less than its buffer to leave
        // room for the terminator.
        if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3 && std::strchr("TtDdBbRrWwVv", type[0]))
            names.insert(name);
    }
    ::pclose(p);
    return names;
}

}  // namespace

// Every kind of entry in the .def file expands to a comma expression that takes the function's
// address, discards it and leaves the name as a string. An entry for OpenComm therefore adds
// "OpenComm" to the set.
TEST(LibraryBoundary, ExportsExactlyTheDeclaredNames) {
    // The list of every export; taking each one's address also checks that qxapi.h declares it.
    const std::set<std::string> declared = {
#define QX_EXPORT(Export) (static_cast<void>(&::Export), #Export),
#define QX_WORKBENCH(Export, Method) QX_EXPORT(Export)
#define QX_WORKBENCH_WEAK(Export, Method) QX_EXPORT(Export)
#include "qxapi_exports.def"
#undef QX_EXPORT
#undef QX_WORKBENCH
#undef QX_WORKBENCH_WEAK
    };
    std::set<std::string> exported = DynamicSymbols(QXAPI_SO_PATH);
    ASSERT_FALSE(exported.empty());
    // Symbol versions and the toolchain's own markers are not ours.
    for (auto it = exported.begin(); it != exported.end();)
        it = (it->rfind("_", 0) == 0 || it->find('@') != std::string::npos) ? exported.erase(it) : std::next(it);
    // The two differences together prove the sets equal. set_difference needs sorted input, which
    // std::set provides.
    std::vector<std::string> leaked, missing;
    std::set_difference(exported.begin(), exported.end(), declared.begin(), declared.end(), std::back_inserter(leaked));
    std::set_difference(declared.begin(), declared.end(), exported.begin(), exported.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(leaked.empty()) << "exported but not declared, e.g. " << (leaked.empty() ? "" : leaked.front());
    EXPECT_TRUE(missing.empty()) << missing.size() << " declared but not exported, e.g. "
                                 << (missing.empty() ? "" : missing.front());
}

TEST(LibraryBoundary, VersionTextIsFortyCharacters) {
    char buf[64];
    // The filler makes untouched bytes visible: the text takes indexes 0 to 39 and its terminator
    // index 40, so index 41 must still be 'x'.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetVersionAPI(buf), 0);
    EXPECT_STREQ(buf, "Ver3.79 for RS232, USB and UDP Interface");
    EXPECT_EQ(std::strlen(buf), 40u);
    EXPECT_EQ(buf[41], 'x') << "nothing written past the terminator";
}

TEST(LibraryBoundary, OpenCommNames) {
    // These readers stand behind COM1, COM5 and COM12. The rows show that case, a leading zero and
    // even the three letters before the number do not matter, while a third digit or a trailing
    // letter is refused.
    qxtest::PtyReader r1{1};
    qxtest::PtyReader r5{5};
    qxtest::PtyReader r12{12};
    QX_SetCommunicationType(0);
    struct Row {
        const char *name;
        int32_t result;
    };
    const Row rows[] = {
        {"COM1", 0},    {"com1", 0}, {"xyz1", 0},  {"COM05", 0},  {"COM12", 0}, {"\\\\.\\COM12", 0},
        {"COM123", -1}, {"COM", -1}, {"COMX", -1}, {"COM1X", -1}, {"", -1},     {"\\\\.\\COM123", -1},
        {"COM9", -1},  // a well-formed name whose device is absent
    };
    for (const Row &row : rows) {
        EXPECT_EQ(OpenComm(row.name, 9600), row.result) << row.name;
        // Runs after failed opens too, so each row starts with the port closed.
        CloseComm();
    }
    EXPECT_EQ(OpenComm(nullptr, 9600), -1);
}

TEST(LibraryBoundary, CommunicationTypes) {
    // A host passing a 32-bit value: only its low 8 bits choose the type.
    const int32_t hostType = 258;
    // 258 is 0x102, so the cast leaves 0x02 and the type read back is 2.
    EXPECT_EQ(QX_SetCommunicationType(static_cast<uint8_t>(hostType)), 0);
    EXPECT_EQ(QX_GetCommunicationType(), 2);
    // Setting an unknown type succeeds; the failure appears only when a command needs a link.
    EXPECT_EQ(QX_SetCommunicationType(5), 0);
    char text[300] = {};
    EXPECT_EQ(GetVersionNum(0, text), -1) << "no link is used with type 5";
    EXPECT_EQ(QX_SetCommunicationType(0), 0);
    EXPECT_EQ(GetVersionNum(0, text), -1) << "no serial port open";
    EXPECT_EQ(CreateCommPort(1, nullptr, 3), -1);
    // Succeeds although no port is open.
    EXPECT_EQ(SetRS232BytesTimeOut(0x34), 0);
}

TEST(LibraryBoundary, GetVersionNumOverSerial) {
    qxtest::PtyReader reader{1};
    // The leading 00 is the status and does not reach the text; the other four bytes are ASCII for
    // "QX-1".
    reader.ReplyWith({qxtest::Hex("00 51 58 2D 31")});
    QX_SetCommunicationType(0);
    ASSERT_EQ(OpenComm("COM1", 115200), 0);
    char text[300];
    // With the buffer filled, the comparison below holds only if the call writes its own
    // terminator.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(GetVersionNum(0, text), 0);
    EXPECT_STREQ(text, "QX-1");
    const auto req = reader.Requests();
    // Exactly one request: the command is not repeated once it has been answered.
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].command, 0x0A);
    CloseComm();
}
