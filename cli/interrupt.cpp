#include "interrupt.h"

#include <qxapi.h>

#include <chrono>
#include <csignal>

#include "posix_names.h"
#include "session.h"

namespace qxctl {

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(10);

// Async-signal-safe: an atomic store, and for the second signal signal() and raise(), which deliver
// it again under the default action once the handler returns.
void OnInterrupt(int signalNumber) {
    if (gInterrupted.exchange(true)) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

}  // namespace

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

CancellableRead::CancellableRead() : watcher_([this, reader = QX_CurrentReader()] { Watch(reader); }) {}

CancellableRead::~CancellableRead() {
    {
        std::lock_guard<std::mutex> g(lock_);
        done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
}

void CancellableRead::Watch(int32_t reader) {
    std::unique_lock<std::mutex> g(lock_);
    // Asked again each period: a request made just before the read started is forgotten when it
    // starts, and one left after it ended is forgotten when the next read starts.
    while (!ended_.wait_for(g, kWatchPeriod, [this] { return done_; })) {
        if (gInterrupted)
            QX_CancelReader(reader);
    }
}

}  // namespace qxctl
