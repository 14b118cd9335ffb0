// Reader description in JSON: what a config file sets and what the "state" control prints.
#include <algorithm>
#include <stdexcept>

#include "cards/registry.h"
#include "codes.h"
#include "reader.h"
#include "reader_services.h"

namespace qxsim {

namespace {

using nlohmann::json;

// Copies the hex string under `name` into `out`. An absent key leaves `out` as it was, and the
// length must be exactly N bytes; both checks come before the copy, so a bad string never leaves a
// half-written array.
template <size_t N>
void HexInto(const json &j, const char *name, std::array<uint8_t, N> &out) {
    // operator[] on a const json must not be used for a missing key, so the test has to come
    // first.
    if (!j.contains(name))
        return;
    auto b = FromHex(j[name].get<std::string>());
    if (!b || b->size() != N)
        throw std::invalid_argument(std::string(name) + ": " + std::to_string(N) + " bytes of hex expected");
    std::copy(b->begin(), b->end(), out.begin());
}

uint8_t Byte(const json &j, const char *name, uint8_t def) {
    if (!j.contains(name))
        return def;
    // Read as int so that the range check sees the real number: 300 taken straight into a uint8_t
    // would pass as 44.
    int v = j[name].get<int>();
    if (v < 0 || v > 255)
        throw std::invalid_argument(std::string(name) + ": 0-255 expected");
    return uint8_t(v);
}

// Inverts BaudOfCode by trying codes 0 to 5, so the rates are not listed twice. The lowest
// matching code wins, and a rate that no code gives is refused.
uint8_t CodeOfBaud(unsigned baud) {
    for (uint8_t code = 0; code <= 5; ++code)
        if (BaudOfCode(code) == baud)
            return code;
    throw std::invalid_argument("baud: 0, 9600, 19200, 38400, 57600 or 115200 expected");
}

template <size_t N>
std::string Hex(const std::array<uint8_t, N> &a) {
    return ToHex(a.data(), a.size());
}

}  // namespace

// Builds the new state in a copy under the lock and installs it as the last step, so a throw on
// any key leaves state_ untouched. Absent keys keep their present values, and the cards are added
// to those already in the field. Unlike AddCard, it sends no auto-read report for them.
void Reader::Configure(const json &j) {
    if (!j.is_object())
        throw std::invalid_argument("a reader is a JSON object");
    // Cards first, so that a bad card leaves the reader unchanged.
    std::vector<std::pair<std::string, std::shared_ptr<Card>>> cards;
    if (j.contains("cards"))
        for (const auto &c : j["cards"])
            cards.emplace_back(c.value("name", ""), MakeCard(c));
    try {
        std::lock_guard<std::mutex> lock(mu_);
        ReaderState s = state_;
        if (j.contains("address")) {
            // Checked as an int before the cast to 16 bits, which would turn 65537 into address 1.
            int a = j["address"].get<int>();
            if (a < 0 || a > 0xFFF)
                throw std::invalid_argument("address: 0-4095 expected");
            s.address = uint16_t(a);
        }
        if (j.contains("version"))
            s.version = j["version"].get<std::string>();
        HexInto(j, "serial", s.serial);
        if (j.contains("user_info")) {
            std::string t = j["user_info"].get<std::string>();
            if (t.size() > 32)
                throw std::invalid_argument("user_info: at most 32 characters");
            // Cleared first, or a shorter text would keep the tail of the old one: "XY" over
            // "ABCDE" would read "XYCDE".
            s.user_info.fill(0);
            std::copy(t.begin(), t.end(), s.user_info.begin());
        }
        if (j.contains("baud"))
            s.baud_code = CodeOfBaud(j["baud"].get<unsigned>());
        // The current value serves as the default, so an absent key changes nothing.
        s.port_inputs = Byte(j, "port_inputs", s.port_inputs);
        s.rf_field = Byte(j, "rf_field", s.rf_field);
        s.antenna = Byte(j, "antenna", s.antenna);
        s.wiegand_status = Byte(j, "wiegand_status", s.wiegand_status);
        HexInto(j, "output_settings", s.wiegand_record);
        HexInto(j, "key_register", s.key_register);
        HexInto(j, "logo", s.logo);
        if (j.contains("lcd")) {
            std::string t = j["lcd"].get<std::string>();
            if (t.size() > s.lcd.size())
                throw std::invalid_argument("lcd: at most 128 characters");
            // Overwrites in place, so the string keeps its length, which the substr calls in
            // ToJson depend on. Characters past the end of the new text stay.
            std::copy(t.begin(), t.end(), s.lcd.begin());
        }
        if (j.contains("keypad")) {
            auto b = FromHex(j["keypad"].get<std::string>());
            if (!b)
                throw std::invalid_argument("keypad: hex expected");
            // Replaces the keys still waiting, where PressKeys appends to them.
            s.keypad.assign(b->begin(), b->end());
        }
        if (j.contains("key_eeprom")) {
            for (const auto &k : j["key_eeprom"]) {
                int sector = k.at("sector").get<int>();
                if (sector < 0 || size_t(sector) >= kMifareKeySlots)
                    throw std::invalid_argument("key_eeprom: sector 0-39 expected");
                // Either key may be left out, and the slot then keeps the one it has.
                HexInto(k, "key_a", s.key_eeprom[size_t(sector)][0]);
                HexInto(k, "key_b", s.key_eeprom[size_t(sector)][1]);
            }
        }
        if (j.contains("parts"))
            ConfigureParts(j["parts"], s.parts);
        // A lower limit trims nothing yet; Log drops the surplus entries when the next request
        // arrives.
        if (j.contains("log_limit"))
            s.log_limit = j["log_limit"].get<size_t>();
        for (auto &[name, card] : cards) {
            if (name.empty()) {
                // The search runs over the copy, which already holds the cards added by earlier
                // rounds. next_card_ is not part of the copy, so numbers used up before a failure
                // are skipped later. The init-capture is there because C++17 lambdas cannot
                // capture a structured binding directly.
                do
                    name = "card" + std::to_string(next_card_++);
                while (std::any_of(s.field.begin(), s.field.end(), [&name = name](auto &e) { return e.name == name; }));
            }
            card->ToIdle();
            s.field.push_back(FieldEntry{name, card});
        }
        state_ = std::move(s);
    } catch (const json::exception &e) {
        // Wrong types and a missing "sector" surface here as library exceptions; callers get the
        // same type as for a bad value.
        throw std::invalid_argument(e.what());
    }
}

// Holds the lock throughout, so the values belong to one moment. The mutex is not recursive:
// nothing called from here may use a Reader method that locks.
json Reader::ToJson() const {
    std::lock_guard<std::mutex> lock(mu_);
    const ReaderState &s = state_;
    json j;
    j["address"] = s.address;
    j["version"] = s.version;
    j["serial"] = Hex(s.serial);
    j["user_info"] = Hex(s.user_info);
    j["baud"] = BaudOfCode(s.baud_code);
    j["led_state"] = s.led_state;
    j["led_active"] = Hex(s.led_active);
    j["buzzer_mode"] = s.buzzer_mode;
    j["buzzer_pattern"] = Hex(s.buzzer_pattern);
    j["ext_port"] = s.ext_port;
    j["port_inputs"] = s.port_inputs;
    j["rf_field"] = s.rf_field;
    j["antenna"] = s.antenna;
    j["c_ext"] = s.c_ext;
    // Two strings make a JSON array: characters 0-15 and 64-79 of the display text. Configure
    // takes "lcd" as one string instead, so this output cannot be fed back unchanged.
    j["lcd"] = {s.lcd.substr(0, 16), s.lcd.substr(64, 16)};
    j["logo"] = Hex(s.logo);
    j["keypad"] = ToHex(Bytes(s.keypad.begin(), s.keypad.end()));
    j["output_settings"] = Hex(s.wiegand_record);
    j["wiegand_status"] = s.wiegand_status;
    j["wiegand_active_mode"] = s.wiegand_active_mode;
    j["auto_read"] = s.AutoReadEnabled();
    j["resets"] = s.resets;
    j["key_register"] = Hex(s.key_register);
    json cards = json::array();
    for (const auto &e : s.field) {
        json c = e.card->ToJson();
        c["name"] = e.name;
        // Compares the card objects and not their UIDs, so a second card with an equal UID is not
        // marked.
        c["selected"] = e.card == s.selected;
        cards.push_back(c);
    }
    j["cards"] = cards;
    j["parts"] = PartsToJson(s.parts);
    // Counts the entries still kept, so it stops growing once log_limit is reached.
    j["requests_logged"] = s.log.size();
    return j;
}

}  // namespace qxsim
