// scan: the cards in the field: ISO 14443-A (type, UID, ATQA, ATS), ISO 15693 and Type B.
#include <qxapi.h>
#include <CLI/CLI.hpp>

#include "card_session.h"
#include "commands.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

// The historical bytes of an ATS (length byte first, then T0 and the interface bytes T0 announces).
std::vector<uint8_t> HistoricalBytes(const uint8_t *ats, size_t count) {
    if (count < 2 || ats[0] != count)
        return {};
    const uint8_t t0 = ats[1];
    const size_t start = 2 + size_t((t0 >> 4 & 1) + (t0 >> 5 & 1) + (t0 >> 6 & 1));
    return start < count ? std::vector<uint8_t>(ats + start, ats + count) : std::vector<uint8_t>{};
}

// An ISO 14443-4 card named by its ATS where the family is known by it.
std::string Layer4Kind(const uint8_t *ats, size_t count) {
    const auto historical = HistoricalBytes(ats, count);
    if (historical == std::vector<uint8_t>{0x80})
        return "desfire";
    if (historical.size() >= 2 && historical[0] == 0xC1 && historical[1] == 0x05)
        return "mifare-plus";
    return "iso14443-4";
}

// Every card in the field, one after the other: each is selected (its SAK tells its type), its ATS
// asked for when it speaks ISO 14443-4, and halted, so that the next request finds the next card.
// The field is switched off and on first: cards halted by an earlier session are idle again.
void ScanTypeA(Session &s, json *cards) {
    MF_RF(s.Address());
    for (int n = 0; n < 16 && !gInterrupted; ++n) {
        int32_t result = 0;
        auto card = ActivateTypeA(s.Address(), n > 0, &result);  // then the cards not halted yet
        if (!card)
            break;
        json entry{{"technology", "ISO 14443-A"},
                   {"type", card->Kind()},
                   {"uid", Hex(card->uid)},
                   {"atqa", card->AtqaText()},
                   {"sak", card->SakText()}};
        uint8_t ats[254] = {};
        int32_t count = 0;
        const bool layer4 = card->Kind() == "iso14443-4" && RATS(s.Address(), 0, 5, ats, &count) == 0 && count > 0;
        if (layer4) {
            entry["ats"] = Hex(ats, size_t(count));
            entry["type"] = Layer4Kind(ats, size_t(count));
            DESELECT(s.Address(), 0);  // the card halts
        } else {
            MF_Halt(s.Address(), 0);
        }
        s.Say(entry["type"].get<std::string>() + "  UID " + entry["uid"].get<std::string>() + "  ATQA " +
              entry["atqa"].get<std::string>() + "  SAK " + entry["sak"].get<std::string>() +
              (layer4 ? "  ATS " + entry["ats"].get<std::string>() : ""));
        cards->push_back(entry);
    }
}

void ScanIso15693(Session &s, json *cards) {
    int32_t count = 0;
    uint8_t uids[128] = {};
    if (CMD_ISO15693_Inventory16(s.Address(), 0x06, 0, &count, uids) != 0)
        return;
    for (int i = 0; i < count && i < 16; ++i) {
        json entry{{"technology", "ISO 15693"}, {"type", "iso15693"}, {"uid", Hex(uids + size_t(i) * 8, 8)}};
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
    app.add_subcommand("scan", "every card in the field: type (by its SAK), UID, ATQA, SAK, ATS")->callback([&] {
        exitCode = Scan(s);
    });
}

}  // namespace qxctl
