// mf dump | restore | acl, ul dump: MIFARE Classic 1K/4K and Ultralight memory from the shell.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "access_bytes.h"
#include "access_rights.h"
#include "card_session.h"
#include "commands.h"
#include "dump_file.h"
#include "sector_layout.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;
namespace mf = ::mifare_access;

constexpr uint8_t kKeyA = 0x60, kKeyB = 0x61;

// Where keys come from: -k (visible to every user in the process list), --key-file and the
// environment variable QXCTL_KEYS (both private to the user).
constexpr const char *kKeysVariable = "QXCTL_KEYS";

// The key texts of a key file (one a line, # comments) or of QXCTL_KEYS (separated by commas).
void SplitKeys(const std::string &text, std::vector<std::string> *out) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream parts(line.substr(0, line.find('#')));
        for (std::string part; std::getline(parts, part, ',');) {
            part.erase(part.find_last_not_of(" \t\r") + 1);
            part.erase(0, part.find_first_not_of(" \t\r"));
            if (!part.empty())
                out->push_back(part);
        }
    }
}

struct KeyOptions {
    std::vector<std::string> keys;
    std::string keyFile;
    // The keys to try, in order (-k, --key-file, QXCTL_KEYS); the transport key when none is given.
    bool Collect(Session &s, std::vector<std::vector<uint8_t>> *out) const {
        std::vector<std::string> texts = keys;
        if (!keyFile.empty()) {
            std::ifstream in(keyFile);
            if (!in) {
                s.Fail(kUsage, "cannot read key file " + keyFile);
                return false;
            }
            std::stringstream content;
            content << in.rdbuf();
            SplitKeys(content.str(), &texts);
        }
        if (const char *fromEnvironment = std::getenv(kKeysVariable))
            SplitKeys(fromEnvironment, &texts);
        if (texts.empty())
            texts.push_back("FFFFFFFFFFFF");
        for (const auto &text : texts) {
            std::vector<uint8_t> key;
            if (!ParseHex(text, &key) || key.size() != 6) {
                s.Fail(kUsage, "a key is 12 hex digits: '" + text + "'");
                return false;
            }
            out->push_back(key);
        }
        return true;
    }
};

// A card in the field and the sector it is authenticated for.
class ClassicCard {
public:
    explicit ClassicCard(Session &s) : s_(s) {}
    bool Activate(int32_t *result) {
        auto card = ActivateTypeA(s_.Address(), false, result);
        if (!card)
            return false;
        card_ = *card;
        return true;
    }
    const TypeACard &Card() const { return card_; }

    // Authenticates the sector with the first key that works; which: 'A' or 'B', or 0 when none did.
    char Authenticate(int sector, const std::vector<std::vector<uint8_t>> &keys, std::vector<uint8_t> *used,
                      bool keyBOnly = false) {
        for (uint8_t type : {kKeyA, kKeyB}) {
            if (keyBOnly && type == kKeyA)
                continue;
            for (const auto &key : keys) {
                if (TryKey(sector, type, key)) {
                    *used = key;
                    return type == kKeyA ? 'A' : 'B';
                }
            }
        }
        return 0;
    }
    void MarkFresh() { fresh_ = true; }

private:
    bool TryKey(int sector, uint8_t type, const std::vector<uint8_t> &key) {
        int32_t result = 0;
        if (!fresh_ && !Activate(&result))
            return false;
        uint8_t serial[11] = {};
        std::copy(card_.uid.begin(), card_.uid.end(), serial);
        // A failed authentication leaves the card idle: the next try activates it again.
        fresh_ = MF_LoadKey(s_.Address(), key.data()) == 0 &&
                 MF_Auth(s_.Address(), type, serial, uint8_t(mf::FirstBlock(sector))) == 0;
        return fresh_;
    }

    Session &s_;
    TypeACard card_;
    bool fresh_ = true;
};

