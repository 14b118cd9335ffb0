/*
 * Turns a JSON configuration into readers and links, connects them, and starts and stops the links
 * as a group. Loading creates the links first and then the readers, keeping the link names of each
 * reader in a list parallel to the readers. Those names are resolved only in Start, so a link may
 * be added after the reader that refers to it. Start attaches readers before it starts any link,
 * and supplies a default reader if there is none.
 */
#include "simulator.h"

#include <algorithm>
#include <stdexcept>

#include "core/json_number.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "links/usb_link.h"

namespace qxsim {

Simulator::Simulator() = default;
Simulator::~Simulator() {
    // Links hold references to the readers, so they are stopped while both still exist. This also
    // runs when nothing was started, so a link's Stop must accept that.
    Stop();
}

LinkConfig ParseLinkConfig(const nlohmann::json &j) {
    LinkConfig s;
    try {
        s.type = j.at("type").get<std::string>();
        // An unnamed link is called after its type, so two unnamed "udp" links clash in AddLink;
        // at least one needs a name.
        s.name = j.value("name", s.type);
        s.path = j.value("path", "");
        s.pace = j.value("pace", false);
        s.bind = j.value("bind", s.bind);
        s.port = JsonWhole<int>(j, "port", 0, 0, 65535);
        s.dir = j.value("dir", "");
        s.usb_class = JsonWhole<int>(j, "class", 2, 0, 2);
        s.identity = j.value("identity", s.identity);
        s.instance = j.value("instance", s.instance);
    } catch (const nlohmann::json::exception &e) {
        throw std::invalid_argument(std::string("link: ") + e.what());
    }
    return s;
}

void Simulator::Load(const nlohmann::json &config) {
    if (!config.is_object())
        throw std::invalid_argument("the configuration is a JSON object");
    try {
        LoadObject(config);
    } catch (const nlohmann::json::exception &e) {
        throw std::invalid_argument(e.what());
    }
}

void Simulator::LoadObject(const nlohmann::json &config) {
    if (config.contains("links"))
        for (const auto &l : config["links"])
            AddLink(ParseLinkConfig(l));
    // Everything that can reject the description runs before the reader is stored, and the two
    // lists grow together because Start uses one index for both.
    auto add_reader = [&](const nlohmann::json &r) {
        auto reader = std::make_unique<Reader>();
        reader->Configure(r);
        std::vector<std::string> names;
        if (r.contains("links"))
            for (const auto &n : r["links"])
                names.push_back(n.get<std::string>());
        readers_.push_back(std::move(reader));
        reader_links_.push_back(names);
    };
    if (config.contains("readers")) {
        for (const auto &r : config["readers"])
            add_reader(r);
    } else {
        // At the top level "links" holds link objects, but inside a reader it holds names. It is
        // removed from the copy so that add_reader does not read the objects as strings; the
        // single reader then has no names and is served on every link.
        nlohmann::json r = config;
        r.erase("links");
        add_reader(r);
    }
}

void Simulator::AddLink(const LinkConfig &s) {
    if (FindLink(s.name))
        throw std::invalid_argument("two links named \"" + s.name + "\"");
    if (s.type == "serial") {
        links_.push_back(std::make_unique<PtyLink>(s.path, s.pace, s.name));
    } else if (s.type == "udp") {
        // Repeated here because a LinkConfig need not come from ParseLinkConfig, and the cast
        // below would turn 65536 into port 0.
        if (s.port < 0 || s.port > 65535)
            throw std::invalid_argument("udp port 0-65535 expected");
        links_.push_back(std::make_unique<UdpLink>(s.bind, uint16_t(s.port), s.name));
    } else if (s.type == "usb") {
        if (s.dir.empty())
            throw std::invalid_argument("a usb link needs a directory");
        links_.push_back(std::make_unique<UsbLink>(UsbDevice{s.dir, s.usb_class, s.identity, s.instance}, s.name));
    } else {
        throw std::invalid_argument("unknown link type \"" + s.type + "\" (serial, udp, usb)");
    }
}

void Simulator::Start() {
    if (started_)
        return;
    if (readers_.empty()) {
        readers_.push_back(std::make_unique<Reader>());
        reader_links_.emplace_back();
    }
    for (size_t i = 0; i < readers_.size(); ++i) {
        const auto &names = reader_links_[i];
        // An unknown name throws while no link is running yet.
        for (const auto &n : names)
            if (!FindLink(n))
                throw std::invalid_argument("reader " + std::to_string(i) + ": no link \"" + n + "\"");
        // An empty list matches every link, including those added after the configuration was
        // loaded.
        for (auto &l : links_)
            if (names.empty() || std::find(names.begin(), names.end(), l->Name()) != names.end())
                l->Attach(*readers_[i]);
    }
    try {
        for (auto &l : links_)
            l->Start();
    } catch (...) {
        // Stops all links, whether or not they got as far as starting, so that a failure leaves
        // none running; started_ stays false.
        for (auto &l : links_)
            l->Stop();
        throw;
    }
    started_ = true;
}

void Simulator::Stop() {
    for (auto &l : links_)
        l->Stop();
    started_ = false;
}

// The pointer stays owned by links_. It survives later AddLink calls, since a growing vector moves
// the unique_ptrs and not the links.
Link *Simulator::FindLink(const std::string &name) const {
    for (auto &l : links_)
        if (l->Name() == name)
            return l.get();
    return nullptr;
}

}  // namespace qxsim
