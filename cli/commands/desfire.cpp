// desfire ls | read | write: applications, files, their settings and data on a DESFire EV1 card.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include "card_session.h"
#include "commands.h"
#include "interrupt.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

struct DesfireOptions {
    std::string aid = "000000";
    int file = 0;
    std::string key;  // empty: no authentication
    int keyNo = 0;
    std::string crypto = "des";
    unsigned offset = 0, length = 0;
    std::string data;
};

constexpr uint8_t kCid = 0;

int Activate(Session &s) {
    int32_t result = 0;
    std::vector<uint8_t> ats;
    if (!ActivateLayer4(s.Address(), kCid, &ats, &result))
        return s.CallFailed("no ISO 14443-4 card in the field", result);
    return kOk;
}

int SelectAndAuthenticate(Session &s, const DesfireOptions &o) {
    std::vector<uint8_t> aidBytes, key;
    if (!ParseHex(o.aid, &aidBytes) || aidBytes.size() != 3)
        return s.Fail(kUsage, "an AID is 6 hex digits, e.g. A1B2C3");
    const uint32_t aid = uint32_t(aidBytes[0] << 16 | aidBytes[1] << 8 | aidBytes[2]);
    int32_t result = MF_DFEV1_SelectApplication(s.Address(), kCid, aid);
    if (result != 0)
        return s.CallFailed("select application " + o.aid, result);
    if (o.key.empty())
        return kOk;
    const uint8_t crypto = o.crypto == "aes" ? 2 : o.crypto == "3k3des" ? 1 : 0;
    if (!ParseHex(o.key, &key) || key.size() != (crypto == 1 ? 24u : 16u))
        return s.Fail(kUsage, std::string("the key is ") + (crypto == 1 ? "48" : "32") + " hex digits");
    key.resize(24);
    if ((result = MF_DFEV1_Authenticate(s.Address(), kCid, crypto, uint8_t(o.keyNo), key.data())) != 0)
        return s.CallFailed("authenticate with key " + std::to_string(o.keyNo), result);
    return kOk;
}

// The link, the card's ISO 14443-4 layer, then the application (and its key when given).
int OpenApplication(Session &s, const DesfireOptions &o) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    if (int code = Activate(s); code != kOk)
        return code;
    return SelectAndAuthenticate(s, o);
}

json FilesOf(Session &s) {
    json files = json::array();
    uint8_t ids[32] = {};
    int32_t count = 0;
    if (MF_DFEV1_GetFileIDs(s.Address(), kCid, ids, &count) != 0)
        return files;
    static const char *kTypes[] = {"standard", "backup", "value", "linear record", "cyclic record"};
    for (int i = 0; i < count; ++i) {
        uint8_t settings[254] = {};
        json file{{"file", ids[i]}};
        if (MF_DFEV1_GetFileSettings(s.Address(), kCid, ids[i], settings) == 0) {
            file["type"] = settings[0] < 5 ? kTypes[settings[0]] : "unknown";
            file["comm"] = settings[1];
            file["access"] = Hex(settings + 2, 2);
            file["settings"] = Hex(settings, settings[0] == 2 ? 17 : settings[0] >= 3 ? 13 : 7);
        }
        files.push_back(file);
    }
    return files;
}

int List(Session &s) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    if (int code = Activate(s); code != kOk)
        return code;
    uint32_t aids[64] = {};
    int32_t count = 0;
    if (int32_t result = MF_DFEV1_GetApplicationIDs(s.Address(), kCid, aids, &count); result != 0)
        return s.CallFailed("application IDs", result);
    int32_t freeBytes = 0;
    MF_DFEV1_GetFreeMem(s.Address(), kCid, &freeBytes);
    json apps = json::array();
    s.Say("free memory " + std::to_string(freeBytes) + " bytes, " + std::to_string(count) + " applications");
    for (int i = 0; i < count; ++i) {
        const uint8_t aid[3] = {uint8_t(aids[i] >> 16), uint8_t(aids[i] >> 8), uint8_t(aids[i])};
        json app{{"aid", Hex(aid, 3)}};
        if (MF_DFEV1_SelectApplication(s.Address(), kCid, aids[i]) == 0)
            app["files"] = FilesOf(s);
        s.Say("application " + app["aid"].get<std::string>());
        for (const auto &f : app.value("files", json::array()))
            s.Say("  file " + std::to_string(f["file"].get<int>()) + "  " + f.value("type", "?") + "  access " +
                  f.value("access", "?"));
        apps.push_back(app);
    }
    s.result = {{"free_memory", freeBytes}, {"applications", apps}};
    return s.Finish(kOk);
}

