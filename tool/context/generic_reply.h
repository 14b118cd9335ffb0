// The log line of a generic card command (a frame sent as it stands): "CMD Acknowledge : " and
// the answer's bytes, or the result's message behind "CMD Echo Error -". The Type B page and the
// connection bar's continuous read write it.
#pragma once

#include <cstdint>

namespace qxtool {

class Workbench;

void LogGenericReply(Workbench &bench, int code, const std::uint8_t *answer, int length);

}  // namespace qxtool
