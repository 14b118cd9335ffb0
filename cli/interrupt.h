// Ctrl-C (SIGINT) and SIGTERM. The first sets gInterrupted, which the commands look at between two
// card operations, and stops a multi-part read running inside a CancellableRead before its next
// part. The second ends the program at once (the signal's default action).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qxctl {

// Installs the handler; once, before the command runs.
void CatchInterrupts();

// While it lives, an interrupt asks the calling thread's reader to stop its multi-part read
// (QX_CancelReader). That export takes locks, so it cannot run in the signal handler: a watcher
// thread calls it when it sees gInterrupted, within 10 ms of the signal.
class CancellableRead {
public:
    CancellableRead();
    ~CancellableRead();
    CancellableRead(const CancellableRead &) = delete;
    CancellableRead &operator=(const CancellableRead &) = delete;

private:
    void Watch(int32_t reader);

    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace qxctl