int Read(Session &s, const DesfireOptions &o) {
    if (int code = OpenApplication(s, o); code != kOk)
        return code;
    static uint8_t data[8192];
    int32_t count = 0;
    int32_t result = 0;
    {
        const CancellableRead cancellable;
        result = MF_DFEV1_ReadData(s.Address(), kCid, uint8_t(o.file), 0, o.offset, o.length, data, &count);
    }
    if (result != 0 && result != QXAPI_ERR_CANCELLED)
        return s.CallFailed("read file " + std::to_string(o.file), result);
    s.result = {{"aid", o.aid}, {"file", o.file}, {"offset", o.offset}, {"data", Hex(data, size_t(count))}};
    s.Say(Hex(data, size_t(count)));
    if (result == QXAPI_ERR_CANCELLED)  // Ctrl-C: the bytes that came before it, then why they end
        return s.Fail(kInterrupted,
                      "read file " + std::to_string(o.file) + " stopped: " + std::to_string(count) + " bytes received");
    return s.Finish(kOk);
}

int Write(Session &s, const DesfireOptions &o) {
    std::vector<uint8_t> data;
    if (!ParseHex(o.data, &data) || data.empty())
        return s.Fail(kUsage, "--data takes hex bytes");
    if (int code = OpenApplication(s, o); code != kOk)
        return code;
    for (size_t done = 0; done < data.size() && !gInterrupted; done += 245) {
        const uint32_t part = uint32_t(std::min<size_t>(245, data.size() - done));
        s.Progress("write", int(done), int(data.size()));
        const int32_t result = MF_DFEV1_WriteData(s.Address(), kCid, uint8_t(o.file), 0, uint32_t(o.offset + done),
                                                  part, data.data() + done);
        if (result != 0)
            return s.CallFailed("write file " + std::to_string(o.file), result);
    }
    s.result = {{"aid", o.aid}, {"file", o.file}, {"written", data.size()}};
    s.Say("wrote " + std::to_string(data.size()) + " bytes");
    return s.Finish(gInterrupted ? kInterrupted : kOk);
}

}  // namespace

void AddDesfireCommands(CLI::App &app, Session &s, int &exitCode) {
    auto *df = app.add_subcommand("desfire", "DESFire EV1: applications, files, data");
    df->require_subcommand(1);
    static DesfireOptions o;
    auto common = [](CLI::App *sub) {
        sub->add_option("--aid", o.aid, "application ID, 6 hex digits (000000: the card level)");
        sub->add_option("--file", o.file, "file number")->check(CLI::Range(0, 31));
        sub->add_option("--key", o.key, "authenticate with this key (hex) before the command");
        sub->add_option("--key-no", o.keyNo, "key number")->check(CLI::Range(0, 13));
        sub->add_option("--crypto", o.crypto, "des, 3k3des or aes")->check(CLI::IsMember({"des", "3k3des", "aes"}));
        sub->add_option("--offset", o.offset, "offset in the file");
    };
    df->add_subcommand("ls", "applications, their files and settings, free memory")->callback([&] {
        exitCode = List(s);
    });
    auto *read = df->add_subcommand("read",
                                    "data of a standard or backup file; Ctrl-C stops a long read at its next "
                                    "part, prints the bytes received and exits 130");
    common(read);
    read->add_option("--length", o.length, "bytes to read (0: to the end)");
    read->callback([&] { exitCode = Read(s, o); });
    auto *write = df->add_subcommand("write", "write data to a standard or backup file");
    common(write);
    write->add_option("--data", o.data, "the bytes in hex")->required();
    write->callback([&] { exitCode = Write(s, o); });
}

}  // namespace qxctl
