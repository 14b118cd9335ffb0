// The one place that lists the card families: their command handlers and their card factories.
// Adding a family means adding one line to each list in registry.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../core/command_table.h"
#include "card.h"

namespace qxsim {

// Reader services plus the commands of every card family.
void RegisterAllCommands(CommandTable &t);

// Builds a card from its description ({"type": "mifare1k", "uid": "A1B2C3D4", ...}).
// Throws std::invalid_argument with a readable message for an unknown type or bad fields.
std::shared_ptr<Card> MakeCard(const nlohmann::json &cfg);

// Type names MakeCard understands.
std::vector<std::string> CardTypes();
// The same names joined with ", " (for help texts).
std::string CardTypeList();

}  // namespace qxsim
