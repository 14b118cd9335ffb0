// Config files, control lines and the qxsim program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control.h"
#include "raw_client.h"
#include "sim_test_util.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {
nlohmann::json DeskConfig() {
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
    };
    for (const auto &c : cases) {
        Simulator sim;
        try {
            sim.Load(nlohmann::json::parse(c.json));
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

TEST(SimControl, LinesChangeTheFieldFaultsAndKeys) {
    Simulator sim;
    sim.Load(DeskConfig());
    LinkConfig serial;
    serial.name = "serial";
    serial.type = "serial";
    sim.AddLink(serial);
    std::ostringstream out;
    Control control(sim, out);
    auto run = [&](const std::string &line) {
        out.str("");
        EXPECT_TRUE(control.Run(line));
        return out.str();
    };
    EXPECT_EQ(run("card add ultralight uid=04010203040506 name=tag"), "added tag\n");
    EXPECT_NE(run("card list").find("tag ultralight 04010203040506 idle"), std::string::npos);
    // KEY:=JSON carries numbers and lists.
    EXPECT_EQ(run("card add iso15693 uid=01020304050607E0 blocks:=8 locked:=[1] name=vicinity"), "added vicinity\n");
    auto tag = sim.reader().ToJson()["cards"].back();
    EXPECT_EQ(tag["data"].get<std::string>().size(), 8u * 8);
    EXPECT_EQ(tag["locked"], nlohmann::json::array({1}));
    EXPECT_EQ(run("card add iso15693 blocks:=[1").rfind("error: blocks: JSON expected", 0), 0u);
    EXPECT_NE(run("help").find("desfire"), std::string::npos);
    EXPECT_EQ(run("card remove desk-card"), "removed desk-card\n");
    EXPECT_FALSE(sim.reader().FindCard("desk-card"));
    EXPECT_EQ(run("fault serial badbcc always"), "serial: badbcc(always)\n");
    EXPECT_EQ(run("fault serial delay:700"), "serial: delay:700(once) badbcc(always)\n");
    EXPECT_EQ(run("fault serial clear"), "serial: none\n");
    EXPECT_EQ(run("keys 3132"), "pressed 2\n");
    EXPECT_EQ(Call(sim.reader(), cmd::GetKey), H("00 31 32"));
    EXPECT_NE(run("state").find("\"cards\""), std::string::npos);
    for (const char *bad :
         {"card add nothing", "card remove nobody", "fault usb noreply", "fault serial melt", "keys XYZ", "frobnicate"})
        EXPECT_EQ(run(bad).rfind("error: ", 0), 0u) << bad;
    EXPECT_FALSE(control.Run("quit"));
}

TEST(SimProgram, HelpNamesEveryOption) {
    FILE *p = popen(QXSIM_PROGRAM " --help", "r");
    ASSERT_TRUE(p);
    std::string text;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        text.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    for (const char *opt : {"--serial-link", "--pace", "--udp", "--bind", "--usb-dir", "--usb-identity", "--usb-class",
                            "--config", "--address", "--card", "--no-stdin", "--help"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
}

TEST(SimProgram, ServesTheDeskConfigOnASymlinkedPty) {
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
        close(to_child[1]);
        close(from_child[0]);
        execl("/bin/sh", "sh", "-c", cmdline.c_str(), nullptr);
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    FILE *out = fdopen(from_child[0], "r");
    char line[256] = {};
    ASSERT_TRUE(fgets(line, sizeof line, out));
    std::string slave(line);
    slave.erase(slave.find_last_not_of('\n') + 1);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
    {
        RawSerial host(link);
        auto reply = host.Exchange(BuildRequest(0, 0, cmd::HLRequest, H("01")));
        ASSERT_TRUE(reply);
        EXPECT_EQ(Bytes(reply->begin() + 4, reply->end() - 2), H("00 A1B2C3D4"));
        const char remove[] = "card remove desk-card\n";
        ASSERT_EQ(write(to_child[1], remove, sizeof remove - 1), ssize_t(sizeof remove - 1));
        std::string said;
        while (said.find("removed") == std::string::npos && fgets(line, sizeof line, out))
            said = line;
        auto after = host.Exchange(BuildRequest(0, 1, cmd::HLRequest, H("01")));
        ASSERT_TRUE(after);
        EXPECT_EQ(Bytes(after->begin() + 4, after->end() - 2), H("11"));
        const char quit[] = "quit\n";
        ASSERT_EQ(write(to_child[1], quit, sizeof quit - 1), ssize_t(sizeof quit - 1));
    }
    close(to_child[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fclose(out);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}
