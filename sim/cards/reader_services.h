// Reader-management commands: identity, address, baud rate, user information, LEDs, buzzer, ports,
// RF field, antenna, LCD, key pad, output settings, Wiegand status, reset.
#pragma once

#include "../core/command_table.h"

namespace qxsim {

void RegisterReaderServices(CommandTable &t);

// Line rate of a firmware baud-rate code 1-5, 0 for any other code.
unsigned BaudOfCode(uint8_t code);

}  // namespace qxsim
