// MIFARE Classic access conditions: the three bits C1 C2 C3 of each of a sector's four block groups,
// their encoding in trailer bytes 6-8 (each bit also stored inverted), and what each allows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qxctl::mifare {

// Conditions of groups 0-2 (data blocks) and 3 (the trailer), each as C1 << 2 | C2 << 1 | C3.
using Conditions = std::array<uint8_t, 4>;

std::array<uint8_t, 3> Encode(const Conditions &conditions);
// nullopt when an inverted bit is not the complement of its bit.
std::optional<Conditions> Decode(const uint8_t bytes[3]);

// Who may do what: "A", "B", "A|B" or "never".
struct DataRights {
    const char *read, *write, *increment, *decrementTransferRestore;
};
struct TrailerRights {
    const char *keyARead, *keyAWrite, *accessRead, *accessWrite, *keyBRead, *keyBWrite;
};
DataRights DataBlockRights(uint8_t condition);
TrailerRights TrailerBlockRights(uint8_t condition);

// "C1C2C3" as three digits, e.g. "001".
std::string Bits(uint8_t condition);
std::optional<uint8_t> ParseBits(const std::string &text);

// Card geometry: sectors of 4 blocks (0-31), then of 16 (32-39 on a 4K card).
int SectorCount(bool fourK);
int BlocksInSector(int sector);
int FirstBlock(int sector);
// The access group of a block within its sector (0-2 data, 3 trailer).
int GroupOfBlock(int sector, int blockInSector);

}  // namespace qxctl::mifare
