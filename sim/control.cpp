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
        if (eq != std::string::npos && eq > 1 && w[eq - 1] == ':') {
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

}  // namespace

bool Control::Run(const std::string &line) {
    try {
        Args a = Split(line);
        if (a.words.empty() || a.words[0][0] == '#')
            return true;
        const std::string &verb = a.words[0];
        auto reader = [&]() -> Reader & {
            size_t n = a.opts.count("reader") ? std::stoul(a.opts["reader"]) : 0;
            if (n >= sim_.ReaderCount())
                throw std::invalid_argument("no reader " + std::to_string(n));
            return sim_.reader(n);
        };
        auto word = [&](size_t i, const char *what) -> const std::string & {
            if (a.words.size() <= i)
                throw std::invalid_argument(std::string("missing ") + what);
            return a.words[i];
        };
        if (verb == "quit" || verb == "exit")
            return false;
        if (verb == "help") {
            out_ << Help() << "fault kinds: " << FaultHelp() << "\n";
        } else if (verb == "card") {
            const std::string &sub = word(1, "card command (add, remove, list, report)");
            if (sub == "add") {
                nlohmann::json cfg{{"type", word(2, "card type")}};
                for (auto &[k, v] : a.opts)
                    if (k != "reader" && k != "name")
                        cfg[k] = v;
                for (auto &[k, v] : a.json_opts)
                    cfg[k] = v;
                std::string name = reader().AddCard(MakeCard(cfg), a.opts.count("name") ? a.opts["name"] : "");
                out_ << "added " << name << "\n";
            } else if (sub == "remove") {
                if (!reader().RemoveCard(word(2, "card name or UID")))
                    throw std::invalid_argument("no such card");
                out_ << "removed " << a.words[2] << "\n";
            } else if (sub == "list") {
                nlohmann::json state = reader().ToJson();
                for (const auto &c : state["cards"])
                    out_ << c["name"].get<std::string>() << " " << c["type"].get<std::string>() << " "
                         << c["uid"].get<std::string>() << " " << c["state"].get<std::string>() << "\n";
            } else if (sub == "report") {
                out_ << (reader().ReportCard(word(2, "card name")) ? "reported\n" : "not in auto-read mode\n");
            } else {
                throw std::invalid_argument("unknown card command " + sub);
            }
        } else if (verb == "keys") {
            auto keys = FromHex(word(1, "keys in hex"));
            if (!keys)
                throw std::invalid_argument("keys: hex expected");
            reader().PressKeys(*keys);
            out_ << "pressed " << keys->size() << "\n";
        } else if (verb == "fault") {
            Link *link = sim_.FindLink(word(1, "link name"));
            if (!link)
                throw std::invalid_argument("no link " + a.words[1]);
            if (a.words.size() == 2) {
                out_ << link->Name() << ": " << link->Faults().Describe() << "\n";
            } else if (a.words[2] == "clear") {
                link->Faults().Clear();
                out_ << link->Name() << ": none\n";
            } else {
                auto f = ParseFault(a.words[2]);
                if (!f)
                    throw std::invalid_argument("unknown fault " + a.words[2] + " (" + FaultHelp() + ")");
                std::string when = a.words.size() > 3 ? a.words[3] : "once";
                if (when == "once")
                    link->Faults().Once(*f);
                else if (when == "always")
                    link->Faults().Always(*f);
                else
                    throw std::invalid_argument("once or always expected");
                out_ << link->Name() << ": " << link->Faults().Describe() << "\n";
            }
        } else if (verb == "state") {
            out_ << reader().ToJson().dump(2) << "\n";
        } else if (verb == "log") {
            if (a.words.size() > 1 && a.words[1] == "clear") {
                reader().With([](ReaderState &s) { s.log.clear(); });
                out_ << "log cleared\n";
            } else {
                size_t count = a.words.size() > 1 ? std::stoul(a.words[1]) : 20;
                reader().With([&](const ReaderState &s) {
                    size_t start = s.log.size() > count ? s.log.size() - count : 0;
                    for (size_t i = start; i < s.log.size(); ++i)
                        out_ << s.log[i].link << " " << ToHex(s.log[i].frame, ' ')
                             << (s.log[i].valid ? "" : " (malformed)") << (s.log[i].answered ? "" : " (no reply)")
                             << "\n";
                    return 0;
                });
            }
        } else if (verb == "links") {
            for (const auto &l : sim_.Links())
                out_ << l->Describe() << "\n";
        } else {
            throw std::invalid_argument("unknown command " + verb + " (try help)");
        }
    } catch (const std::exception &e) {
        out_ << "error: " << e.what() << "\n";
    }
    out_.flush();
    return true;
}

}  // namespace qxsim
