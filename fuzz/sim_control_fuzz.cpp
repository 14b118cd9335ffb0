// Feeds control lines (the program's standard input) to a simulator with one reader holding a card
// of each family and one UDP link that is never started. Every line must end in its output or an
// "error: ..." line, never in an exception.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "control.h"
#include "sim_families.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace qxsim;
    Simulator sim;
    sim.Load(AllFamilies());
    LinkConfig udp;
    udp.name = udp.type = "udp";
    sim.AddLink(udp);
    std::ostringstream out;
    Control control(sim, out);
    std::string text(reinterpret_cast<const char *>(data), size);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!control.Run(line))
            break;
    return 0;
}
