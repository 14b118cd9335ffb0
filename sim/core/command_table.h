// The reader's dispatch table: command code -> handler. Each card family (sim/cards/) and the
// reader services register their codes here; a code belongs to exactly one handler.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "frame.h"
#include "reader_state.h"

namespace qxsim {

struct Context {
    ReaderState &st;
    const Request &req;
    const std::string &link;  // name of the link the request came on
    const Bytes &p() const { return req.payload; }
};

// Returns the reply data (status byte first, 1-255 bytes), or nullopt for no reply at all.
using Handler = std::function<std::optional<Bytes>(Context &)>;

class CommandTable {
public:
    struct Entry {
        std::string name;    // e.g. "MF_Read"
        std::string family;  // e.g. "mifare-classic"
        Handler fn;
    };
    // Throws std::logic_error when the code is taken already.
    void Add(uint8_t code, std::string name, std::string family, Handler fn);
    const Entry *Find(uint8_t code) const;
    // For a code two families share: puts a new handler in place of a taken code's and returns the
    // old one, so the new handler can pass the other family's layout on to it. Throws
    // std::logic_error when the code is free.
    Handler Replace(uint8_t code, std::string name, std::string family, Handler fn);
    const std::map<uint8_t, Entry> &All() const { return map_; }

private:
    std::map<uint8_t, Entry> map_;
};

// A status-only reply.
inline Bytes Status(uint8_t s) {
    return Bytes{s};
}

}  // namespace qxsim
