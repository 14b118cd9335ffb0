// ISO 14443-A reader commands shared by every Type A family: request, anticollision and select on
// three cascade levels, halt, the transparent exchange (0x34) and the one-shot high-level request.
#pragma once

#include <memory>

#include "../core/command_table.h"
#include "card.h"

namespace qxsim {

void RegisterTypeA(CommandTable &t);

// Runs request (REQA, or WUPA when `wakeup`), anticollision and select on every cascade level
// inside the reader, as the high-level commands do. With `serial` (4 bytes, see Card::ShortSerial)
// only that card is taken; otherwise the first card that answers. Sets st.selected.
std::shared_ptr<Card> ActivateCard(ReaderState &st, bool wakeup, const Bytes *serial);

// The card the reader has selected, if it is still ACTIVE in the field.
Card *ActiveCard(ReaderState &st);

}  // namespace qxsim
