// The few POSIX names qxctl uses that Windows (MinGW-w64) lacks, and O_BINARY, which only Windows
// has: without it Windows reads and writes files in text mode. Everything here is a no-op on the
// system that lacks the name.
#pragma once

#include <fcntl.h>

#ifndef O_BINARY
#define O_BINARY 0
#endif

#if defined(_WIN32)
#include <csignal>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // descriptors are not inherited by the programs Windows starts
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0  // no controlling terminals
#endif

// Files have no mode bits for others to lose; no user is root.
inline int fchmod(int, int) {
    return 0;
}
inline unsigned geteuid() {
    return 1;
}

// SIGINT and SIGTERM through the C library's signal(). (POSIX names the record and the call alike.)
struct sigaction {
    void (*sa_handler)(int);
    int sa_flags;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
inline int sigaction(int signal, const struct sigaction *action, struct sigaction *) {
    return std::signal(signal, action->sa_handler) == SIG_ERR ? -1 : 0;
}
#pragma GCC diagnostic pop
#endif
