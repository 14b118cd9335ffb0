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
#include "control.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "simulator.h"

namespace {

const char kUsage[] =
    "usage: qxsim [options]\n"
    "A virtual contactless reader. It serves the reader protocol on the links given below, holds\n"
    "cards in its field and takes control lines on standard input (type \"help\").\n"
    "\n"
    "options:\n"
    "  --serial-link PATH     serve on a pseudo-terminal and make PATH a symlink to its slave side;\n"
    "                         the first output line is the slave path\n"
    "  --serial               serve on a pseudo-terminal without a symlink\n"
    "  --pace                 serial bytes move at the line rate the host set (10 bits per byte)\n"
    "  --udp PORT             serve UDP on 127.0.0.1:PORT (0 picks a free port)\n"
    "  --bind ADDR            IPv4 address for --udp instead of 127.0.0.1\n"
    "  --usb-dir DIR          publish the reader in the simulated USB provider directory DIR\n"
    "  --usb-identity ID      04d8:000c (default) or 0471:0666\n"
    "  --usb-class N          device interface class 0, 1 or 2 (default 2)\n"
    "  --usb-instance NAME    instance part of the device path (default sim0)\n"
    "  --config FILE          readers, cards and links from a JSON file (see sim/README.md)\n"
    "  --address N            device address of the (first) reader, 0-4095\n"
    "  --card TYPE[:UID]      put a card into the field (types below)\n"
    "  --no-stdin             ignore standard input; run until SIGINT or SIGTERM\n"
    "  --help                 this text\n"
    "\n"
    "Links given on the command line serve every reader whose config names no links of its own.\n"
    "Without any link option a pseudo-terminal is served.\n";

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

bool Next(int argc, char **argv, int &i, std::string &out) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "qxsim: %s needs a value\n", argv[i]);
        return false;
    }
    out = argv[++i];
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace qxsim;
    std::string config;
    // Command-line links, each with the defaults of its kind.
    LinkSpec serial_link, udp_link, usb_link;
    serial_link.name = serial_link.type = "serial";
    udp_link.name = udp_link.type = "udp";
    usb_link.name = usb_link.type = "usb";
    bool serial = false, use_stdin = true;
    int udp = -1, address = -1;
    std::vector<std::string> cards;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::printf("\ncard types: %s\n", CardTypeList().c_str());
            return 0;
        } else if (a == "--serial-link") {
            if (!Next(argc, argv, i, serial_link.path))
                return 2;
            serial = true;
        } else if (a == "--serial") {
            serial = true;
        } else if (a == "--pace") {
            serial_link.pace = true;
        } else if (a == "--udp") {
            if (!Next(argc, argv, i, v))
                return 2;
            udp = std::atoi(v.c_str());
        } else if (a == "--bind") {
            if (!Next(argc, argv, i, udp_link.bind))
                return 2;
        } else if (a == "--usb-dir") {
            if (!Next(argc, argv, i, usb_link.dir))
                return 2;
        } else if (a == "--usb-identity") {
            if (!Next(argc, argv, i, usb_link.identity))
                return 2;
        } else if (a == "--usb-class") {
            if (!Next(argc, argv, i, v))
                return 2;
            usb_link.usb_class = std::atoi(v.c_str());
        } else if (a == "--usb-instance") {
            if (!Next(argc, argv, i, usb_link.instance))
                return 2;
        } else if (a == "--config") {
            if (!Next(argc, argv, i, config))
                return 2;
        } else if (a == "--address") {
            if (!Next(argc, argv, i, v))
                return 2;
            address = std::atoi(v.c_str());
        } else if (a == "--card") {
            if (!Next(argc, argv, i, v))
                return 2;
            cards.push_back(v);
        } else if (a == "--no-stdin") {
            use_stdin = false;
        } else {
            std::fprintf(stderr, "qxsim: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    Simulator sim;
    try {
        if (!config.empty()) {
            std::ifstream in(config);
            if (!in)
                throw std::invalid_argument("cannot open " + config);
            nlohmann::json j;
            try {
                j = nlohmann::json::parse(in);
            } catch (const nlohmann::json::exception &e) {
                throw std::invalid_argument(config + ": " + e.what());
            }
            sim.Load(j);
        }
        bool any_link = !sim.Links().empty() || serial || udp >= 0 || !usb_link.dir.empty();
        if (serial || !any_link)
            sim.AddLink(serial_link);
        if (udp >= 0) {
            udp_link.port = udp;
            sim.AddLink(udp_link);
        }
        if (!usb_link.dir.empty())
            sim.AddLink(usb_link);
        if (sim.ReaderCount() == 0)
            sim.Load(nlohmann::json::object());
        if (address >= 0)
            sim.reader().Configure({{"address", address}});
        for (const auto &c : cards) {
            auto colon = c.find(':');
            nlohmann::json cfg{{"type", c.substr(0, colon)}};
            if (colon != std::string::npos)
                cfg["uid"] = c.substr(colon + 1);
            sim.reader().AddCard(MakeCard(cfg));
        }
        sim.Start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qxsim: %s\n", e.what());
        return 1;
    }

    // First line: where the serial reader is (the slave path), for scripts that read one line.
    for (const auto &l : sim.Links())
        if (auto *pty = dynamic_cast<PtyLink *>(l.get())) {
            std::printf("%s\n", pty->SlavePath().c_str());
            break;
        }
    for (const auto &l : sim.Links())
        std::printf("# %s\n", l->Describe().c_str());
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Control control(sim, std::cout);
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
            input = false;  // end of input: keep serving until a signal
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
    sim.Stop();
    return 0;
}
