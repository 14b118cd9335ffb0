// The reader's PN532 NFC controller.
#include "families.h"

#include "../codes.h"
#include "../reader_state.h"

namespace qxsim {

std::optional<Bytes> Pn532SetNfcState(Context &c) {
    c.st.parts.pn532.nfc_state = c.p()[0];
    return Status(status::Ok);
}

void RegisterPn532(CommandTable &) {}

}  // namespace qxsim
