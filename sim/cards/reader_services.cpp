/*
 * Handles the commands that concern the reader itself and not a particular card protocol. Each
 * handler checks the payload length, then reads or changes the ReaderState in the context and
 * returns a status byte with any data; an empty optional means that no reply is sent. Small
 * factories build the handlers that just store or return a field, while the Do functions cover
 * commands with their own layout or side effects. RegisterReaderServices binds them all to their
 * codes. Field shutdown is shared by the reset, RF field and MF_RF commands, so that cards and
 * selection are cleared the same way.
 */
#include "reader_services.h"

#include <algorithm>

#include "../core/codes.h"
#include "card.h"
#include "type_a.h"

namespace qxsim {

unsigned BaudOfCode(uint8_t code) {
    static const unsigned kRates[] = {0, 9600, 19200, 38400, 57600, 115200};
    // The range check comes before the lookup, so a code above 5 never indexes past the table.
    return code <= 5 ? kRates[code] : 0;
}

namespace {

// A handler that stores a fixed-size payload somewhere in the state.
template <size_t N>
Handler Store(std::array<uint8_t, N> ReaderState::*field) {
    return [field](Context &c) -> std::optional<Bytes> {
        // N is deduced from the array field, so resizing a field in ReaderState also changes the
        // payload length its command accepts.
        if (c.p().size() != N)
            return Status(status::ParamRange);
        std::copy(c.p().begin(), c.p().end(), (c.st.*field).begin());
        return Status(status::Ok);
    };
}

Handler StoreByte(uint8_t ReaderState::*field) {
    return [field](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 1)
            return Status(status::ParamRange);
        c.st.*field = c.p()[0];
        return Status(status::Ok);
    };
}

// Counterpart of Store: returns the whole array after the status byte, so a field written by Store
// reads back unchanged.
template <size_t N>
Handler Give(std::array<uint8_t, N> ReaderState::*field) {
    return [field](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        Bytes r{status::Ok};
        r.insert(r.end(), (c.st.*field).begin(), (c.st.*field).end());
        return r;
    };
}

std::optional<Bytes> DoSetAddress(Context &c) {
    const Bytes &p = c.p();
    // Two layouts pass: 0 and the new address, or a nonzero flag, the address and eight serial
    // bytes from offset 2. The payload 00 05 thus sets address 5 without comparing serial numbers.
    if (!(p.size() == 2 && p[0] == 0) && !(p.size() == 10 && p[0] != 0))
        return Status(status::ParamRange);
    // With a serial number only the reader that carries it takes the address; the others keep silent
    // so that readers sharing a line do not answer over each other.
    if (p[0] != 0 && !std::equal(c.st.serial.begin(), c.st.serial.end(), p.begin() + 2))
        return std::nullopt;
    c.st.address = p[1];  // the reply then comes from the new address
    return Bytes{status::Ok, p[1]};
}

std::optional<Bytes> DoSetBaud(Context &c) {
    // The limit of 5 matches the last index of the table in BaudOfCode; a new rate has to be added
    // in both places.
    if (c.p().size() != 1 || c.p()[0] > 5)
        return Status(status::ParamRange);
    c.st.baud_code = c.p()[0];  // the serial link applies it once this reply has left
    return Bytes{status::Ok, c.p()[0]};
}

std::optional<Bytes> DoGetSerial(Context &c) {
    if (!c.p().empty())
        return Status(status::ParamRange);
    Bytes r{status::Ok};
    r.insert(r.end(), c.st.serial.begin(), c.st.serial.end());
    // Address as two bytes the host combines as high * 16 + low.
    r.push_back(uint8_t(c.st.address >> 4));
    // Address 0x25 goes out as 2 and 5, which the host turns back into 2 * 16 + 5 = 37.
    r.push_back(uint8_t(c.st.address & 0x0F));
    return r;
}

std::optional<Bytes> DoGetVersion(Context &c) {
    if (!c.p().empty())
        return Status(status::ParamRange);
    Bytes r{status::Ok};
    // Cut to 254 bytes, so that the reply with its status byte stays within 255, the same limit
    // DoGetKey keeps.
    r.insert(r.end(), c.st.version.begin(), c.st.version.begin() + long(std::min<size_t>(c.st.version.size(), 254)));
    return r;
}

std::optional<Bytes> DoLcd(Context &c) {
    const Bytes &p = c.p();
    // Byte 0 is the character count, byte 1 the start position. For 3, 10 and three characters the
    // size must be 5 and the display must hold at least 13. The size test comes first because both
    // bytes are read after it.
    if (p.size() < 2 || p.size() != size_t(p[0]) + 2 || size_t(p[1]) + p[0] > c.st.lcd.size())
        return Status(status::ParamRange);
    std::copy(p.begin() + 2, p.end(), c.st.lcd.begin() + p[1]);
    return Status(status::Ok);
}

std::optional<Bytes> DoGetKey(Context &c) {
    if (!c.p().empty())
        return Status(status::ParamRange);
    Bytes r{status::Ok};
    // Takes keys from the front and removes them, so each is reported once. At most 254 fit in a
    // reply; the rest wait for the next call, and an empty queue gives the status alone.
    while (!c.st.keypad.empty() && r.size() < 255) {
        r.push_back(c.st.keypad.front());
        c.st.keypad.pop_front();
    }
    return r;
}

std::optional<Bytes> DoWiegandMode(Context &c) {
    const Bytes &p = c.p();
    // Settings bytes 0-3, the guard bytes 55 AA, settings bytes 4-10.
    if (p.size() != 13 || p[4] != 0x55 || p[5] != 0xAA)
        return Status(status::ParamRange);
    // The guard bytes are stored too, so GetWiegandMode returns the record in the layout the host
    // sent.
    std::copy(p.begin(), p.end(), c.st.wiegand_record.begin());
    return Status(status::Ok);
}

// Cards stay in the field list and only lose their activation state. rf_field is left alone:
// DoRfField sets it itself, while MF_RF and the reset keep its value.
void FieldOff(ReaderState &st) {
    for (auto &e : st.field)
        e.card->ToIdle();
    st.selected.reset();
}

std::optional<Bytes> DoReset(Context &c) {
    if (!c.p().empty())
        return Status(status::ParamRange);
    // Volatile state goes; address, settings and key EEPROM stay.
    FieldOff(c.st);
    // Wipes the working key register to all FF, so keys have to be loaded into it again after a
    // reset.
    c.st.key_register.fill(0xFF);
    c.st.led_state = 0;
    c.st.keypad.clear();
    ++c.st.resets;
    return Status(status::Ok);
}

std::optional<Bytes> DoRfField(Context &c) {
    if (c.p().size() != 1)
        return Status(status::ParamRange);
    c.st.rf_field = c.p()[0];
    // Only a zero value touches the cards; switching the field on leaves them and the selection as
    // they are.
    if (!c.st.rf_field)
        FieldOff(c.st);
    return Status(status::Ok);
}

std::optional<Bytes> DoAntenna(Context &c) {
    if (c.p().size() != 1)
        return Status(status::ParamRange);
    c.st.antenna = c.p()[0];
    return Bytes{status::Ok, c.st.antenna};
}

std::optional<Bytes> DoFormatData(Context &c) {
    // Only the number of parameter bytes is checked; their values do not affect the reply.
    if (c.p().size() != 5)
        return Status(status::ParamRange);
    // Formatted output is modelled as the UID of the first card in the field.
    if (!c.st.rf_field || c.st.field.empty())
        return Status(status::NoCard);
    const Bytes &uid = c.st.field.front().card->Uid();
    Bytes r{status::Ok};
    r.insert(r.end(), uid.begin(), uid.end());
    return r;
}

// Wraps an action on the state as a command without parameters. The action cannot report an error:
// once the payload is found empty, the reply is Ok.
Handler NoPayload(std::function<void(ReaderState &)> f) {
    return [f = std::move(f)](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        f(c.st);
        return Status(status::Ok);
    };
}

}  // namespace

