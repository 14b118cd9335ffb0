// Each command group adds its subcommands to the application; their callbacks set the exit code.
#pragma once

namespace CLI {
class App;
}

namespace qxctl {

class Session;

void AddReaderCommands(CLI::App &app, Session &session, int &exitCode);    // ports, doctor, info, raw, watch
void AddScanCommand(CLI::App &app, Session &session, int &exitCode);       // scan
void AddMifareCommands(CLI::App &app, Session &session, int &exitCode);    // mf dump|restore|acl, ul dump
void AddDesfireCommands(CLI::App &app, Session &session, int &exitCode);   // desfire ls|read|write
void AddIso15693Commands(CLI::App &app, Session &session, int &exitCode);  // iso15693 inventory|read|write
void AddNdefCommands(CLI::App &app, Session &session, int &exitCode);      // ndef read|write|format
void AddSimCommand(CLI::App &app, Session &session, int &exitCode);        // sim

}  // namespace qxctl
