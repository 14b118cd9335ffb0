// Windows has no mode bits: a new file takes the access rules of its folder (the user's own, for
// the usual places of a trace).
#include <cstdio>

#include "transport/trace_file.h"

namespace qx::trace {

FILE *OpenTraceFile(const char *path) {
    return std::fopen(path, "a");
}

}  // namespace qx::trace
