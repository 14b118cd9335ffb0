/*
 * Runs a simulated reader on a pseudo-terminal and publishes its path in QXAPI_COM1 while the
 * object lives. Command counts come from the reader's own request log.
 */
#include "sim_reader.h"

#include <cstdlib>

#include "cards/registry.h"

namespace qxtest {

SimReader::SimReader(qxsim::Reader *second) : link_(std::make_unique<qxsim::PtyLink>()) {
    // PageSession and PageTest remove this card by its name, so "card1" must match there.
    reader_.AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}), "card1");
    link_->Attach(reader_);
    if (second)
        link_->Attach(*second);
    link_->Start();
    ::setenv("QXAPI_COM1", link_->SlavePath().c_str(), 1);
}

SimReader::~SimReader() {
    link_->Stop();
    ::unsetenv("QXAPI_COM1");
}

int SimReader::CountCommands(uint8_t code) const {
    return reader_.With([code](const qxsim::ReaderState &s) {
        int n = 0;
        for (const auto &e : s.log) {
            // Request frame: STX, address, header/length bytes, command code at index 3 when valid.
            if (e.valid && e.frame.size() > 3 && e.frame[3] == code)
                ++n;
        }
        return n;
    });
}

}  // namespace qxtest
