#include "mifare_access.h"

namespace qxctl::mifare {

namespace {

constexpr const char *kNever = "never", *kA = "A", *kB = "B", *kAB = "A|B";

// Indexed by C1 << 2 | C2 << 1 | C3.
constexpr DataRights kData[8] = {
    {kAB, kAB, kAB, kAB},           // 000 transport configuration
    {kAB, kNever, kNever, kAB},     // 001 value block, decrement only
    {kAB, kNever, kNever, kNever},  // 010 read only
    {kB, kB, kNever, kNever},       // 011
    {kAB, kB, kNever, kNever},      // 100
    {kB, kNever, kNever, kNever},   // 101
    {kAB, kB, kB, kAB},             // 110 value block
    {kNever, kNever, kNever, kNever},
};
constexpr TrailerRights kTrailer[8] = {
    {kNever, kA, kA, kNever, kA, kA},               // 000
    {kNever, kA, kA, kA, kA, kA},                   // 001 transport configuration
    {kNever, kNever, kA, kNever, kA, kNever},       // 010
    {kNever, kB, kAB, kB, kNever, kB},              // 011
    {kNever, kB, kAB, kNever, kNever, kB},          // 100
    {kNever, kNever, kAB, kB, kNever, kNever},      // 101
    {kNever, kNever, kAB, kNever, kNever, kNever},  // 110
    {kNever, kNever, kAB, kNever, kNever, kNever},  // 111
};

int Bit(uint8_t condition, int which) {  // which: 1 = C1, 2 = C2, 3 = C3
    return (condition >> (3 - which)) & 1;
}

}  // namespace

std::array<uint8_t, 3> Encode(const Conditions &c) {
    uint8_t c1 = 0, c2 = 0, c3 = 0;
    for (int g = 0; g < 4; ++g) {
        c1 |= uint8_t(Bit(c[g], 1) << g);
        c2 |= uint8_t(Bit(c[g], 2) << g);
        c3 |= uint8_t(Bit(c[g], 3) << g);
    }
    return {uint8_t((~c2 & 0x0F) << 4 | (~c1 & 0x0F)), uint8_t(c1 << 4 | (~c3 & 0x0F)), uint8_t(c3 << 4 | c2)};
}

std::optional<Conditions> Decode(const uint8_t b[3]) {
    const uint8_t c1 = b[1] >> 4, c2 = b[2] & 0x0F, c3 = b[2] >> 4;
    const uint8_t notC1 = b[0] & 0x0F, notC2 = b[0] >> 4, notC3 = b[1] & 0x0F;
    if ((c1 ^ notC1) != 0x0F || (c2 ^ notC2) != 0x0F || (c3 ^ notC3) != 0x0F)
        return std::nullopt;
    Conditions out{};
    for (int g = 0; g < 4; ++g)
        out[g] = uint8_t(((c1 >> g) & 1) << 2 | ((c2 >> g) & 1) << 1 | ((c3 >> g) & 1));
    return out;
}

DataRights DataBlockRights(uint8_t condition) {
    return kData[condition & 7];
}

TrailerRights TrailerBlockRights(uint8_t condition) {
    return kTrailer[condition & 7];
}

std::string Bits(uint8_t condition) {
    return {char('0' + Bit(condition, 1)), char('0' + Bit(condition, 2)), char('0' + Bit(condition, 3))};
}

std::optional<uint8_t> ParseBits(const std::string &text) {
    if (text.size() != 3 || text.find_first_not_of("01") != std::string::npos)
        return std::nullopt;
    return uint8_t((text[0] - '0') << 2 | (text[1] - '0') << 1 | (text[2] - '0'));
}

int SectorCount(bool fourK) {
    return fourK ? 40 : 16;
}

int BlocksInSector(int sector) {
    return sector < 32 ? 4 : 16;
}

int FirstBlock(int sector) {
    return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
}

int GroupOfBlock(int sector, int blockInSector) {
    if (sector < 32)
        return blockInSector;
    return blockInSector == 15 ? 3 : blockInSector / 5;
}

}  // namespace qxctl::mifare