json AccessJson(const uint8_t trailer[16], int sector) {
    json out;
    out["access"] = Hex(trailer + 6, 4);
    const auto conditions = mf::Decode(trailer + 6);
    out["access_valid"] = bool(conditions);
    if (!conditions)
        return out;
    json groups = json::array();
    for (int g = 0; g < 4; ++g) {
        json group;
        group["group"] = g;
        group["blocks"] = sector < 32 ? std::to_string(g)
                          : g == 3    ? "15"
                                      : std::to_string(g * 5) + "-" + std::to_string(g * 5 + 4);
        group["bits"] = mf::Bits((*conditions)[size_t(g)]);
        if (g < 3) {
            const auto r = mf::DataBlockRights((*conditions)[size_t(g)]);
            group["read"] = r.read, group["write"] = r.write, group["increment"] = r.increment;
            group["decrement_transfer_restore"] = r.decrementTransferRestore;
        } else {
            const auto r = mf::TrailerBlockRights((*conditions)[3]);
            group["key_a_read"] = r.keyARead, group["key_a_write"] = r.keyAWrite;
            group["access_read"] = r.accessRead, group["access_write"] = r.accessWrite;
            group["key_b_read"] = r.keyBRead, group["key_b_write"] = r.keyBWrite;
        }
        groups.push_back(group);
    }
    out["conditions"] = groups;
    return out;
}

// Reads one authenticated sector; false on a failed read (result set).
bool ReadSector(Session &s, int sector, std::vector<uint8_t> *data, int32_t *result) {
    const int blocks = mf::BlocksInSector(sector), first = mf::FirstBlock(sector);
    data->assign(size_t(blocks) * 16, 0);
    for (int b = 0; b < blocks; b += 4) {
        if ((*result = MF_Read(s.Address(), uint8_t(first + b), 4, data->data() + ptrdiff_t{16} * b)) != 0)
            return false;
    }
    return true;
}

// One sector of a dump: authenticated with the first key that works, read, its trailer completed with
// the keys that worked (key A always reads as zeros; a key B that access hides is searched among the keys).
json DumpSector(Session &s, ClassicCard &card, int sector, const std::vector<std::vector<uint8_t>> &keys,
                std::vector<uint8_t> *image) {
    std::vector<uint8_t> key, data;
    int32_t result = 0;
    const char which = card.Authenticate(sector, keys, &key);
    json entry{{"sector", sector}, {"first_block", mf::FirstBlock(sector)}};
    if (!which || !ReadSector(s, sector, &data, &result)) {
        entry["readable"] = false;
        card.Activate(&result);
        card.MarkFresh();
        return entry;
    }
    uint8_t *trailer = data.data() + data.size() - 16;
    entry["readable"] = true;
    entry["auth"] = std::string(1, which);
    entry[which == 'A' ? "key_a" : "key_b"] = Hex(key);
    if (which == 'A') {
        std::copy(key.begin(), key.end(), trailer);
        const auto conditions = mf::Decode(trailer + 6);
        std::vector<uint8_t> keyB;
        if (conditions && std::string(mf::TrailerBlockRights((*conditions)[3]).keyBRead) == "never" &&
            card.Authenticate(sector, keys, &keyB, true))
            std::copy(keyB.begin(), keyB.end(), trailer + 10);
        entry["key_b"] = Hex(trailer + 10, 6);
    }
    entry.update(AccessJson(trailer, sector));
    json blocks = json::array();
    for (size_t b = 0; b < data.size() / 16; ++b)
        blocks.push_back(Hex(data.data() + b * 16, 16));
    entry["blocks"] = blocks;
    std::copy(data.begin(), data.end(), image->begin() + ptrdiff_t{16} * mf::FirstBlock(sector));
    return entry;
}

// The dump on its way out: into a file (mode 0600: it holds keys), or the blocks as text lines.
bool EmitDump(Session &s, const json &dump, const std::vector<uint8_t> &image, const std::string &output,
              const std::string &format, int readable) {
    if (output.empty()) {
        for (const auto &entry : dump["sectors"]) {
            if (!entry["readable"] || s.json)
                continue;
            for (size_t b = 0; b < entry["blocks"].size(); ++b)
                s.Say(std::to_string(entry["first_block"].get<int>() + int(b)) + "  " +
                      entry["blocks"][b].get<std::string>());
        }
        return true;
    }
    const std::string bytes = OutputFormat(output, format) == DumpFormat::Binary
                                  ? std::string(image.begin(), image.end())
                                  : dump.dump(2) + "\n";
    std::string error;
    if (!WritePrivateFile(output, bytes, &error)) {
        s.Fail(kFailed, error);
        return false;
    }
    s.Say("dumped " + std::to_string(readable) + "/" + std::to_string(dump["sectors"].size()) + " sectors of " +
          dump["type"].get<std::string>() + " " + dump["uid"].get<std::string>() + " to " + output);
    return true;
}

