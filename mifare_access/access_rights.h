// What each MIFARE Classic access condition allows, with which key: for a data block read, write,
// increment and decrement/transfer/restore; for the sector trailer reading and writing key A, the access
// bits and key B. Also the same in the workbench's words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access_bytes.h"

namespace mifare_access {

// Who may do what: "A", "B", "A|B" or "never". Where the trailer lets key B be read, key B is data, not a
// key: the card refuses access after an authentication with it (the rights here are the table's own).
struct DataRights {
    const char *read, *write, *increment, *decrementTransferRestore;
};
struct TrailerRights {
    const char *keyARead, *keyAWrite, *accessRead, *accessWrite, *keyBRead, *keyBWrite;
};
DataRights DataBlockRights(std::uint8_t condition);
// What a data block of that condition is for: "transport configuration", "read/write block" or "value block".
const char *Application(std::uint8_t condition);
TrailerRights TrailerBlockRights(std::uint8_t condition);

// The order in which the card family's tables list the conditions (C3 changes slowest).
constexpr std::uint8_t kTableOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Key B is readable (and so no key) when the trailer condition is 0, 1 or 2.
bool KeyBReadable(const Conditions &c);

// What the conditions allow, as the workbench shows it: "For Block 0:", its lines, an empty line, ...,
// "For Block 3:", the trailer's lines; every explanation line indented by four blanks.
std::vector<std::string> Explanation(const Conditions &c);

}  // namespace mifare_access
