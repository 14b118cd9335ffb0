/*
 * Turns a line of text into an action on the simulator and prints the outcome. Control::Run splits
 * the line into words and options, looks the first word up in a table of verbs and calls its
 * handler with a Line, which carries the parsed text, the simulator and the output stream.
 * Handlers report a bad argument or an unknown name by throwing; Run catches the exception, prints
 * it as an error line and lets the session go on.
 */
#include "control.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "cards/registry.h"
#include "links/pty_link.h"

namespace qxsim {

std::string Control::Help() {
    return "commands (one per line):\n"
           "  card add TYPE [KEY=TEXT|KEY:=JSON ...] [name=NAME] [reader=N]\n"
           "                                                  put a card into the field; the keys are those of\n"
           "                                                  a card in a config file (uid=04A1B2C3D4E5F6,\n"
           "                                                  blocks:=64, locked:=[1,2]); types: " +
           CardTypeList() +
           "\n"
           "  card remove NAME|UID|all [reader=N]             take cards out of the field\n"
           "  card list [reader=N]                            cards in the field\n"
           "  card report NAME [reader=N]                     send the auto-read report of a card again\n"
           "  keys HEX [reader=N]                             press keys on the key pad\n"
           "  fault LINK KIND [once|always]                   script a fault on a link's replies\n"
           "  fault LINK clear | fault LINK                   clear / show the faults of a link\n"
           "  state [reader=N]                                reader state as JSON\n"
           "  log [COUNT] [reader=N] | log clear [reader=N]   request frames received\n"
           "  links                                           links and where they are\n"
           "  help | quit\n";
}

namespace {

// Words keep their order because handlers address them by position, with the verb at 0. Options
// may stand anywhere on the line, and a key given twice keeps its last value.
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> opts;
    std::map<std::string, nlohmann::json> json_opts;  // KEY:=JSON
};

Args Split(const std::string &line) {
    Args a;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        auto eq = w.find('=');
        // In blocks:=64 the '=' is at index 7 and the ':' at 6, so the key is the first 6
        // characters. This test must precede the plain '=' one, which would store the text 64
        // under "blocks:".
        if (eq != std::string::npos && eq > 1 && w[eq - 1] == ':') {
            // With exceptions switched off, bad JSON gives a discarded value, so the error below
            // can name the key.
            auto v = nlohmann::json::parse(w.substr(eq + 1), nullptr, false);
            if (v.is_discarded())
                throw std::invalid_argument(w.substr(0, eq - 1) + ": JSON expected after :=");
            a.json_opts[w.substr(0, eq - 1)] = v;
        } else if (eq != std::string::npos && eq > 0) {
            a.opts[w.substr(0, eq)] = w.substr(eq + 1);
        } else {
            a.words.push_back(w);
        }
    }
    return a;
}

// One control line: its words and options, and the simulator it acts on.
struct Line {
    Args a;
    Simulator &sim;
    std::ostream &out;

    // Readers count from 0, and reader 0 is used without reader=N. stoul throws when no number can
    // be read, which Run reports like other errors.
    Reader &reader() {
        size_t n = a.opts.count("reader") ? std::stoul(a.opts["reader"]) : 0;
        if (n >= sim.ReaderCount())
            throw std::invalid_argument("no reader " + std::to_string(n));
        return sim.reader(n);
    }
    // The result refers into a.words, so it is valid as long as this Line.
    const std::string &word(size_t i, const char *what) const {
        if (a.words.size() <= i)
            throw std::invalid_argument(std::string("missing ") + what);
        return a.words[i];
    }
};

// reader= and name= steer the command and stay out of the card's description; the other text
// options become its keys.
void CardAdd(Line &l) {
    nlohmann::json cfg{{"type", l.word(2, "card type")}};
    for (auto &[k, v] : l.a.opts)
        if (k != "reader" && k != "name")
            cfg[k] = v;
    // Applied after the text options, so a key given both ways ends with its JSON value.
    for (auto &[k, v] : l.a.json_opts)
        cfg[k] = v;
    std::string name = l.reader().AddCard(MakeCard(cfg), l.a.opts.count("name") ? l.a.opts["name"] : "");
    l.out << "added " << name << "\n";
}

void CardRemove(Line &l) {
    if (!l.reader().RemoveCard(l.word(2, "card name or UID")))
        throw std::invalid_argument("no such card");
    // word(2) has already proved that the third word exists, so it can be indexed directly.
    l.out << "removed " << l.a.words[2] << "\n";
}

void CardList(Line &l) {
    nlohmann::json state = l.reader().ToJson();
    for (const auto &c : state["cards"])
        l.out << c["name"].get<std::string>() << " " << c["type"].get<std::string>() << " "
              << c["uid"].get<std::string>() << " " << c["state"].get<std::string>() << "\n";
}

