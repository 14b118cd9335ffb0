// qxsim: a virtual reader of the family on a pseudo-terminal, UDP and the simulated USB provider.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "cards/registry.h"
#include "command_line.h"
#include "control.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "simulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

nlohmann::json ReadConfigFile(const std::string &path) {
    std::ifstream in(path);
    if (!in)
        throw std::invalid_argument("cannot open " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception &e) {
        throw std::invalid_argument(path + ": " + e.what());
    }
}

// Readers, links and cards as the command line asks; throws on a bad config.
void Compose(qxsim::Simulator &sim, qxsim::CommandLine &cl) {
    using namespace qxsim;
    if (!cl.config.empty())
        sim.Load(ReadConfigFile(cl.config));
    bool any_link = !sim.Links().empty() || cl.serial || cl.udp >= 0 || !cl.usb_link.dir.empty();
    if (cl.serial || !any_link)
        sim.AddLink(cl.serial_link);
    if (cl.udp >= 0) {
        cl.udp_link.port = cl.udp;
        sim.AddLink(cl.udp_link);
    }
    if (!cl.usb_link.dir.empty())
        sim.AddLink(cl.usb_link);
    if (sim.ReaderCount() == 0)
        sim.Load(nlohmann::json::object());
    if (cl.address >= 0)
        sim.reader().Configure({{"address", cl.address}});
    for (const auto &c : cl.cards) {
        auto colon = c.find(':');
        nlohmann::json cfg{{"type", c.substr(0, colon)}};
        if (colon != std::string::npos)
            cfg["uid"] = c.substr(colon + 1);
        sim.reader().AddCard(MakeCard(cfg));
    }
}

// First line: where the serial reader is (the slave path), for scripts that read one line; then
// one line per link.
void PrintLinks(const qxsim::Simulator &sim) {
    for (const auto &l : sim.Links())
        if (auto *pty = dynamic_cast<qxsim::PtyLink *>(l.get())) {
            std::printf("%s\n", pty->SlavePath().c_str());
            break;
        }
    for (const auto &l : sim.Links())
        std::printf("# %s\n", l->Describe().c_str());
    std::fflush(stdout);
}

// Control lines from standard input until a signal or "quit"; at the end of input the links keep
// serving until a signal, or stop with quit_at_eof.
void RunControl(qxsim::Simulator &sim, bool use_stdin, bool quit_at_eof) {
    qxsim::Control control(sim, std::cout);
    std::string pending;
    bool input = use_stdin;
    while (!g_stop) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = input ? poll(&p, 1, 200) : (usleep(200000), 0);
        if (r <= 0)
            continue;
        char buf[512];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input = false;
            if (quit_at_eof)
                g_stop = 1;
            continue;
        }
        pending.append(buf, size_t(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!control.Run(line))
                g_stop = 1;
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    using namespace qxsim;
    CommandLine cl;
    if (!ParseCommandLine(argc, argv, cl))
        return 2;
    if (cl.help) {
        std::fputs(kUsage, stdout);
        std::printf("\ncard types: %s\n", CardTypeList().c_str());
        return 0;
    }
    Simulator sim;
    try {
        Compose(sim, cl);
        sim.Start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qxsim: %s\n", e.what());
        return 1;
    }
    PrintLinks(sim);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    RunControl(sim, cl.use_stdin, cl.quit_at_eof);
    sim.Stop();
    return 0;
}
