// The frame trace that QXAPI_TRACE installs: its line format, the masking of key material, the link
// events, and the reason of a failed open kept for QX_GetLastError.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"
#include "transport/link_trace.h"

using qxtest::PtyReader;

namespace {

// Hex pairs without blanks, as the trace writes them.
std::string Packed(const qxtest::Bytes &bytes) {
    std::string hex = qxtest::ToHex(bytes);
    // std::remove only moves the kept characters forward and erase cuts off the rest, so "C0 C1
    // C2" becomes "C0C1C2".
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
}

// The context pointer given to Install must be a vector of strings that outlives the installed
// sink.
void Collect(const std::string &line, void *lines) {
    static_cast<std::vector<std::string> *>(lines)->push_back(line);
}

// Traces the default reader on a serial link to a scripted reader. Tests call Start themselves
// because the choice of showing keys is made when the sink is installed.
class LinkTrace : public ::testing::Test {
protected:
    void Start(bool showKeys) {
        // Installed before the port is opened, so that the open event is recorded as the first
        // line.
        qx::trace::Install(qx::DefaultReader().Link(), &Collect, &lines, showKeys);
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
    }
    // Also called by hand in the tests that loop over Start, so it runs once more at their end and
    // has to work on a link already closed. Removing the sink keeps the trace from writing to a
    // destroyed vector.
    void TearDown() override {
        CloseComm();
        qx::trace::Install(qx::DefaultReader().Link(), nullptr, nullptr, false);
    }
    // The hex of the first line sent / received after the open.
    std::string Frame(const char *arrow, size_t nth = 0) const {
        for (const auto &line : lines) {
            const size_t at = line.find(arrow);
            // The counter goes down only on lines that contain the arrow, because && stops before
            // it on others. With nth 1 the first match is passed over and the second returned;
            // adding 4 skips the arrow with its two blanks.
            if (at != std::string::npos && nth-- == 0)
                return line.substr(at + 4);
        }
        // Too few frames give an empty string, on which a later substr(12, ...) throws and so
        // fails the test.
        return {};
    }
    PtyReader reader;
    std::vector<std::string> lines;
};

TEST_F(LinkTrace, OneLinePerFrameWithTimeLinkDirectionAndHex) {
    Start(false);
    reader.ReplyWith({{0x00, 'V', '1'}});
    char version[256];
    ASSERT_EQ(GetVersionNum(0, version), 0);
    // The patterns leave open one digit of the second byte and the BCC before the closing 03. In
    // the reply, 00 is the status and 5631 the text "V1".
    const std::regex sent(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} serial -> 028.000A0100[0-9A-F]{2}03)");
    const std::regex received(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} serial <- 028.0003005631[0-9A-F]{2}03)");
    std::vector<std::string> frames;
    for (const auto &l : lines)
        if (l.find(" -> ") != std::string::npos || l.find(" <- ") != std::string::npos)
            frames.push_back(l);
    // Stops the test here unless there is exactly one frame each way, since the next lines index
    // both.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(std::regex_match(frames[0], sent)) << frames[0];
    EXPECT_TRUE(std::regex_match(frames[1], received)) << frames[1];
    EXPECT_NE(lines.front().find("serial !! open "), std::string::npos) << lines.front();
}

