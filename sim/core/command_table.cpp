/*
 * Keeps the map from command code to handler, refusing to add a taken code or replace a free one.
 */
#include "command_table.h"

#include <stdexcept>

namespace qxsim {

void CommandTable::Add(uint8_t code, std::string name, std::string family, Handler fn) {
    // Tested first because the assignment through map_[code] would silently overwrite an earlier
    // handler.
    if (map_.count(code))
        throw std::logic_error("command code " + std::to_string(code) + " registered twice (" + name + ", " +
                               map_[code].name + ")");
    map_[code] = Entry{std::move(name), std::move(family), std::move(fn)};
}

Handler CommandTable::Replace(uint8_t code, std::string name, std::string family, Handler fn) {
    auto it = map_.find(code);
    if (it == map_.end())
        throw std::logic_error("command code " + std::to_string(code) + " is free (" + name + ")");
    // Moved out before the entry is overwritten, so the caller receives the old handler intact.
    Handler old = std::move(it->second.fn);
    it->second = Entry{std::move(name), std::move(family), std::move(fn)};
    return old;
}

const CommandTable::Entry *CommandTable::Find(uint8_t code) const {
    auto it = map_.find(code);
    return it == map_.end() ? nullptr : &it->second;
}

}  // namespace qxsim
