// Everything a virtual reader holds: its properties, the cards in its field, the MIFARE key store
// and the log of request frames. Handlers change it under the reader's lock (see reader.h).
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "part_state.h"

namespace qxsim {

class Card;  // a card family's model (sim/cards/card.h)

struct FieldEntry {
    std::string name;  // handle for control lines and tests ("card1", ...)
    std::shared_ptr<Card> card;
};

struct LogEntry {
    std::chrono::steady_clock::time_point when;
    std::string link;    // name of the link it arrived on
    Bytes frame;         // the bytes as received
    bool valid = false;  // passed the frame check
    bool answered = false;
};

inline constexpr size_t kMifareKeySlots = 40;
inline constexpr long long kMaxLogLimit =
    1000000;  // most request frames a log may keep  // sectors of a 4K card; a 1K card uses 0-15

struct ReaderState {
    // Identity.
    uint16_t address = 0;  // 12 bits; replies carry bits 0-7
    std::string version = "QXSIM-1.0 virtual reader";
    std::array<uint8_t, 8> serial{'Q', 'X', 'S', 'I', 'M', '0', '0', '1'};
    std::array<uint8_t, 32> user_info{};
    // Firmware baud-rate code 1-5 (9600 ... 115200); 0 = the reader follows whatever rate the line has.
    uint8_t baud_code = 0;

    // Outputs and inputs.
    uint8_t led_state = 0;
    std::array<uint8_t, 3> led_active{};  // LEDs, on time (100 ms), cycles
    uint8_t buzzer_mode = 0;
    std::array<uint8_t, 5> buzzer_pattern{};
    uint8_t ext_port = 0;     // last SetExtPort value
    uint8_t port_inputs = 0;  // what GetPort reports
    uint8_t rf_field = 1;     // 0 = field off: no card answers
    uint8_t antenna = 0;
    uint8_t c_ext = 0;
    uint8_t mf_antenna = 0;
    std::string lcd = std::string(128, ' ');  // display memory: line 1 at 0, line 2 at 64
    std::array<uint8_t, 16> logo{};
    std::deque<uint8_t> keypad;  // keys pressed and not yet fetched

    // Output settings record as the reader holds it (settings bytes 0-3, 55, AA, bytes 4-10).
    std::array<uint8_t, 13> wiegand_record{0, 0, 0x26, 0, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0};
    uint8_t wiegand_status = 0;
    uint8_t wiegand_active_mode = 0;
    unsigned resets = 0;
    unsigned program_loads = 0;

    // The field.
    std::vector<FieldEntry> field;
    std::shared_ptr<Card> selected;  // the card the reader last selected

    // MIFARE Classic key register and key EEPROM (key A = 0, key B = 1).
    std::array<uint8_t, 6> key_register{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::array<std::array<uint8_t, 6>, 2>, kMifareKeySlots> key_eeprom;

    // The other card families and reader parts (sim/cards/part_state.h).
    PartState parts;

    // Request log (most recent last; the oldest entries go beyond `log_limit`).
    std::deque<LogEntry> log;
    size_t log_limit = 10000;

    ReaderState() {
        for (auto &slot : key_eeprom)
            for (auto &k : slot)
                k.fill(0xFF);
    }

    // Settings byte n (0-10) of the output settings record.
    uint8_t Setting(int n) const { return wiegand_record[size_t(n < 4 ? n : n + 2)]; }
    bool AutoReadEnabled() const { return (Setting(3) & 0x10) && (wiegand_status & 0x10); }
};

}  // namespace qxsim
