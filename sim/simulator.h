// A set of readers and the links that serve them, built from a JSON description (the program's
// --config file plus its command-line links) and started and stopped as one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "links/link.h"
#include "reader.h"

namespace qxsim {

struct LinkConfig {
    std::string name;
    std::string type;  // "serial", "udp", "usb"
    // serial
    std::string path;
    bool pace = false;
    // udp
    std::string bind = "127.0.0.1";
    int port = 0;
    // usb
    std::string dir;
    int usb_class = 2;
    std::string identity = "04d8:000c";
    std::string instance = "sim0";
};

class Simulator {
public:
    Simulator();
    ~Simulator();

    // Config: either one reader object, or {"readers": [...], "links": [...]}. A reader lists the
    // names of the links it is served on in "links"; a reader without that list is served on
    // every link. Throws std::invalid_argument.
    void Load(const nlohmann::json &config);
    void AddLink(const LinkConfig &cfg);

    void Start();
    void Stop();

    Reader &reader(size_t i = 0) { return *readers_.at(i); }
    size_t ReaderCount() const { return readers_.size(); }
    Link *FindLink(const std::string &name) const;
    const std::vector<std::unique_ptr<Link>> &Links() const { return links_; }

private:
    void LoadObject(const nlohmann::json &config);

    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<std::vector<std::string>> reader_links_;  // empty: every link
    std::vector<std::unique_ptr<Link>> links_;
    bool started_ = false;
};

LinkConfig ParseLinkConfig(const nlohmann::json &j);

}  // namespace qxsim
