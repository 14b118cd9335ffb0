// NDEF records as qxctl shows them: one line of text each, or a JSON object.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "ndef/message.h"

namespace qxctl {

std::string RecordLine(const ndef::Record &record);
nlohmann::json RecordJson(const ndef::Record &record);

}  // namespace qxctl
