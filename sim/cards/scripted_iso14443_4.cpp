// A scripted ISO 14443-4 card: Type A activation, RATS with its configured ATS, and ISO 7816-4
// APDUs answered from a script (APDU hex -> response hex with SW1 SW2; anything else 6D 00).
// Config: {"type": "iso14443-4", "uid": 4, 7 or 10 bytes, "ats": hex (length byte first),
// "script": {"00A4040007A0000000031010": "9000", ...}}.
#include <map>
#include <stdexcept>

#include "families.h"
#include "iso14443_4.h"

namespace qxsim {

namespace {

class ScriptedIso14443_4Card : public Layer4Card {
public:
    ScriptedIso14443_4Card(Bytes uid, Bytes ats, std::map<std::string, Bytes> script)
        : Layer4Card(std::move(uid)), ats_(std::move(ats)), script_(std::move(script)) {}
    std::string Type() const override { return "iso14443-4"; }
    std::array<uint8_t, 2> Atqa() const override { return {uint8_t(Uid().size() == 4 ? 0x04 : 0x44), 0x00}; }
    uint8_t FinalSak() const override { return 0x20; }
    Bytes Ats() const override { return ats_; }

protected:
    std::optional<CardAnswer> Exchange(const Bytes &frame, bool) override {
        if (!Layer4())
            return std::nullopt;
        auto it = script_.find(ToHex(frame));
        return CardAnswer{it != script_.end() ? it->second : Bytes{0x6D, 0x00}};
    }
    void SaveJson(nlohmann::json &j) const override {
        j["ats"] = ToHex(ats_);
        for (const auto &[apdu, answer] : script_)
            j["script"][apdu] = ToHex(answer);
    }

private:
    Bytes ats_;
    std::map<std::string, Bytes> script_;
};

Bytes HexKey(const std::string &key, const std::string &text, size_t minimum) {
    auto b = FromHex(text);
    if (!b || b->size() < minimum)
        throw std::invalid_argument(key + ": hex expected");
    return *b;
}

}  // namespace

std::shared_ptr<Card> MakeScriptedIso14443_4(const nlohmann::json &cfg) {
    Bytes uid = HexKey("uid", cfg.value("uid", "08A1B2C3"), 4);
    if (uid.size() != 4 && uid.size() != 7 && uid.size() != 10)
        throw std::invalid_argument("uid: 4, 7 or 10 bytes expected");
    // FSCI 8 (256 bytes), FWI 7, CID supported; historical bytes "QXSIM".
    Bytes ats = HexKey("ats", cfg.value("ats", "0A78807002515853494D"), 1);
    if (ats[0] != ats.size())
        throw std::invalid_argument("ats: the length byte must count the whole ATS");
    std::map<std::string, Bytes> script;
    if (cfg.contains("script")) {
        for (const auto &[apdu, answer] : cfg.at("script").items()) {
            Bytes a = HexKey("script", apdu, 4);
            Bytes r = HexKey("script", answer.get<std::string>(), 2);
            script[ToHex(a)] = r;
        }
    }
    return std::make_shared<ScriptedIso14443_4Card>(std::move(uid), std::move(ats), std::move(script));
}

}  // namespace qxsim
