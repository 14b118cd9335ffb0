/*
 * Opens the trace file through a descriptor, because fopen takes no creation mode.
 */
#include "transport/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace qx::trace {

FILE *OpenTraceFile(const char *path) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return nullptr;
    FILE *file = ::fdopen(fd, "a");
    // On failure fd still belongs to this function.
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace qx::trace
