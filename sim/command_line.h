// The program's command line: what qxsim serves and how it runs, parsed into one struct.
#pragma once

#include <string>
#include <vector>

#include "simulator.h"

namespace qxsim {

struct CommandLine {
    std::string config;  // --config FILE
    // Command-line links, each with the defaults of its kind; `serial`, `udp` (a port >= 0) and a
    // USB directory tell which of them were asked for.
    LinkConfig serial_link, udp_link, usb_link;
    bool serial = false;
    int udp = -1;
    int address = -1;
    std::vector<std::string> cards;  // TYPE[:UID]
    bool use_stdin = true;
    bool quit_at_eof = false;  // --quit-at-eof: the end of standard input (Ctrl-D) ends the reader
    bool help = false;
};

// Parses argv. Returns false after printing the reason to standard error (a missing value, an
// unknown option); the program then exits with status 2.
bool ParseCommandLine(int argc, char **argv, CommandLine &out);

// The --help text.
extern const char kUsage[];

}  // namespace qxsim
