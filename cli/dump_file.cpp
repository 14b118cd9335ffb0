#include "dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "hex_text.h"
#include "posix_names.h"
#include "sector_layout.h"

namespace qxctl {

namespace {

using nlohmann::json;
namespace mf = ::mifare_access;

bool EndsWith(const std::string &text, const std::string &end) {
    if (text.size() < end.size())
        return false;
    return strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

bool NamesBinary(const std::string &path) {
    return EndsWith(path, ".bin") || EndsWith(path, ".mfd");
}

// A whole number of JSON in [low, high]; a fraction, 1e20, a negative number or text is refused.
long Number(const json &entry, const char *key, long low, long high) {
    const auto it = entry.find(key);
    if (it == entry.end())
        throw std::invalid_argument(std::string(key) + " is missing");
    if (!it->is_number_unsigned() || it->get<uint64_t>() < uint64_t(low) || it->get<uint64_t>() > uint64_t(high))
        throw std::invalid_argument(std::string(key) + ": a whole number " + std::to_string(low) + "-" +
                                    std::to_string(high) + " expected");
    return long(it->get<uint64_t>());
}

// One sector entry of "mf dump": its number, first block, and when readable all its blocks in hex.
void ParseSector(const json &entry, int sectors, DumpImage *image, std::set<long> *seen) {
    if (!entry.is_object())
        throw std::invalid_argument("a sector is an object");
    const long sector = Number(entry, "sector", 0, sectors - 1);
    const std::string where = "sector " + std::to_string(sector) + ": ";
    if (!seen->insert(sector).second)
        throw std::invalid_argument(where + "listed twice");
    const long first = Number(entry, "first_block", 0, 255);
    if (first != mf::FirstBlock(int(sector)))
        throw std::invalid_argument(where + "first_block " + std::to_string(first) + ", the sector starts at block " +
                                    std::to_string(mf::FirstBlock(int(sector))));
    const auto readable = entry.find("readable");
    if (readable == entry.end() || !readable->is_boolean())
        throw std::invalid_argument(where + "readable: true or false expected");
    if (!readable->get<bool>())
        return;
    const auto blocks = entry.find("blocks");
    const size_t count = size_t(mf::BlocksInSector(int(sector)));
    if (blocks == entry.end() || !blocks->is_array() || blocks->size() != count)
        throw std::invalid_argument(where + "blocks: a list of " + std::to_string(count) + " blocks expected");
    for (size_t b = 0; b < count; ++b) {
        std::vector<uint8_t> bytes;
        const json &text = (*blocks)[b];
        const size_t block = size_t(first) + b;
        if (!text.is_string() || !ParseHex(text.get<std::string>(), &bytes) || bytes.size() != 16)
            throw std::invalid_argument("block " + std::to_string(block) + ": 32 hex digits expected");
        std::copy(bytes.begin(), bytes.end(), image->bytes.begin() + long(block * 16));
        image->known[block] = true;
    }
}

void ParseJson(const std::string &content, DumpImage *image) {
    const json dump = json::parse(content);
    if (!dump.is_object())
        throw std::invalid_argument("not a dump object");
    const auto type = dump.find("type");
    if (type == dump.end() || !type->is_string() || (*type != "mifare1k" && *type != "mifare4k"))
        throw std::invalid_argument("type: mifare1k or mifare4k expected");
    const bool fourK = *type == "mifare4k";
    image->bytes.assign(fourK ? 4096 : 1024, 0);
    image->known.assign(image->bytes.size() / 16, false);
    const auto sectors = dump.find("sectors");
    if (sectors == dump.end() || !sectors->is_array() || sectors->empty())
        throw std::invalid_argument("sectors: a list of sectors expected");
    std::set<long> seen;
    for (const json &entry : *sectors)
        ParseSector(entry, mf::SectorCount(fourK), image, &seen);
}

}  // namespace

DumpFormat OutputFormat(const std::string &path, const std::string &format) {
    if (!format.empty())
        return format == "bin" ? DumpFormat::Binary : DumpFormat::Json;
    return NamesBinary(path) ? DumpFormat::Binary : DumpFormat::Json;
}

bool ReadDumpFile(const std::string &path, std::string *content, std::string *error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    content->clear();
    char chunk[65536];
    ssize_t n = 0;
    while (content->size() <= kMaxDumpFileBytes && (n = ::read(fd, chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        content->append(chunk, size_t(n));
    }
    const int readError = n < 0 ? errno : 0;
    ::close(fd);
    if (readError) {
        *error = "cannot read " + path + ": " + std::strerror(readError);
        return false;
    }
    if (content->size() > kMaxDumpFileBytes) {
        *error = path + " is larger than " + std::to_string(kMaxDumpFileBytes >> 10) + " KiB: not a dump";
        return false;
    }
    return true;
}

bool ParseDump(const std::string &path, const std::string &content, DumpImage *image, std::string *error) {
    const bool sized = content.size() == 1024 || content.size() == 4096;
    if (NamesBinary(path) || (sized && !EndsWith(path, ".json"))) {
        if (!sized) {
            *error = path + ": a binary image is 1024 or 4096 bytes, not " + std::to_string(content.size());
            return false;
        }
        image->bytes.assign(content.begin(), content.end());
        image->known.assign(content.size() / 16, true);
        return true;
    }
    try {
        ParseJson(content, image);
        return true;
    } catch (const std::exception &e) {
        *error = path + " is neither a 1K/4K binary image nor a dump of mf dump: " + e.what();
        return false;
    }
}

bool WritePrivateFile(const std::string &path, const std::string &bytes, std::string *error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    const int writeError = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        *error = "cannot write " + path + ": " + std::strerror(errno);
    } else if (!ok) {
        *error = "cannot write " + path + ": " + std::strerror(writeError ? writeError : EIO);
    }
    return ok;
}

}  // namespace qxctl
