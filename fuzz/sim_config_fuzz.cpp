// Feeds JSON text to the virtual reader's configuration: readers, cards and links (built, never
// started), then prints the state back. A refused description must be an std::invalid_argument.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace qxsim;
    auto config = nlohmann::json::parse(data, data + size, nullptr, false);
    if (config.is_discarded())
        return 0;
    Simulator sim;
    try {
        sim.Load(config);
    } catch (const std::invalid_argument &) {
        return 0;
    }
    for (size_t i = 0; i < sim.ReaderCount(); ++i)
        (void)sim.reader(i).ToJson().dump(2);
    return 0;
}