int Dump(Session &s, const KeyOptions &keyOptions, const std::string &output, const std::string &format,
         const std::string &size) {
    std::vector<std::vector<uint8_t>> keys;
    if (!keyOptions.Collect(s, &keys) || !s.Connect())
        return s.result.contains("exit") ? s.result["exit"].get<int>() : kUsage;
    ClassicCard card(s);
    int32_t result = 0;
    if (!card.Activate(&result))
        return s.CallFailed("no MIFARE Classic card in the field", result);
    const bool fourK = size == "4k" || (size == "auto" && card.Card().Kind() == "mifare4k");
    const int sectors = mf::SectorCount(fourK);
    std::vector<uint8_t> image(fourK ? 4096 : 1024, 0);
    json sectorList = json::array();
    std::string unreadable;
    int readable = 0;
    for (int sector = 0; sector < sectors && !gInterrupted; ++sector) {
        s.Progress("dump", sector, sectors);
        sectorList.push_back(DumpSector(s, card, sector, keys, &image));
        if (sectorList.back()["readable"])
            ++readable;
        else
            unreadable += (unreadable.empty() ? "" : ",") + std::to_string(sector);
    }
    s.EndProgress();
    MF_Halt(s.Address(), 0);
    if (gInterrupted)
        return s.Fail(kInterrupted, "interrupted");
    json dump{{"uid", Hex(card.Card().uid)},
              {"atqa", card.Card().AtqaText()},
              {"type", fourK ? "mifare4k" : "mifare1k"},
              {"sectors", sectorList}};
    if (!EmitDump(s, dump, image, output, format, readable))
        return kFailed;
    s.result = dump;
    if (!unreadable.empty()) {
        std::cerr << "qxctl: sectors not readable with the given keys: " << unreadable << "\n";
        return s.Finish(kFailed);
    }
    return s.Finish(kOk);
}

// The image of a dump file: JSON from "mf dump" or a plain binary image of 1024 or 4096 bytes.
bool LoadImage(Session &s, const std::string &path, DumpImage *image) {
    std::string content, error;
    if (!ReadDumpFile(path, &content, &error) || !ParseDump(path, content, image, &error)) {
        s.Fail(kUsage, error);
        return false;
    }
    return true;
}

// Writes a sector's data blocks, reads them back, then (on request) its trailer, which may change the keys.
int RestoreSector(Session &s, int sector, const DumpImage &dump, bool writeTrailers, int *written) {
    const std::vector<uint8_t> &image = dump.bytes;
    const std::vector<bool> &known = dump.known;
    const int first = mf::FirstBlock(sector), count = mf::BlocksInSector(sector), trailer = first + count - 1;
    for (int block = first; block < trailer; ++block) {
        if (block == 0 || !known[size_t(block)])
            continue;  // the manufacturer block is never written
        if (int32_t result = MF_Write(s.Address(), uint8_t(block), 1, image.data() + ptrdiff_t{16} * block);
            result != 0)
            return s.CallFailed("write of block " + std::to_string(block), result);
        ++*written;
    }
    std::vector<uint8_t> back;
    int32_t result = 0;
    if (!ReadSector(s, sector, &back, &result))
        return s.CallFailed("read back of sector " + std::to_string(sector), result);
    for (int block = std::max(first, 1); block < trailer; ++block) {
        if (known[size_t(block)] &&
            !std::equal(back.begin() + ptrdiff_t{16} * (block - first),
                        back.begin() + ptrdiff_t{16} * (block - first + 1), image.begin() + ptrdiff_t{16} * block))
            return s.Fail(kMismatch, "block " + std::to_string(block) + " reads back differently");
    }
    if (writeTrailers && known[size_t(trailer)]) {
        if ((result = MF_Write(s.Address(), uint8_t(trailer), 1, image.data() + ptrdiff_t{16} * trailer)) != 0)
            return s.CallFailed("write of trailer block " + std::to_string(trailer), result);
        ++*written;
    }
    return kOk;
}

