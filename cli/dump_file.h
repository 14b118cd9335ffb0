// MIFARE Classic dump files: the JSON of "mf dump" and the plain 1024- or 4096-byte image. Reading
// checks every field (a bad file is refused whole, before anything reaches a card); writing creates
// files readable by their owner only, since a dump holds the card's keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qxctl {

enum class DumpFormat { Json, Binary };

// The format an output file gets: --format when given ("json" or "bin"), else its extension (.bin and
// .mfd binary, anything else JSON).
DumpFormat OutputFormat(const std::string &path, const std::string &format);

// A card image and which of its 16-byte blocks the file holds.
struct DumpImage {
    std::vector<uint8_t> bytes;  // 1024 or 4096
    std::vector<bool> known;     // one per block
};

// Larger input is not a dump (a 4K dump in JSON takes about 100 KB).
constexpr size_t kMaxDumpFileBytes = 1 << 20;

// Reads at most kMaxDumpFileBytes of a file; false with a message for an unreadable or larger file.
bool ReadDumpFile(const std::string &path, std::string *content, std::string *error);

// Parses a dump: a binary image when the file's name says so (.bin, .mfd) or, for other names than
// .json, when it is exactly 1024 or 4096 bytes long; JSON otherwise. False with a message.
bool ParseDump(const std::string &path, const std::string &content, DumpImage *image, std::string *error);

// Writes bytes to path with mode 0600 (an existing file is truncated and narrowed to 0600 too).
bool WritePrivateFile(const std::string &path, const std::string &bytes, std::string *error);

}  // namespace qxctl