void RegisterReaderServices(CommandTable &t) {
    const std::string f = "reader";
    t.Add(cmd::SetDeviceAddress, "SetDeviceAddress", f, DoSetAddress);
    t.Add(cmd::SetFirmwareBaudrate, "SetFirmwareBaudrate", f, DoSetBaud);
    t.Add(cmd::SetSerialNum, "SetSerialNum", f, Store(&ReaderState::serial));
    t.Add(cmd::GetSerialNum, "GetSerialNum", f, DoGetSerial);
    t.Add(cmd::GetVersionNum, "GetVersionNum", f, DoGetVersion);
    t.Add(cmd::SetUserInfo, "SetUserInfo", f, Store(&ReaderState::user_info));
    t.Add(cmd::GetUserInfo, "GetUserInfo", f, Give(&ReaderState::user_info));
    t.Add(cmd::LoadProgram, "LoadProgram", f, NoPayload([](ReaderState &s) { ++s.program_loads; }));
    t.Add(cmd::SetWiegandStatus, "SetWiegandStatus", f, StoreByte(&ReaderState::wiegand_status));
    t.Add(cmd::ActiveWiegandMode, "ActiveWiegandMode", f, StoreByte(&ReaderState::wiegand_active_mode));
    t.Add(cmd::LcdDisplay, "LcdDisplay", f, DoLcd);
    t.Add(cmd::LcdDisplayLogo, "LcdDisplayLogo", f, Store(&ReaderState::logo));
    t.Add(cmd::GetKey, "GetKey", f, DoGetKey);
    t.Add(cmd::WiegandMode, "WiegandMode", f, DoWiegandMode);
    t.Add(cmd::ReaderReset, "ReaderReset", f, DoReset);
    t.Add(cmd::ReadFormatData, "Read_FormatData", f, DoFormatData);
    t.Add(cmd::GetWiegandMode, "GetWiegandMode", f, Give(&ReaderState::wiegand_record));
    t.Add(cmd::SetExtPort, "SetExtPort", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 1)
            return Status(status::ParamRange);
        // ext_port keeps the whole byte, but only its low three bits reach port_inputs. With
        // port_inputs at 0xF0, a payload of 0x0D gives 0xF5.
        c.st.ext_port = c.p()[0];
        // The host drives the port lines in bits 0-2; GetPort reads them back with the reader's own.
        c.st.port_inputs = uint8_t((c.st.port_inputs & ~0x07) | (c.p()[0] & 0x07));
        return Status(status::Ok);
    });
    t.Add(cmd::GetPort, "GetPort", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        return Bytes{status::Ok, c.st.port_inputs};
    });
    t.Add(cmd::SetLed, "SetLED", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 1 || c.p()[0] > 4)
            return Status(status::ParamRange);
        c.st.led_state = c.p()[0];
        return Status(status::Ok);
    });
    t.Add(cmd::ActiveLed, "ActiveLED", f, Store(&ReaderState::led_active));
    t.Add(cmd::ActiveBuzzer, "ActiveBuzzer", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 6)
            return Status(status::ParamRange);
        // Byte 0 is the mode; the other five bytes form the pattern.
        c.st.buzzer_mode = c.p()[0];
        std::copy(c.p().begin() + 1, c.p().end(), c.st.buzzer_pattern.begin());
        return Status(status::Ok);
    });
    t.Add(cmd::RfField, "RF_Field", f, DoRfField);
    t.Add(cmd::AntennaSelect, "AntennaSelect", f, DoAntenna);
    t.Add(cmd::ReaderCExt, "ReaderC_EXT", f, StoreByte(&ReaderState::c_ext));
    // RegisterSharedCodes later wraps this handler and the MF_Antenna one, and passes them the
    // payloads that are not meant for DESFire.
    t.Add(cmd::MfRf, "MF_RF", f, NoPayload(FieldOff));
    t.Add(cmd::MfAntenna, "MF_Antenna", f, StoreByte(&ReaderState::mf_antenna));
}

}  // namespace qxsim