int Restore(Session &s, const KeyOptions &keyOptions, const std::string &input, bool writeTrailers) {
    DumpImage dump;
    std::vector<std::vector<uint8_t>> keys;
    if (!LoadImage(s, input, &dump) || !keyOptions.Collect(s, &keys))
        return s.result.value("exit", int(kUsage));
    const std::vector<uint8_t> &image = dump.bytes;
    const std::vector<bool> &known = dump.known;
    const int sectors = image.size() == 4096 ? 40 : 16;
    if (writeTrailers) {  // refuse before anything is written
        for (int sector = 0; sector < sectors; ++sector) {
            const size_t trailer = size_t(mf::FirstBlock(sector) + mf::BlocksInSector(sector) - 1);
            if (known[trailer] && !mf::Decode(image.data() + trailer * 16 + 6))
                return s.Fail(kUsage,
                              "sector " + std::to_string(sector) +
                                  " has inconsistent access bits: it would be locked for ever; nothing written");
        }
    }
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    ClassicCard card(s);
    int32_t result = 0;
    if (!card.Activate(&result))
        return s.CallFailed("no MIFARE Classic card in the field", result);
    int written = 0;
    for (int sector = 0; sector < sectors && !gInterrupted; ++sector) {
        s.Progress("restore", sector, sectors);
        std::vector<uint8_t> key;
        if (!card.Authenticate(sector, keys, &key))
            return s.Fail(kFailed, "sector " + std::to_string(sector) + ": no key of the card's works");
        int sectorWritten = 0;
        if (int code = RestoreSector(s, sector, dump, writeTrailers, &sectorWritten); code != kOk)
            return code;
        written += sectorWritten;
    }
    s.EndProgress();
    MF_Halt(s.Address(), 0);
    if (gInterrupted)
        return s.Fail(kInterrupted, "interrupted; the card is partly written");
    s.result = {{"uid", Hex(card.Card().uid)}, {"blocks_written", written}, {"trailers", writeTrailers}};
    s.Say("wrote " + std::to_string(written) + " blocks to " + Hex(card.Card().uid) +
          (writeTrailers ? " (sector trailers included)" : " (sector trailers kept)"));
    return s.Finish(kOk);
}

int AclDecode(Session &s, const std::string &text) {
    std::vector<uint8_t> bytes;
    if (!ParseHex(text, &bytes) || (bytes.size() != 3 && bytes.size() != 4))
        return s.Fail(kUsage, "access bytes are 3 or 4 bytes (trailer bytes 6-8 or 6-9), e.g. FF0780");
    uint8_t trailer[16] = {};
    std::copy(bytes.begin(), bytes.end(), trailer + 6);
    s.result = AccessJson(trailer, 0);
    s.result["access"] = Hex(bytes);
    if (!s.result["access_valid"])
        return s.Fail(kFailed, "inconsistent access bits: an inverted bit is not the complement of its bit");
    for (const auto &g : s.result["conditions"]) {
        std::string line = "block " + g["blocks"].get<std::string>() + "  " + g["bits"].get<std::string>() + "  ";
        if (g.contains("read"))
            line += "read " + g["read"].get<std::string>() + ", write " + g["write"].get<std::string>() +
                    ", increment " + g["increment"].get<std::string>() + ", decrement/transfer/restore " +
                    g["decrement_transfer_restore"].get<std::string>();
        else
            line += "key A write " + g["key_a_write"].get<std::string>() + ", access bits read " +
                    g["access_read"].get<std::string>() + " write " + g["access_write"].get<std::string>() +
                    ", key B read " + g["key_b_read"].get<std::string>() + " write " +
                    g["key_b_write"].get<std::string>();
        s.Say(line);
    }
    return s.Finish(kOk);
}

int AclEncode(Session &s, const std::array<std::string, 4> &bits, const std::string &userByte) {
    mf::Conditions conditions{};
    for (size_t g = 0; g < 4; ++g) {
        const auto c = mf::ParseBits(bits[g]);
        if (!c)
            return s.Fail(kUsage, "conditions are three bits C1C2C3, e.g. 000 or 001: '" + bits[g] + "'");
        conditions[g] = *c;
    }
    std::vector<uint8_t> user;
    if (!ParseHex(userByte, &user) || user.size() != 1)
        return s.Fail(kUsage, "the user byte is two hex digits");
    const auto bytes = mf::Encode(conditions);
    const std::string hex = Hex(bytes.data(), 3) + Hex(user);
    s.result = {{"access", hex}};
    s.Say(hex);
    return s.Finish(kOk);
}

