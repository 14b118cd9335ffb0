// iso15693 inventory | read | write: vicinity tags.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include "commands.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

constexpr uint8_t kHighRate = 0x02, kInventory = 0x04, kAddressed = 0x20;

struct TagOptions {
    std::string uid;
    int block = 0, count = 1;
    std::string data;
};

// Addressed when a UID is given (as inventory prints it), else to the tag in the field.
bool Flags(Session &s, const TagOptions &o, uint8_t *flags, uint8_t uid[8]) {
    *flags = kHighRate;
    if (o.uid.empty())
        return true;
    std::vector<uint8_t> bytes;
    if (!ParseHex(o.uid, &bytes) || bytes.size() != 8) {
        s.Fail(kUsage, "a UID is 16 hex digits");
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), uid);
    *flags |= kAddressed;
    return true;
}

int Inventory(Session &s) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    int32_t count = 0;
    uint8_t uids[128] = {};
    if (int32_t result = CMD_ISO15693_Inventory16(s.Address(), kHighRate | kInventory, 0, &count, uids); result != 0)
        return s.CallFailed("inventory", result);
    json tags = json::array();
    for (int i = 0; i < count; ++i) {
        tags.push_back(Hex(uids + ptrdiff_t{8} * i, 8));
        s.Say(tags.back().get<std::string>());
    }
    s.result = {{"tags", tags}};
    return s.Finish(kOk);
}

int Read(Session &s, const TagOptions &o) {
    uint8_t flags = 0, uid[8] = {}, data[254] = {};
    if (!Flags(s, o, &flags, uid) || !s.Connect())
        return s.result.value("exit", int(kUsage));
    if (o.count < 1 || o.count > 32)
        return s.Fail(kUsage, "--count is 1-32 blocks");
    const int32_t result = CMD_ISO15693_Read(s.Address(), flags, uint8_t(o.block), uint8_t(o.count), uid, data);
    if (result != 0)
        return s.CallFailed("read", result);
    json blocks = json::array();
    for (int b = 0; b < o.count; ++b) {
        blocks.push_back(Hex(data + ptrdiff_t{4} * b, 4));
        s.Say(std::to_string(o.block + b) + "  " + blocks.back().get<std::string>());
    }
    s.result = {{"first_block", o.block}, {"blocks", blocks}};
    return s.Finish(kOk);
}

int Write(Session &s, const TagOptions &o) {
    uint8_t flags = 0, uid[8] = {};
    std::vector<uint8_t> data;
    if (!ParseHex(o.data, &data) || data.empty() || data.size() % 4 != 0 || data.size() > 128)
        return s.Fail(kUsage, "--data is whole 4-byte blocks in hex");
    if (!Flags(s, o, &flags, uid) || !s.Connect())
        return s.result.value("exit", int(kUsage));
    const int32_t result =
        CMD_ISO15693_Write(s.Address(), flags, uint8_t(o.block), uint8_t(data.size() / 4), uid, data.data());
    if (result != 0)
        return s.CallFailed("write", result);
    s.result = {{"first_block", o.block}, {"blocks_written", data.size() / 4}};
    s.Say("wrote " + std::to_string(data.size() / 4) + " blocks");
    return s.Finish(kOk);
}

}  // namespace

void AddIso15693Commands(CLI::App &app, Session &s, int &exitCode) {
    auto *tag = app.add_subcommand("iso15693", "ISO 15693 vicinity tags");
    tag->require_subcommand(1);
    static TagOptions o;
    tag->add_subcommand("inventory", "the UIDs of the tags in the field")->callback([&] { exitCode = Inventory(s); });
    auto *read = tag->add_subcommand("read", "blocks of a tag");
    read->add_option("--block", o.block, "first block")->check(CLI::Range(0, 255));
    read->add_option("--count", o.count, "number of blocks");
    read->add_option("--uid", o.uid, "address this tag (16 hex digits as inventory prints it)");
    read->callback([&] { exitCode = Read(s, o); });
    auto *write = tag->add_subcommand("write", "write blocks of a tag");
    write->add_option("--block", o.block, "first block")->check(CLI::Range(0, 255));
    write->add_option("--data", o.data, "whole 4-byte blocks in hex")->required();
    write->add_option("--uid", o.uid, "address this tag");
    write->callback([&] { exitCode = Write(s, o); });
}

}  // namespace qxctl
