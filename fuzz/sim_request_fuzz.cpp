// Feeds request frames to the virtual reader's command handlers: a reader with one card of each
// family (sim/examples/all-families.json), fresh for every input. An input is either a byte stream
// cut into frames as a serial line would (first byte odd), or a list of commands, each
// [command][payload length][payload], framed properly so that they reach the handlers.
#include <cstddef>
#include <cstdint>

#include "core/frame.h"
#include "reader.h"
#include "sim_families.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace qxsim;
    if (size == 0)
        return 0;
    Reader reader;
    reader.Configure(AllFamilies());
    if (data[0] & 1) {
        RequestFramer framer;
        for (auto &c : framer.Feed(data + 1, size - 1))
            reader.Receive(c.bytes, "fuzz");
        return 0;
    }
    uint8_t seq = 0;
    for (size_t at = 1; at + 2 <= size;) {
        uint8_t command = data[at], n = data[at + 1];
        at += 2;
        size_t take = n < size - at ? n : size - at;
        Bytes payload(data + at, data + at + take);
        at += take;
        if (payload.size() > 254)
            payload.resize(254);
        reader.Receive(BuildRequest(0, seq++, command, payload), "fuzz");
    }
    (void)reader.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return 0;
}
