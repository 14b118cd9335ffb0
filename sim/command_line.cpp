/*
 * Turns the program arguments into a CommandLine, without opening links or creating cards itself.
 * ParseCommandLine looks each argument up in two tables, one for options that stand alone and one
 * for options that take the next argument as their value. The table entries write straight into
 * the result, and a setter hands back an error text that ends the parse. A new option therefore
 * needs a table entry and a line in the usage text, while the loop stays as it is.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace qxsim {

// The ranges given here are enforced separately by the Number calls in Setters, so a changed limit
// has to be changed in both places.
const char kUsage[] =
    "usage: qxsim [options]\n"
    "A virtual contactless reader. It serves the reader protocol on the links given below, holds\n"
    "cards in its field and takes control lines on standard input (type \"help\").\n"
    "\n"
    "options:\n"
    "  --serial-link PATH     serve on a pseudo-terminal and make PATH a symlink to its slave side;\n"
    "                         the first output line is the slave path. PATH must not exist (or be\n"
    "                         a stale link of a killed qxsim); it is removed at exit\n"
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
    "  --quit-at-eof          the end of standard input (Ctrl-D) ends the reader, as quit does\n"
    "  --help                 this text\n"
    "\n"
    "Links given on the command line serve every reader whose config names no links of its own.\n"
    "Without any link option a pseudo-terminal is served.\n";

namespace {

// Options without a value.
using Flag = std::function<void(CommandLine &)>;
// Options with one value (the next argument); a setter returns why the value is refused, or "".
using Setter = std::function<std::string(CommandLine &, const std::string &)>;

// A whole decimal number in [low, high], every character of it: "4001x", "-1", "" and "1e3" are refused.
std::string Number(const std::string &text, long low, long high, int &out) {
    // Shared by both refusals. For 0-4095, "4001x" gives "a whole number 0-4095 expected, not
    // '4001x'", while "5000" gives the same without the first words.
    std::string expected = std::to_string(low) + "-" + std::to_string(high) + " expected, not '" + text + "'";
    // The limit of 9 digits keeps strtol and the cast to int from overflowing, as 999999999 fits
    // in 32 bits. Leading zeros count towards it. On a refusal out keeps its value.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return "a whole number " + expected;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        return expected;
    out = int(value);
    return {};
}

// A setter that stores the option's text.
Setter Text(std::string CommandLine::*field) {
    // Captures a member pointer, not an object, so one table entry serves whichever CommandLine is
    // being parsed. Any text is accepted, even an empty one.
    return [field](CommandLine &c, const std::string &v) {
        c.*field = v;
        return std::string();
    };
}
// Reaches a field inside one of the link structures: link picks the structure, then field the
// string in it. For --bind that is udp_link and its bind.
Setter Text(std::string LinkConfig::*field, LinkConfig CommandLine::*link) {
    return [field, link](CommandLine &c, const std::string &v) {
        c.*link.*field = v;
        return std::string();
    };
}

const std::map<std::string, Flag> &Flags() {
    // Built on the first call and kept for the rest of the run, so iterators and references into
    // it stay valid between calls.
    static const std::map<std::string, Flag> kFlags = {
        {"--help", [](CommandLine &c) { c.help = true; }},
        {"-h", [](CommandLine &c) { c.help = true; }},
        {"--serial", [](CommandLine &c) { c.serial = true; }},
        {"--pace", [](CommandLine &c) { c.serial_link.pace = true; }},
        {"--no-stdin", [](CommandLine &c) { c.use_stdin = false; }},
        {"--quit-at-eof", [](CommandLine &c) { c.quit_at_eof = true; }},
    };
    return kFlags;
}

const std::map<std::string, Setter> &Setters() {
    static const std::map<std::string, Setter> kSetters = {
        {"--serial-link",
         [](CommandLine &c, const std::string &v) {
             // The path is stored before it is checked; an empty one still ends the parse with an
             // error. Naming a path also turns the serial link on, so --serial is not needed
             // beside it.
             c.serial_link.path = v;
             c.serial = true;
             return v.empty() ? std::string("a path expected") : std::string();
         }},
        {"--udp", [](CommandLine &c, const std::string &v) { return Number(v, 0, 65535, c.udp); }},
        {"--bind", Text(&LinkConfig::bind, &CommandLine::udp_link)},
        {"--usb-dir", Text(&LinkConfig::dir, &CommandLine::usb_link)},
        {"--usb-identity", Text(&LinkConfig::identity, &CommandLine::usb_link)},
        {"--usb-class", [](CommandLine &c, const std::string &v) { return Number(v, 0, 2, c.usb_link.usb_class); }},
        {"--usb-instance", Text(&LinkConfig::instance, &CommandLine::usb_link)},
        {"--config", Text(&CommandLine::config)},
        {"--address", [](CommandLine &c, const std::string &v) { return Number(v, 0, 4095, c.address); }},
        {"--card",
         [](CommandLine &c, const std::string &v) {
             // Repeating --card adds another card, whereas a repeated single-value option replaces
             // the earlier value. The text is not checked here.
             c.cards.push_back(v);
             return std::string();
         }},
    };
    return kSetters;
}

}  // namespace

// Returns false after printing the reason to stderr; out may then be partly filled and should not
// be used. A true result can also mean that help was asked for, so the caller has to look at
// out.help.
bool ParseCommandLine(int argc, char **argv, CommandLine &out) {
    out = CommandLine{};
    // Has to follow the reset above, which would wipe these names.
    out.serial_link.name = out.serial_link.type = "serial";
    out.udp_link.name = out.udp_link.type = "udp";
    out.usb_link.name = out.usb_link.type = "usb";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The whole argument must match, so "--udp=4000" is an unknown option; the value has to be
        // a separate argument.
        if (auto f = Flags().find(a); f != Flags().end()) {
            f->second(out);
            // Help ends the parse at once, so "--help --bogus" succeeds, but "--bogus --help"
            // fails on its first argument.
            if (out.help)
                return true;
        } else if (auto s = Setters().find(a); s != Setters().end()) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qxsim: %s needs a value\n", argv[i]);
                return false;
            }
            // The next argument is taken as the value whatever it looks like: "--config --pace"
            // names a file "--pace" and does not set pacing.
            if (const std::string error = s->second(out, argv[i + 1]); !error.empty()) {
                std::fprintf(stderr, "qxsim: %s: %s\n", argv[i], error.c_str());
                return false;
            }
            // Steps over the value just used, so it is not read as an option.
            ++i;
        } else {
            std::fprintf(stderr, "qxsim: unknown option %s (see --help)\n", argv[i]);
            return false;
        }
    }
    return true;
}

}  // namespace qxsim