void CardReport(Line &l) {
    l.out << (l.reader().ReportCard(l.word(2, "card name")) ? "reported\n" : "not in auto-read mode\n");
}

void CardVerb(Line &l) {
    using Sub = void (*)(Line &);
    static const std::map<std::string, Sub> kSubs = {
        {"add", CardAdd}, {"remove", CardRemove}, {"list", CardList}, {"report", CardReport}};
    const std::string &sub = l.word(1, "card command (add, remove, list, report)");
    auto it = kSubs.find(sub);
    if (it == kSubs.end())
        throw std::invalid_argument("unknown card command " + sub);
    it->second(l);
}

// The hex must be one word, so pairs cannot be parted by blanks here, but 31:32 presses two keys.
void KeysVerb(Line &l) {
    auto keys = FromHex(l.word(1, "keys in hex"));
    if (!keys)
        throw std::invalid_argument("keys: hex expected");
    l.reader().PressKeys(*keys);
    l.out << "pressed " << keys->size() << "\n";
}

void FaultVerb(Line &l) {
    const auto &w = l.a.words;
    Link *link = l.sim.FindLink(l.word(1, "link name"));
    if (!link)
        throw std::invalid_argument("no link " + w[1]);
    if (w.size() == 2) {
        l.out << link->Name() << ": " << link->Faults().Describe() << "\n";
        return;
    }
    if (w[2] == "clear") {
        link->Faults().Clear();
        l.out << link->Name() << ": none\n";
        return;
    }
    auto f = ParseFault(w[2]);
    if (!f)
        throw std::invalid_argument("unknown fault " + w[2] + " (" + FaultHelp() + ")");
    // The kind and this word are both checked before a fault is scripted, so a mistake leaves the
    // link's faults as they were.
    std::string when = w.size() > 3 ? w[3] : "once";
    if (when == "once")
        link->Faults().Once(*f);
    else if (when == "always")
        link->Faults().Always(*f);
    else
        throw std::invalid_argument("once or always expected");
    l.out << link->Name() << ": " << link->Faults().Describe() << "\n";
}

void StateVerb(Line &l) {
    // The replace handler substitutes bytes that are not valid UTF-8, where the default one would
    // throw and no state would be printed.
    l.out << l.reader().ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void LogVerb(Line &l) {
    const auto &w = l.a.words;
    if (w.size() > 1 && w[1] == "clear") {
        l.reader().With([](ReaderState &s) { s.log.clear(); });
        l.out << "log cleared\n";
        return;
    }
    size_t count = w.size() > 1 ? std::stoul(w[1]) : 20;
    l.reader().With([&](const ReaderState &s) {
        // With 50 entries and a count of 20, start is 30. The comparison keeps the unsigned
        // subtraction from wrapping when the log is shorter than count.
        size_t start = s.log.size() > count ? s.log.size() - count : 0;
        for (size_t i = start; i < s.log.size(); ++i)
            l.out << s.log[i].link << " " << ToHex(s.log[i].frame, ' ') << (s.log[i].valid ? "" : " (malformed)")
                  << (s.log[i].answered ? "" : " (no reply)") << "\n";
        return 0;
    });
}

void LinksVerb(Line &l) {
    for (const auto &link : l.sim.Links())
        l.out << link->Describe() << "\n";
}

void HelpVerb(Line &l) {
    l.out << Control::Help() << "fault kinds: " << FaultHelp() << "\n";
}

using Verb = void (*)(Line &);
// quit and exit are absent because a handler returns nothing and so could not end the session; Run
// handles them before the lookup.
const std::map<std::string, Verb> kVerbs = {
    {"help", HelpVerb},   {"card", CardVerb}, {"keys", KeysVerb},   {"fault", FaultVerb},
    {"state", StateVerb}, {"log", LogVerb},   {"links", LinksVerb},
};

}  // namespace

bool Control::Run(const std::string &line) {
    try {
        Line l{Split(line), sim_, out_};
        // The empty test comes first because words[0] is read next.
        if (l.a.words.empty() || l.a.words[0][0] == '#')
            return true;
        const std::string &verb = l.a.words[0];
        if (verb == "quit" || verb == "exit")
            return false;
        auto it = kVerbs.find(verb);
        if (it == kVerbs.end())
            throw std::invalid_argument("unknown command " + verb + " (try help)");
        it->second(l);
    } catch (const std::exception &e) {
        out_ << "error: " << e.what() << "\n";
    }
    // Flushed after errors too, so a program reading through a pipe sees the answer at once.
    out_.flush();
    return true;
}

}  // namespace qxsim
