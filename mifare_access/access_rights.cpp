/*
 * Turns a 3-bit access condition into rights in two parallel forms: tables of who may do what, and
 * ready-made English sentences. The lookups mask the condition to 0-7 and index constant tables,
 * so they cannot fail. The two forms differ in one respect: the rights tables ignore whether key B
 * is readable, while the sentences take it into account. Explanation therefore derives that fact
 * from the trailer condition first and uses it for the three data groups. A change to one form
 * needs the matching change in the other.
 */
#include "access_rights.h"

namespace mifare_access {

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
// Columns follow TrailerRights: key A read and write, access bits read and write, key B read and
// write. In rows 000, 001 and 010 key A can read key B, which is the fact KeyBReadable tests for.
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

// With key B readable, the second column drops whatever key B alone would allow. Condition 3 shows
// it: read and write need key B, so the first column offers both and the second says that no
// command can be executed. The index d must be 0-7, which the caller ensures by masking. The table
// is static, so the returned reference stays valid.
const std::vector<std::string> &DataLines(int d, bool keyBReadable) {
    // [condition][key B readable]
    static const std::vector<std::string> kLines[8][2] = {
        {{"Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A or Key B"},
         {"Execute all commands (Read/Write/Increment/Decrement/Transfer/Restor) using Key A"}},
        {{"Execute Read/Decrement/Transfer/Restor commands using Key A or Key B"},
         {"Execute Read/Decrement/Transfer/Restor commands using Key A"}},
        {{"Execute Read command using Key A or Key B"}, {"Execute Read command using Key A"}},
        {{"Execute Read/Write commands using Key B"}, {"No command can be executed"}},
        {{"Execute Read command using Key A or Key B", "Execute Write command using Key B"},
         {"Execute Read command using Key A"}},
        {{"Execute Read command using Key B"}, {"No command can be executed"}},
        {{"Execute Read command using Key A or Key B", "Execute Write/Increment command using Key B",
          "Execute Decrement/Transfer/Restor commands using Key A or Key B"},
         {"Execute Read command using Key A", "Execute Decrement/Transfer/Restor commands using Key A"}},
        {{"No command can be executed"}, {"No command can be executed"}},
    };
    return kLines[d][keyBReadable ? 1 : 0];
}

const std::vector<std::string> &TrailerLines(int t) {
    static const std::vector<std::string> kLines[8] = {
        {"Write Key A using Key A", "Read Access Bits using Key A", "Read/Write Key B using Key A"},
        {"Write Key A using Key A", "Read/Write Access Bits using Key A", "Read/Write Key B using Key A"},
        {"Read Access Bits using Key A", "Read Key B using Key A"},
        {"Write Key A using Key B", "Read Access Bits using Key A or Key B", "Write Access Bits using Key B",
         "Write Key B using Key B"},
        {"Write Key A using Key B", "Read Access Bits using Key A or Key B", "Write Key B using Key B"},
        {"Read Access Bits using Key A or Key B", "Write Access Bits using Key B"},
        {"Read Access Bits using Key A or Key B"},
        {"Read Access Bits using Key A or Key B"},
    };
    return kLines[t];
}

}  // namespace

// The struct is returned by value, but its members point at string literals, so they outlive any
// copy.
DataRights DataBlockRights(std::uint8_t condition) {
    return kData[condition & 7];
}

const char *Application(std::uint8_t condition) {
    switch (condition & 7) {
        case 0:
            return "transport configuration";
        case 1:
        case 6:
            return "value block";
        default:
            return "read/write block";
    }
}

TrailerRights TrailerBlockRights(std::uint8_t condition) {
    return kTrailer[condition & 7];
}

// Compares the whole value without masking, so the trailer condition must already be within 0-7.
bool KeyBReadable(const Conditions &c) {
    return c[3] <= 2;
}

// For the transport conditions {0, 0, 0, 1} key B is readable, so each data block gets its single
// "using Key A" line and the trailer its three lines: 13 strings in all, counting headings and
// separators.
std::vector<std::string> Explanation(const Conditions &c) {
    std::vector<std::string> memo;
    const bool readable = KeyBReadable(c);
    for (int g = 0; g < 4; ++g) {
        // The separator goes before each group but the first, so the text does not end in an empty
        // line.
        if (g > 0)
            memo.emplace_back();
        memo.push_back("For Block " + std::to_string(g) + ":");
        // Both branches yield references to static tables, so nothing is copied and the range
        // outlives the loop.
        for (const std::string &line : g < 3 ? DataLines(c[size_t(g)] & 7, readable) : TrailerLines(c[3] & 7))
            memo.push_back("    " + line);
    }
    return memo;
}

}  // namespace mifare_access
