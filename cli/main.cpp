// qxctl: QX card readers from the shell.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "commands/commands.h"
#include "interrupt.h"
#include "session.h"

namespace {

std::string ConfigPath() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    const std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
    return base + "/qxctl/config";
}

// A word where a command was expected ("qxctl frobnicate"): CLI11 only says that a subcommand is
// required. Names the word and the commands that are there, from the deepest command parsed.
bool SayUnknownCommand(CLI::App &app) {
    CLI::App *at = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (CLI::App *sub : at->get_subcommands()) {
            at = sub;
            deeper = true;
            break;
        }
    }
    const auto words = at->remaining();
    if (words.empty() || at->get_subcommands({}).empty())
        return false;
    std::string names;
    for (const CLI::App *sub : at->get_subcommands({}))
        names.append(names.empty() ? "" : ", ").append(sub->get_name());
    std::string path;
    for (const CLI::App *up = at; up != &app; up = up->get_parent())
        path.insert(0, " " + up->get_name());
    std::cerr << "qxctl: unknown command '" << words.front() << "' for qxctl" << path << " (commands: " << names
              << "; see --help)\n";
    return true;
}

int Run(int argc, char **argv) {
    using namespace qxctl;
    CLI::App app{"qxctl: find, diagnose and use QX contactless card readers from the shell"};
    app.require_subcommand(1);
    app.set_version_flag("--version", [] {
        char api[64] = {};
        GetVersionAPI(api);
        return std::string("qxctl ") + api;
    });
    Session session;
    app.add_option("--port,-p", session.portText, "COMn, a device path, udp:HOST:PORT[:LOCAL] or usb[:N]")
        ->capture_default_str();
    app.add_option("--baud,-b", session.baud, "serial baud rate")->capture_default_str();
    app.add_option("--address,-a", session.address, "the reader's device address (0: any reader)")
        ->check(CLI::Range(0, 4095));
    app.add_flag("--json", session.json, "print the result as JSON");
    app.set_config("--config", ConfigPath(), "defaults (port = ..., baud = ..., address = ...)");
    int exitCode = kOk;
    AddReaderCommands(app, session, exitCode);
    AddScanCommand(app, session, exitCode);
    AddMifareCommands(app, session, exitCode);
    AddDesfireCommands(app, session, exitCode);
    AddIso15693Commands(app, session, exitCode);
    AddNdefCommands(app, session, exitCode);
    AddSimCommand(app, session, exitCode);

    CatchInterrupts();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        if (dynamic_cast<const CLI::RequiredError *>(&error) && SayUnknownCommand(app))
            return kUsage;
        const int code = app.exit(error);
        return code == 0 ? kOk : kUsage;
    }
    session.link().Close();
    return exitCode;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qxctl: %s\n", e.what());
    } catch (...) {
        std::fputs("qxctl: unexpected failure\n", stderr);
    }
    return qxctl::kFailed;
}
