// sim: starts the virtual reader for a quick try and says how to reach it.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "commands.h"
#include "session.h"

namespace qxctl {

namespace {

// qxsim beside this program, else on PATH.
std::string FindSimulator() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const auto &candidate : {self.parent_path() / "qxsim", self.parent_path().parent_path() / "sim/qxsim"}) {
            if (access(candidate.string().c_str(), X_OK) == 0)
                return candidate.string();
        }
    }
    return "qxsim";
}

int Sim(const std::vector<std::string> &cards, int udpPort, const std::string &serialLink) {
    std::vector<std::string> args{FindSimulator(), "--quit-at-eof"};
    if (udpPort > 0)
        args.insert(args.end(), {"--udp", std::to_string(udpPort)});
    else
        args.insert(args.end(), {"--serial-link", serialLink});
    for (const auto &card : cards.empty() ? std::vector<std::string>{"mifare1k:A1B2C3D4"} : cards)
        args.insert(args.end(), {"--card", card});
    std::cerr << "qxctl: a virtual reader; in another shell try\n  qxctl --port "
              << (udpPort > 0 ? "udp:127.0.0.1:" + std::to_string(udpPort) : serialLink)
              << " info\nits control lines (help) come from this terminal; Ctrl-D or quit ends it\n";
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::cerr << "qxctl: cannot start " << args[0] << ": " << std::strerror(errno) << "\n";
    return kFailed;
}

}  // namespace

void AddSimCommand(CLI::App &app, Session &, int &exitCode) {
    static std::vector<std::string> cards;
    static int udp = 0;
    static std::string serialLink = "/tmp/qxsim-com1";
    auto *sim = app.add_subcommand("sim", "start a virtual reader (qxsim) with cards for a quick try");
    sim->add_option("--card", cards, "TYPE[:UID], e.g. mifare1k:A1B2C3D4, desfire, iso15693 (repeatable)");
    sim->add_option("--udp", udp, "serve UDP on this port instead of a pseudo-terminal");
    sim->add_option("--serial-link", serialLink, "the pseudo-terminal's path (default /tmp/qxsim-com1)");
    sim->callback([&] { exitCode = Sim(cards, udp, serialLink); });
}

}  // namespace qxctl
