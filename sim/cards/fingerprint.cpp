// The TFM fingerprint module behind the reader: 0xE1 connects (answered with the module's
// information text), 0xE2 disconnects, 0xE0 hands a block to the module for conversion (answered
// with the module's status byte 0x00 and the count of conversions so far). A reader without the
// module, or a module not connected, answers 0x11.
#include "families.h"

#include "../core/codes.h"
#include "../core/reader_state.h"

namespace qxsim {

void RegisterFingerprint(CommandTable &t) {
    const std::string f = "fingerprint";
    t.Add(0xE0, "CMD_TFM_DataConverter", f, [](Context &c) -> std::optional<Bytes> {
        auto &m = c.st.parts.finger;
        if (!m.present || !m.connected)
            return Status(status::NoCard);
        ++m.conversions;
        return Bytes{status::Ok, 0x00, uint8_t(m.conversions)};
    });
    t.Add(0xE1, "CMD_TFM_Connection", f, [](Context &c) -> std::optional<Bytes> {
        auto &m = c.st.parts.finger;
        if (!c.p().empty())
            return Status(status::ParamRange);
        if (!m.present)
            return Status(status::NoCard);
        m.connected = true;
        Bytes r{status::Ok};
        r.insert(r.end(), m.info.begin(), m.info.end());
        return r;
    });
    t.Add(0xE2, "CMD_TFM_Disconnection", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        auto &m = c.st.parts.finger;
        if (!m.present)
            return Status(status::NoCard);
        m.connected = false;
        return Status(status::Ok);
    });
}

}  // namespace qxsim