int UltralightDump(Session &s, const std::string &output) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    uint8_t atqa[254] = {}, serial[4] = {}, check = 0, pages[64] = {};
    int32_t result = MF_Request(s.Address(), 0, atqa);
    using Anticoll = int32_t(QXAPI_CALL *)(int32_t, uint8_t *, uint8_t *);
    using Select = int32_t(QXAPI_CALL *)(int32_t, const uint8_t *, uint8_t);
    const std::pair<Anticoll, Select> levels[] = {{MF_UL_AnticollL1, MF_UL_SelectL1},
                                                  {MF_UL_AnticollL2, MF_UL_SelectL2}};
    for (const auto &[anticoll, select] : levels) {
        if (result == 0)
            result = anticoll(s.Address(), serial, &check);
        if (result == 0)
            result = select(s.Address(), serial, check);
    }
    for (int page = 0; page < 16 && result == 0; page += 4)
        result = MF_UL_Read(s.Address(), uint8_t(page), pages + ptrdiff_t{4} * page);
    if (result != 0)
        return s.CallFailed("no Ultralight card read", result);
    json list = json::array();
    for (int page = 0; page < 16; ++page) {
        list.push_back(Hex(pages + ptrdiff_t{4} * page, 4));
        s.Say((page < 10 ? " " : "") + std::to_string(page) + "  " + list.back().get<std::string>());
    }
    s.result = {{"uid", Hex(pages, 3) + Hex(pages + 4, 4)}, {"pages", list}};
    std::string error;
    if (!output.empty() && !WritePrivateFile(output, std::string(pages, pages + 64), &error))
        return s.Fail(kFailed, error);
    return s.Finish(kOk);
}

}  // namespace

void AddMifareCommands(CLI::App &app, Session &s, int &exitCode) {
    auto *mfApp = app.add_subcommand("mf", "MIFARE Classic 1K/4K: dump, restore, access bits");
    mfApp->require_subcommand(1);
    static KeyOptions keys;
    auto addKeys = [](CLI::App *sub) {
        sub->add_option("--key,-k", keys.keys,
                        "a key to try (12 hex digits; repeatable; default FFFFFFFFFFFF). Visible to every user "
                        "in the process list (ps): pass secret keys with --key-file or QXCTL_KEYS");
        sub->add_option("--key-file", keys.keyFile, "a file of keys to try, one a line (# comments)");
        sub->footer("Keys also come from the environment variable QXCTL_KEYS (keys separated by commas).");
    };
    static std::string output, format, size = "auto", input;
    static bool writeTrailers = false;
    auto *dump = mfApp->add_subcommand("dump", "read every sector (JSON with access conditions, or binary)");
    addKeys(dump);
    dump->add_option("--output,-o", output, "write the dump to this file (mode 0600: it holds the keys)");
    dump->add_option("--format", format,
                     "json or bin (the plain 1024/4096-byte image); default from the extension of -o "
                     "(.bin and .mfd binary, else JSON)")
        ->check(CLI::IsMember({"json", "bin"}));
    dump->add_option("--size", size, "auto (from the card's SAK), 1k or 4k")
        ->check(CLI::IsMember({"auto", "1k", "4k"}));
    dump->callback([&] { exitCode = Dump(s, keys, output, format, size); });
    auto *restore = mfApp->add_subcommand("restore", "write a dump onto a card (trailers only on request)");
    addKeys(restore);
    restore->add_option("file", input, "a dump of mf dump, or a 1024/4096-byte image")->required();
    restore->add_flag("--write-trailers", writeTrailers,
                      "also write sector trailers (keys and access bits); refuses inconsistent access bits");
    restore->callback([&] { exitCode = Restore(s, keys, input, writeTrailers); });
    auto *acl = mfApp->add_subcommand("acl", "decode or encode access bits");
    acl->require_subcommand(1);
    static std::string accessText, userByte = "69";
    static std::array<std::string, 4> bits{"000", "000", "000", "001"};
    auto *decode = acl->add_subcommand("decode", "what trailer bytes 6-8 allow");
    decode->add_option("bytes", accessText, "e.g. FF0780 or FF078069")->required();
    decode->callback([&] { exitCode = AclDecode(s, accessText); });
    auto *encode = acl->add_subcommand("encode", "trailer bytes 6-9 from the C1C2C3 bits of each block");
    encode->add_option("--block0", bits[0], "C1C2C3 of data block 0 (or group 0 of a 16-block sector)");
    encode->add_option("--block1", bits[1], "C1C2C3 of data block 1");
    encode->add_option("--block2", bits[2], "C1C2C3 of data block 2");
    encode->add_option("--trailer", bits[3], "C1C2C3 of the sector trailer");
    encode->add_option("--user-byte", userByte, "trailer byte 9 (default 69)");
    encode->callback([&] { exitCode = AclEncode(s, bits, userByte); });

    auto *ul = app.add_subcommand("ul", "MIFARE Ultralight");
    ul->require_subcommand(1);
    static std::string ulOutput;
    auto *ulDump = ul->add_subcommand("dump", "read pages 0-15");
    ulDump->add_option("--output,-o", ulOutput, "write the 64 bytes to this file");
    ulDump->callback([&] { exitCode = UltralightDump(s, ulOutput); });
}

}  // namespace qxctl
