// Config files, control lines and the qxsim program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "command_line.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cards/registry.h"
#include "command_line.h"
#include "control.h"
#include "raw_client.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {
nlohmann::json DeskConfig() {
    // The source directory is a string literal set by the build, joined to the path at compile
    // time, so the test does not depend on the working directory. If the file cannot be opened,
    // parse throws and the test fails.
    std::ifstream in(QXSIM_SOURCE_DIR "/examples/desk.json");
    return nlohmann::json::parse(in);
}
}  // namespace

TEST(SimConfig, DeskExampleHoldsAMifare1KCard) {
    Simulator sim;
    sim.Load(DeskConfig());
    auto card = sim.reader().FindCard("desk-card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Type(), "mifare1k");
    // Status 0 shows that the card also answers a read through the reader's command path, beyond
    // being listed by name.
    EXPECT_EQ(StatusOf(Call(sim.reader(), cmd::HLRead, H("01 01 04 00000000"))), 0);
}

TEST(SimConfig, BadDescriptionsAreRefusedWithAReason) {
    struct Case {
        const char *json;
        const char *reason;
    } cases[] = {
        {R"({"cards": [{"type": "nosuchcard"}]})", "unknown card type"},
        {R"({"cards": [{"type": "mifare1k", "uid": "A1B2C3"}]})", "4, 7 or 10"},
        {R"({"cards": [{"type": "ultralight", "uid": "A1B2C3D4"}]})", "7 bytes"},
        {R"({"cards": [{"type": "mifare1k", "blocks": {"64": "00"}}]})", "block 64"},
        {R"({"address": 5000})", "address"},
        {R"({"baud": 12345})", "baud"},
        {R"({"links": [{"type": "usb", "dir": "/tmp/x", "class": 1, "identity": "0471:0666"}]})", "does not publish"},
        {R"({"links": [{"type": "can"}]})", "unknown link type"},
        // Numbers out of the range of their field, named by their key.
        {R"({"address": 1e90})", "address: 0-4095"},
        {R"({"address": 12.5})", "address: 0-4095"},
        {R"({"log_limit": -1})", "log_limit"},
        {R"({"rf_field": 256})", "rf_field: 0-255"},
        {R"({"baud": 1e90})", "baud"},
        {R"({"key_eeprom": [{"sector": 1e90}]})", "sector: 0-39"},
        {R"({"links": [{"type": "udp", "port": 1e90}]})", "port: 0-65535"},
        {R"({"links": [{"type": "usb", "dir": "/tmp/x", "class": -3}]})", "class: 0-2"},
        {R"({"cards": [{"type": "iso15693", "blocks": 1e90}]})", "blocks: 1-256"},
        {R"({"cards": [{"type": "iso15693", "afi": 300}]})", "afi: 0-255"},
        {R"({"cards": [{"type": "iso15693", "locked": [1e90]}]})", "locked"},
        {R"({"cards": [{"type": "myd", "blocks": -1}]})", "blocks: 1-256"},
        {R"({"cards": [{"type": "typeb", "afi": 1e90}]})", "afi: 0-255"},
        {R"({"cards": [{"type": "mifareplus2k", "level": 1e90}]})", "level: 0-3"},
        {R"({"cards": [{"type": "desfire", "memory": 1e90}]})", "memory: 1024-65536"},
        {R"({"cards": [{"type": "desfire", "picc_settings": 300}]})", "picc_settings: 0-255"},
        {R"({"cards": [{"type": "desfire", "applications": [{"aid": 1e90}]}]})", "aid: 1-16777215"},
        {R"({"cards": [{"type": "desfire", "applications": [{"aid": 1, "keys": 300}]}]})", "keys: 1-14"},
        // JSON of the wrong kind or numbers as keys past any range.
        {R"({"cards": [{"type": 4}]})", "type: a card type name expected"},
        {R"({"cards": [{"type": "mifare1k", "blocks": {"99999999999": "00"}}]})", "out of range"},
        {R"({"readers": [{"links": [7]}]})", "type must be string"},
        // The cascade tag cannot start the UID bytes of the last cascade level.
        {R"({"cards": [{"type": "mifare1k", "uid": "88B2C3D4"}]})",
         "byte 0 of a 4-byte UID cannot be the cascade tag 88"},
        {R"({"cards": [{"type": "ultralight", "uid": "04A1B288D4E5F6"}]})", "byte 3 of a 7-byte UID"},
    };
    // A new simulator for each case keeps what a half-loaded description left behind out of the
    // next one.
    for (const auto &c : cases) {
        Simulator sim;
        try {
            sim.Load(nlohmann::json::parse(c.json));
            // ADD_FAILURE does not throw or return, so an accepted description is reported and the
            // remaining cases still run.
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::invalid_argument &e) {
            // Only part of the message has to match. The exception type matters as well: the JSON
            // library's own exceptions are not std::invalid_argument, so one that left Load
            // unchanged would escape this handler and fail the test.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

TEST(SimConfig, TheCascadeTagElsewhereInAUidIsAccepted) {
    // Here 88 is byte 1 of a 4-byte UID. In the 7-byte UID below it is byte 0, which is sent
    // behind the cascade tag, while the last level starts at byte 3.
    EXPECT_NO_THROW(MakeCard({{"type", "mifare1k"}, {"uid", "A188C3D4"}}));
    EXPECT_NO_THROW(MakeCard({{
                                  "type",
                                  "ultralight",
                              },
                              {"uid", "8804A1B2C3D4E5"}}));
}

// A log limit of 0 keeps no log; every request is still answered.
TEST(SimConfig, ALogLimitOfZeroKeepsNoLog) {
    Reader r;
    r.Configure({{"log_limit", 0}});
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(StatusOf(Call(r, cmd::GetSerialNum)), 0) << "request " << i;
    // The counter is read from the state after all twenty requests, so a single kept entry would
    // show.
    EXPECT_EQ(r.ToJson()["requests_logged"], 0);
}

// Display bytes that are no UTF-8 text: the state still prints, the memory in hex.
TEST(SimControl, StateShowsDisplayBytesThatAreNoText) {
    Simulator sim;
    sim.Load(nlohmann::json::object());
    // C3 opens a two-byte UTF-8 sequence that FF cannot complete. The JSON library by default
    // throws when it prints such a string, so the state needs a readable replacement.
    ASSERT_EQ(StatusOf(Call(sim.reader(), cmd::LcdDisplay, H("03 00 C3 FF 41"))), 0);
    std::ostringstream out;
    Control control(sim, out);
    control.Run("state");
    control.Run("state");
    // The output of both runs collects in out, so an error from either one is found.
    EXPECT_EQ(out.str().find("error"), std::string::npos) << out.str();
    auto state = sim.reader().ToJson();
    // The two unprintable bytes show as dots and 41 as A; the rest of the row is spaces, 20 in the
    // hex form, which keeps the real bytes.
    EXPECT_EQ(state["lcd"][0], "..A             ");
    EXPECT_EQ(state["lcd_hex"].get<std::string>().substr(0, 10), "C3FF412020");
}

TEST(SimControl, LinesChangeTheFieldFaultsAndKeys) {
    Simulator sim;
    sim.Load(DeskConfig());
    LinkConfig serial;
    // The fault lines below address the link by this name.
    serial.name = "serial";
    serial.type = "serial";
    sim.AddLink(serial);
    std::ostringstream out;
    Control control(sim, out);
    // Clears the output first, so each result holds the answer to one line only. Run must return
    // true even for a line it refuses; only quit ends the control loop.
    auto run = [&](const std::string &line) {
        out.str("");
        EXPECT_TRUE(control.Run(line));
        return out.str();
    };
    EXPECT_EQ(run("card add ultralight uid=04010203040506 name=tag"), "added tag\n");
    EXPECT_NE(run("card list").find("tag ultralight 04010203040506 idle"), std::string::npos);
    // KEY:=JSON carries numbers and lists.
    EXPECT_EQ(run("card add iso15693 uid=01020304050607E0 blocks:=8 locked:=[1] name=vicinity"), "added vicinity\n");
    // The card added last stands at the end of the list.
    auto tag = sim.reader().ToJson()["cards"].back();
    // Eight blocks at 8 hex digits each, which is 4 bytes a block.
    EXPECT_EQ(tag["data"].get<std::string>().size(), 8u * 8);
    EXPECT_EQ(tag["locked"], nlohmann::json::array({1}));
    // The list is never closed, so the value is no JSON and the message names the key it belongs
    // to.
    EXPECT_EQ(run("card add iso15693 blocks:=[1").rfind("error: blocks: JSON expected", 0), 0u);
    EXPECT_NE(run("help").find("desfire"), std::string::npos);
    EXPECT_EQ(run("card remove desk-card"), "removed desk-card\n");
    EXPECT_FALSE(sim.reader().FindCard("desk-card"));
    EXPECT_EQ(run("fault serial badbcc always"), "serial: badbcc(always)\n");
    // Faults add up instead of replacing each other, and the one-time fault is listed ahead of the
    // permanent one although it was set later.
    EXPECT_EQ(run("fault serial delay:700"), "serial: delay:700(once) badbcc(always)\n");
    EXPECT_EQ(run("fault serial clear"), "serial: none\n");
    EXPECT_EQ(run("keys 3132"), "pressed 2\n");
    // The keys are given as hex pairs, so 3132 is two key presses, and the reply carries them
    // after its status byte 00.
    EXPECT_EQ(Call(sim.reader(), cmd::GetKey), H("00 31 32"));
    EXPECT_NE(run("state").find("\"cards\""), std::string::npos);
    for (const char *bad :
         {"card add nothing", "card remove nobody", "fault usb noreply", "fault serial melt", "keys XYZ", "frobnicate"})
        EXPECT_EQ(run(bad).rfind("error: ", 0), 0u) << bad;
    // Calls Run directly, because the helper above expects true and quit must return false.
    EXPECT_FALSE(control.Run("quit"));
}

TEST(SimCommandLine, NumbersAreTakenWholeAndInRange) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char *error;  // what standard error says
    };
    // There are two kinds of refusal. Text that is not digits from end to end, such as '-1',
    // '4001x' or nothing, is no whole number; 65536 is one, but lies past the range.
    const Case cases[] = {
        {{"--udp", "4001"}, true, ""},
        {{"--udp", "0"}, true, ""},
        {{"--udp", "notaport"}, false, "qxsim: --udp: a whole number 0-65535 expected, not 'notaport'\n"},
        {{"--udp", "-1"}, false, "qxsim: --udp: a whole number 0-65535 expected, not '-1'\n"},
        {{"--udp", "4001x"}, false, "qxsim: --udp: a whole number 0-65535 expected, not '4001x'\n"},
        {{"--udp", "65536"}, false, "qxsim: --udp: 0-65535 expected, not '65536'\n"},
        {{"--address", "abc"}, false, "qxsim: --address: a whole number 0-4095 expected, not 'abc'\n"},
        {{"--address", "4096"}, false, "qxsim: --address: 0-4095 expected, not '4096'\n"},
        {{"--address", "12"}, true, ""},
        {{"--usb-class", "3"}, false, "qxsim: --usb-class: 0-2 expected, not '3'\n"},
        {{"--usb-class", ""}, false, "qxsim: --usb-class: a whole number 0-2 expected, not ''\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"qxsim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        // The pointers refer to the strings inside args, so args must be complete before this
        // loop: a later insertion could move the strings and leave argv dangling.
        for (auto &a : args)
            argv.push_back(a.data());
        CommandLine cl;
        ::testing::internal::CaptureStderr();
        const bool ok = ParseCommandLine(int(argv.size()), argv.data(), cl);
        // The whole text is compared, so accepted arguments must print nothing at all.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(ok, c.ok) << c.args[0] << " " << c.args[1];
    }
    // Several options in one call: each value has to land in its own field.
    std::vector<std::string> args{"qxsim", "--udp", "4001", "--address", "12", "--usb-class", "1"};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    CommandLine cl;
    ASSERT_TRUE(ParseCommandLine(int(argv.size()), argv.data(), cl));
    EXPECT_EQ(cl.udp, 4001);
    EXPECT_EQ(cl.address, 12);
    EXPECT_EQ(cl.usb_link.usb_class, 1);
}

TEST(SimProgram, HelpNamesEveryOption) {
    FILE *p = popen(QXSIM_PROGRAM " --help", "r");
    ASSERT_TRUE(p);
    std::string text;
    char buf[512];
    // fread does not end the buffer with a zero, so exactly n bytes are appended; it returns 0 at
    // the end of the output and stops the loop.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        text.append(buf, n);
    // pclose returns the wait status, and 0 means a normal exit with code 0.
    EXPECT_EQ(pclose(p), 0);
    for (const char *opt : {"--serial-link", "--pace", "--udp", "--bind", "--usb-dir", "--usb-identity", "--usb-class",
                            "--config", "--address", "--card", "--no-stdin", "--quit-at-eof", "--help"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
}

TEST(SimProgram, ServesTheDeskConfigOnASymlinkedPty) {
    // The process id in the name keeps test runs going on at the same time from using the same
    // link.
    std::string link = std::filesystem::temp_directory_path() / ("qxsim-prog-" + std::to_string(getpid()));
    std::string cmdline =
        std::string(QXSIM_PROGRAM) + " --serial-link " + link + " --config " QXSIM_SOURCE_DIR "/examples/desk.json";
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // If the child kept this write end, its standard input would never reach end of file, even
        // after the test closed its own copy.
        close(to_child[1]);
        close(from_child[0]);
        execl("/bin/sh", "sh", "-c", cmdline.c_str(), nullptr);
        // Reached only when execl fails. _exit ends the child without running the test program's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    close(to_child[0]);
    // With the parent's copy closed, fgets sees end of file when the program dies early instead of
    // waiting forever.
    close(from_child[1]);
    FILE *out = fdopen(from_child[0], "r");
    char line[256] = {};
    // Waits for the program's first line, the name of its pseudo-terminal. The symlink must exist
    // by then, since it is read right after.
    ASSERT_TRUE(fgets(line, sizeof line, out));
    std::string slave(line);
    // Cuts the line end off. For a line of nothing but line ends the search gives npos, and npos +
    // 1 is 0, so the string becomes empty.
    slave.erase(slave.find_last_not_of('\n') + 1);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
    {
        RawSerial host(link);
        auto reply = host.Exchange(BuildRequest(0, 0, cmd::HLRequest, H("01")));
        ASSERT_TRUE(reply);
        // Takes off the 4 bytes before the status and the 2 after the data, leaving status 00 and
        // the UID.
        EXPECT_EQ(Bytes(reply->begin() + 4, reply->end() - 2), H("00 A1B2C3D4"));
        const char remove[] = "card remove desk-card\n";
        // The -1 leaves out the terminating zero, which is not part of the control line.
        ASSERT_EQ(write(to_child[1], remove, sizeof remove - 1), ssize_t(sizeof remove - 1));
        std::string said;
        // The removal must be confirmed before the next request is sent; otherwise that request
        // could still find the card. Other lines of output are skipped.
        while (said.find("removed") == std::string::npos && fgets(line, sizeof line, out))
            said = line;
        auto after = host.Exchange(BuildRequest(0, 1, cmd::HLRequest, H("01")));
        ASSERT_TRUE(after);
        // A status byte alone, with no UID behind it: the field is empty now.
        EXPECT_EQ(Bytes(after->begin() + 4, after->end() - 2), H("11"));
        const char quit[] = "quit\n";
        ASSERT_EQ(write(to_child[1], quit, sizeof quit - 1), ssize_t(sizeof quit - 1));
    }
    close(to_child[1]);
    int status = 0;
    // The output pipe stays open until the program has ended, because a late write to a pipe
    // without a reader would kill it with SIGPIPE.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fclose(out);
    // symlink_status looks at the link itself. A plain exists would follow it and also report
    // false for a link left dangling, hiding a missed cleanup.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}
