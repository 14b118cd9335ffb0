// scan: the cards in the field: ISO 14443-A (type, UID, ATQA, ATS), ISO 15693 and Type B.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include "card_session.h"
#include "commands.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

void ScanTypeA(Session &s, json *cards) {
    for (int n = 0; n < 8 && !gInterrupted; ++n) {
        int32_t result = 0;
        auto card = ActivateTypeA(s.Address(), n > 0, &result);  // then the cards not halted yet
        if (!card)
            break;
        json entry{
            {"technology", "ISO 14443-A"}, {"type", card->Kind()}, {"uid", Hex(card->uid)}, {"atqa", card->AtqaText()}};
        uint8_t ats[254] = {};
        int32_t count = 0;
        const bool layer4 =
            card->uid.size() == 7 && card->Kind() != "ultralight" && RATS(s.Address(), 0, 5, ats, &count) == 0;
        if (layer4) {
            entry["ats"] = Hex(ats, size_t(count));
            if (entry["type"] == "iso14443a")
                entry["type"] = "iso14443-4";
            DESELECT(s.Address(), 0);
        } else {
            MF_Halt(s.Address(), 0);
        }
        s.Say(entry["type"].get<std::string>() + "  UID " + entry["uid"].get<std::string>() + "  ATQA " +
              entry["atqa"].get<std::string>() + (layer4 ? "  ATS " + entry["ats"].get<std::string>() : ""));
        cards->push_back(entry);
    }
}

void ScanIso15693(Session &s, json *cards) {
    int32_t count = 0;
    uint8_t uids[128] = {};
    if (CMD_ISO15693_Inventory16(s.Address(), 0x06, 0, &count, uids) != 0)
        return;
    for (int i = 0; i < count && i < 16; ++i) {
        json entry{{"technology", "ISO 15693"}, {"type", "iso15693"}, {"uid", Hex(uids + ptrdiff_t{8} * i, 8)}};
        s.Say("iso15693  UID " + entry["uid"].get<std::string>());
        cards->push_back(entry);
    }
}

void ScanTypeB(Session &s, json *cards) {
    uint8_t atqb[254] = {};
    int32_t count = 0;
    if (RequestType_B(s.Address(), 0, 0, atqb, &count) != 0 || count < 5)
        return;
    json entry{{"technology", "ISO 14443-B"},
               {"type", "typeb"},
               {"pupi", Hex(atqb + 1, 4)},
               {"atqb", Hex(atqb, size_t(count))}};
    s.Say("typeb  PUPI " + entry["pupi"].get<std::string>() + "  ATQB " + entry["atqb"].get<std::string>());
    cards->push_back(entry);
}

int Scan(Session &s) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    json cards = json::array();
    ScanTypeA(s, &cards);
    ScanIso15693(s, &cards);
    ScanTypeB(s, &cards);
    if (cards.empty())
        s.Say("no card in the field");
    s.result = {{"cards", cards}};
    return s.Finish(gInterrupted ? kInterrupted : kOk);
}

}  // namespace

void AddScanCommand(CLI::App &app, Session &s, int &exitCode) {
    app.add_subcommand("scan", "cards in the field: type, UID, ATQA or ATS")->callback([&] { exitCode = Scan(s); });
}

}  // namespace qxctl
