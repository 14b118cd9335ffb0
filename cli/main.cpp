// qxctl: QX card readers from the shell.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "commands/commands.h"
#include "session.h"

namespace {

void OnInterrupt(int) {
    qxctl::gInterrupted = true;
}

std::string ConfigPath() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    const std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
    return base + "/qxctl/config";
}

}  // namespace

int main(int argc, char **argv) {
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

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int code = app.exit(error);
        return code == 0 ? kOk : kUsage;
    }
    session.link().Close();
    return exitCode;
}
