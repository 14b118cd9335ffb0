// The virtual reader in-process on a pseudo-terminal, mapped to COM1 through
// QXAPI_COM1, with a MIFARE Classic 1K card in the field. A second reader
// (another address) can share the line, as readers on one bus do.
#pragma once

#include <memory>
#include <string>

#include "links/pty_link.h"
#include "reader.h"

namespace qxtest {

class SimReader {
public:
    explicit SimReader(qxsim::Reader *second = nullptr);
    ~SimReader();
    qxsim::Reader &Reader() { return reader_; }
    qxsim::PtyLink &Link() { return *link_; }
    std::string SlavePath() const { return link_->SlavePath(); }
    // Commands received so far with that command code.
    int CountCommands(uint8_t code) const;

private:
    qxsim::Reader reader_;
    std::unique_ptr<qxsim::PtyLink> link_;
};

}  // namespace qxtest
