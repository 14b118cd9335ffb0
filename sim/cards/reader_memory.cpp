// The reader's external data memory (0xD3, 64 KB) and the EEPROM bytes of its RC500 reader chip
// (0xC6 read, 0xC7 write; both codes shared with DESFire high-level commands, see
// shared_codes.cpp). Addresses travel high byte first.
#include "families.h"

#include "../core/codes.h"
#include "../core/reader_state.h"

namespace qxsim {

namespace {

size_t Address(const Bytes &p, size_t at) {
    return size_t(p[at]) << 8 | p[at + 1];
}

}  // namespace

std::optional<Bytes> Rc500Read(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 3)
        return Status(status::ParamRange);
    size_t a = Address(p, 0), n = p[2];
    const Bytes &m = c.st.parts.memory.rc500;
    if (n == 0 || n > 254 || a + n > m.size())
        return Status(status::ParamRange);
    Bytes r{status::Ok};
    r.insert(r.end(), m.begin() + long(a), m.begin() + long(a + n));
    return r;
}

std::optional<Bytes> Rc500Write(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 4)
        return Status(status::ParamRange);
    size_t a = Address(p, 0), n = p[2];
    Bytes &m = c.st.parts.memory.rc500;
    if (n == 0 || a + n > m.size())
        return Status(status::ParamRange);
    std::fill(m.begin() + long(a), m.begin() + long(a + n), p[3]);  // the one value byte, n times
    return Status(status::Ok);
}

void RegisterReaderMemory(CommandTable &t) {
    t.Add(0xD3, "ReadWriteXdata", "reader-memory", [](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() < 3)
            return Status(status::ParamRange);
        Bytes &m = c.st.parts.memory.xdata;
        size_t a = Address(p, 1);
        if (p[0] == 0) {  // write
            if (p.size() != 4)
                return Status(status::ParamRange);
            m[a] = p[3];
            return Status(status::Ok);
        }
        if (p.size() != 3)
            return Status(status::ParamRange);
        return Bytes{status::Ok, m[a]};
    });
}

}  // namespace qxsim