TEST_F(LinkTrace, KeyMaterialIsMaskedUnlessAskedFor) {
    const uint8_t key[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    // Bytes 0-5 are key A, 6-9 the access bits and 10-15 key B. The same array goes to block 7 and
    // block 8, so only the block number can decide whether it is masked.
    uint8_t trailer[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xFF, 0x07,
                           0x80, 0x69, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    const uint8_t desKey[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (bool showKeys : {false, true}) {
        // Each round starts empty, so the frame numbers 0 to 4 below follow the order of the five
        // calls.
        lines.clear();
        Start(showKeys);
        ASSERT_EQ(MF_LoadKey(0, key), 0);
        ASSERT_EQ(MF_StoreKeyToEE(0, 0x60, 5, key), 0);
        ASSERT_EQ(MF_Write(0, 7, 1, trailer), 0);  // a sector trailer: keys A and B
        ASSERT_EQ(MF_Write(0, 8, 1, trailer), 0);  // a data block: not masked
        ASSERT_EQ(MF_DFEV1_Authenticate(0, 0, 0, 1, desKey), 0);
        const std::string loadKey = Frame(" -> ", 0), store = Frame(" -> ", 1), trailerWrite = Frame(" -> ", 2),
                          dataWrite = Frame(" -> ", 3), auth = Frame(" -> ", 4);
        if (!showKeys) {
            // Offsets count hex digits, two to a byte: 12 skips the six bytes ahead of the key,
            // and twelve stars stand for its six bytes.
            EXPECT_EQ(loadKey.substr(12, 12), "************") << loadKey;
            // The mode 60 and sector 05 stay readable, and only the key after them is hidden.
            EXPECT_EQ(store.substr(12, 16), "6005************") << store;
            // Offset 16 also skips the block number and the count. Of the 32 digits, both keys are
            // starred while the access bits FF078069 stay visible.
            EXPECT_EQ(trailerWrite.substr(16, 32), "************FF078069************") << trailerWrite;
            EXPECT_EQ(dataWrite.substr(16, 32), "A0A1A2A3A4A5FF078069B0B1B2B3B4B5") << dataWrite;
            // The three parameter bytes before the key remain readable; all 16 key bytes must be
            // hidden.
            EXPECT_EQ(auth.substr(12, 6) + auth.substr(18, 32), "000001" + std::string(32, '*')) << auth;
        } else {
            EXPECT_EQ(loadKey.substr(12, 12), "A0A1A2A3A4A5");
            EXPECT_EQ(trailerWrite.substr(16, 32), "A0A1A2A3A4A5FF078069B0B1B2B3B4B5");
            EXPECT_EQ(auth.substr(18, 16), "1122334455667788");
        }
        TearDown();
    }
}

// Every command that carries a key, in its request or in its reply. Each call carries the bytes of
// kKey (as many as keyBytes); where masked is false the bytes are card data and must stay readable.
struct KeyCarrier {
    // Also compared by text in the test below to choose a special reply, so renaming a row can
    // change what the reader answers.
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // key as their argument.
    int32_t (*call)(const uint8_t *key);
    size_t keyBytes;
    bool inReply;
    bool masked;
};

// The values are all different and rise by one, so every run of three bytes occurs at one place
// only and identifies the key in a trace.
constexpr uint8_t kKey[24] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB,
                              0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};

// A MIFARE trailer of two blocks' worth: key A, access bits, key B (the key bytes from kKey).
const uint8_t *Trailer(const uint8_t *key) {
    // The returned pointer refers to this one static block, which the next call overwrites; the
    // table's lambdas pass it on at once.
    static uint8_t block[16];
    std::memcpy(block, key, 6);
    const uint8_t access[4] = {0xFF, 0x07, 0x80, 0x69};
    std::memcpy(block + 6, access, 4);
    std::memcpy(block + 10, key, 6);
    return block;
}

// The rows marked as not masked use the same bytes as a masked neighbour at another address: block
// 10 against trailer 11, or 0x0004 against the key addresses 0x404F and 0x9003. They guard against
// masking too much.
const KeyCarrier kKeyCarriers[] = {
    {"MF_LoadKey", [](const uint8_t *k) { return MF_LoadKey(0, k); }, 6, false, true},
    {"MF_StoreKeyToEE", [](const uint8_t *k) { return MF_StoreKeyToEE(0, 0x61, 3, k); }, 6, false, true},
    {"MF_Write trailer", [](const uint8_t *k) { return MF_Write(0, 11, 1, Trailer(k)); }, 6, false, true},
    {"MF_Write data", [](const uint8_t *k) { return MF_Write(0, 10, 1, Trailer(k)); }, 6, false, false},
    {"MF_HLWrite trailer",
     [](const uint8_t *k) {
         uint8_t serial[4] = {1, 2, 3, 4};
         return MF_HLWrite(0, 1, 7, 1, serial, Trailer(k));
     },
     6, false, true},
    {"MF_HLWrite data",
     [](const uint8_t *k) {
         uint8_t serial[4] = {1, 2, 3, 4};
         return MF_HLWrite(0, 1, 6, 1, serial, Trailer(k));
     },
     6, false, false},
    {"MF_DFEV1_Authenticate", [](const uint8_t *k) { return MF_DFEV1_Authenticate(0, 0, 1, 0, k); }, 24, false, true},
    {"MF_DFEV1_ChangeKey", [](const uint8_t *k) { return MF_DFEV1_ChangeKey(0, 0, 1, 1, 0, k, k); }, 24, false, true},
    {"MF_DFEV1_KeySetting", [](const uint8_t *k) { return MF_DFEV1_KeySetting(0, 2, 1, k); }, 24, false, true},
    {"MF_DF_SaveDESFire4Key", [](const uint8_t *k) { return MF_DF_SaveDESFire4Key(0, 1, 0, k); }, 16, false, true},
    {"MF_Plus_WritePerso", [](const uint8_t *k) { return MF_Plus_WritePerso(0, 0, 0x4000, k); }, 16, false, true},
    {"MF_Plus_SL1AESAuth", [](const uint8_t *k) { return MF_Plus_SL1AESAuth(0, k); }, 16, false, true},
    {"MF_Plus_SL2AESAuth",
     [](const uint8_t *k) {
         uint8_t out[6];
         return MF_Plus_SL2AESAuth(0, 0x4000, k, k, out);
     },
     16, false, true},
    {"MF_Plus_SL2AESAuth reply",
     [](const uint8_t *k) {
         uint8_t out[6];
         // The request takes its keys from byte 8 onwards, so C0 to C5, the bytes searched for,
         // can come only from the reply. The 16 bytes from there end exactly at the end of the
         // 24-byte array.
         return MF_Plus_SL2AESAuth(0, 0x4000, k + 8, k + 8, out);
     },
     6, true, true},
    {"MF_Plus_FirstAuth", [](const uint8_t *k) { return MF_Plus_FirstAuth(0, 0, 0x4001, k); }, 16, false, true},
    {"MF_Plus_FollowAuth", [](const uint8_t *k) { return MF_Plus_FollowAuth(0, 0, 0, 0x4002, k); }, 16, false, true},
    {"MF_Plus_SL3Write sector key", [](const uint8_t *k) { return MF_Plus_SL3Write(0, 0, 0, 0x404F, 1, 0, k); }, 16,
     false, true},
    {"MF_Plus_SL3Write card key", [](const uint8_t *k) { return MF_Plus_SL3Write(0, 0, 0, 0x9003, 1, 0, k); }, 16,
     false, true},
    {"MF_Plus_SL3Write data", [](const uint8_t *k) { return MF_Plus_SL3Write(0, 0, 0, 0x0004, 1, 0, k); }, 16, false,
     false},
    {"MF_Plus_AutoReadSetting",
     [](const uint8_t *k) {
         // Three leading bytes and a 16-byte key make up the 19 bytes.
         uint8_t setting[19] = {1, 4, 0};
         std::memcpy(setting + 3, k, 16);
         return MF_Plus_AutoReadSetting(0, setting);
     },
     16, false, true},
    {"MF_Plus_GetAutoReadSetting",
     [](const uint8_t *) {
         uint8_t setting[19];
         return MF_Plus_GetAutoReadSetting(0, setting);
     },
     16, true, true},
    {"SHC1102_Auth", [](const uint8_t *k) { return SHC1102_Auth(0, k); }, 4, false, true},
    {"SetKiteReaderKey", [](const uint8_t *k) { return SetKiteReaderKey(0, k); }, 8, false, true},
    {"SetKiteReaderKey1", [](const uint8_t *k) { return SetKiteReaderKey1(0, k); }, 8, false, true},
    {"GetKiteDesKey",
     [](const uint8_t *) {
         const uint8_t random[8] = {};
         uint8_t result[254];
         return GetKiteDesKey(0, random, result);
     },
     8, true, true},
};

TEST_F(LinkTrace, EveryKeyCarryingCommandIsMaskedUnlessAskedFor) {
    for (const KeyCarrier &row : kKeyCarriers) {
        for (bool showKeys : {false, true}) {
            lines.clear();
            Start(showKeys);
            const qxtest::Bytes key(kKey, kKey + row.keyBytes);
            // A reply carrying key material puts the key right after the status (the auto-read
            // setting after its mode byte and block number).
            qxtest::Bytes reply{0x00};
            if (std::strcmp(row.name, "MF_Plus_GetAutoReadSetting") == 0)
                reply = {0x00, 0x01, 0x04, 0x00};
            // Where the key travels in the request, the reader answers with the bare status, so a
            // key found in the trace must come from the request.
            reader.ReplyWith({row.inReply ? qxtest::Cat(reply, key) : reply});
            // The result is ignored, since only what was traced matters here.
            row.call(kKey);
            std::string all;
            for (const auto &line : lines)
                all += line + "\n";
            // Any 3 bytes in a row of the key would give it away.
            bool shown = false;
            // Adding 3 on the left avoids unsigned wrap-around for short keys. A 6-byte key is
            // searched as four runs, from C0C1C2 to C3C4C5.
            for (size_t i = 0; i + 3 <= key.size(); ++i)
                shown = shown || all.find(Packed(qxtest::Bytes(key.begin() + long(i), key.begin() + long(i) + 3))) !=
                                     std::string::npos;
            // Tested in both directions. With keys shown the key must appear, which proves that
            // the row really carries it; without that, a row sending no key would pass as masked.
            EXPECT_EQ(shown, showKeys || !row.masked) << row.name << (showKeys ? " with keys shown\n" : "\n") << all;
            TearDown();
        }
    }
}

TEST_F(LinkTrace, NoReplyIsAnEvent) {
    Start(false);
    // An empty answer sends nothing back, so the call runs into its timeout.
    reader.SetScript([](const qxtest::Request &) { return PtyReader::Answer{}; });
    char version[256];
    EXPECT_EQ(GetVersionNum(0, version), -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("serial !! no reply to command 0A within 500 ms"), std::string::npos) << lines.back();
}

TEST_F(LinkTrace, AReplyFailingItsCheckIsTracedWithTheReasonNotAsNoReply) {
    Start(false);
    reader.SetScript([](const qxtest::Request &request) {
        qxtest::Bytes frame = qxtest::ReplyTo(request, {0x00, 'V'});
        // The BCC is the last byte but one, before the closing 03. XOR with a nonzero value is
        // certain to change it.
        frame[frame.size() - 2] ^= 0x5A;  // the BCC
        return PtyReader::Answer{frame};
    });
    char version[256];
    EXPECT_EQ(GetVersionNum(0, version), -1);
    // Gathers only the event texts, leaving out frames and the open event. The exact comparison at
    // the end thus also proves that no further "no reply" event follows.
    std::string events;
    for (const auto &line : lines)
        if (line.find(" !! ") != std::string::npos && line.find(" !! open ") == std::string::npos)
            events += line.substr(line.find(" !! ") + 4) + "\n";
    // The valid frame is built again from the recorded request, because a reply depends on the
    // request it answers. It supplies the expected BCC, and the same flip gives the bytes that
    // were really sent.
    const qxtest::Bytes good = qxtest::ReplyTo(reader.Requests().at(0), {0x00, 'V'});
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "reply to command 0A failed its check (BCC %02X, expected %02X), result -1: ",
                  good[good.size() - 2] ^ 0x5A, good[good.size() - 2]);
    qxtest::Bytes bad = good;
    bad[bad.size() - 2] ^= 0x5A;
    EXPECT_EQ(events, std::string(expected) + Packed(bad) + "\n");
}

TEST(LinkTraceFile, IsCreatedForItsOwnerOnlyAndAnUnwritablePathIsSaidOnce) {
    // The process number keeps runs apart, as mkdir fails on a directory that already exists.
    const std::string dir = ::testing::TempDir() + "/trace-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string path = dir + "/trace.txt";
    // This test program itself, started again: loading the library reads QXAPI_TRACE.
    char self[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the one byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Listing the tests loads the library but runs none of them, so this test does not start
    // itself again.
    const std::string probe = std::string(self) + " --gtest_list_tests >/dev/null";
    const std::string program = std::string("QXAPI_TRACE=") + path + " " + probe;
    ASSERT_EQ(std::system(program.c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the permission bits are compared: reading and writing for the owner, nothing for anyone
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string errors = dir + "/stderr.txt";
    const std::string unwritable = std::string("QXAPI_TRACE=") + dir + "/no/such/dir/t.txt " + probe + " 2>" + errors;
    // Exit status 0 is required here too: a trace that cannot be opened must not stop the program.
    ASSERT_EQ(std::system(unwritable.c_str()), 0);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing the whole error output, not searching in it, is what proves the message appears
    // just once.
    EXPECT_EQ(said, "QXAPI_TRACE: cannot open " + dir +
                        "/no/such/dir/t.txt: No such file or directory; no trace is written\n");
    // The files go first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    std::remove(errors.c_str());
    rmdir(dir.c_str());
}

TEST(LinkOpenFailure, TheReasonIsKeptAndClearedByTheNextOpen) {
    setenv("QXAPI_COM7", "/nonexistent/tty", 1);
    QX_SetCommunicationType(0);
    EXPECT_EQ(OpenComm("COM7", 115200), -1);
    char text[128] = {};
    const int32_t n = QX_GetLastError(text, sizeof text);
    EXPECT_STREQ(text, "/nonexistent/tty: no such device");
    EXPECT_EQ(n, int32_t(std::strlen(text)));
    // A null buffer of size 0 asks for the length alone. That this gives the same number also
    // shows that reading the error does not clear it.
    EXPECT_EQ(QX_GetLastError(nullptr, 0), n);
    char small[5] = {};
    // When the text does not fit, the result is the number of characters copied: 4 of them plus
    // the terminator fill the 5 bytes.
    EXPECT_EQ(QX_GetLastError(small, sizeof small), 4);
    EXPECT_STREQ(small, "/non");

    setenv("QXAPI_COM7", "/dev/null", 1);  // a device, but not a serial port
    // This second failure must replace the earlier reason.
    EXPECT_EQ(OpenComm("COM7", 115200), -1);
    QX_GetLastError(text, sizeof text);
    EXPECT_STREQ(text, "/dev/null: not a serial port");

    PtyReader reader(8);
    EXPECT_EQ(OpenComm("COM8", 115200), 0);
    // A successful open clears the reason, so the length is 0 although the two opens before it
    // failed.
    EXPECT_EQ(QX_GetLastError(text, sizeof text), 0);
    CloseComm();
}

}  // namespace
