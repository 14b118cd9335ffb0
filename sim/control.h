// Line-oriented control of a running simulator (the program's standard input): change the field,
// script faults, press keys, print state and the request log.
#pragma once

#include <ostream>
#include <string>

#include "simulator.h"

namespace qxsim {

class Control {
public:
    Control(Simulator &sim, std::ostream &out) : sim_(sim), out_(out) {}
    // Runs one line; returns false for "quit". Errors are reported on `out` as "error: ...".
    bool Run(const std::string &line);
    static std::string Help();

private:
    Simulator &sim_;
    std::ostream &out_;
};

}  // namespace qxsim
