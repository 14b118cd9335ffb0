/*
 * Runs a link's thread and connects the attached readers to it, leaving the channel itself to the
 * derived class. A pipe wakes the thread for stopping. Derived destructors must call Stop, since
 * the base destructor only closes the pipe.
 */
#include "link.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qxsim {

Link::Link(std::string name) : name_(std::move(name)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
}

Link::~Link() {
    close(wake_[0]);
    close(wake_[1]);
}

void Link::Start() {
    if (thread_.joinable())
        return;
    // Removes the byte the last Stop left behind, which would otherwise end every wait at once.
    char drain[16];
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    stopping_ = false;
    // If this throws, no sink is registered and no thread runs.
    Open();
    for (ServedReader *r : readers_)
        sinks_.emplace_back(r, r->AddReportSink([this](const Bytes &b) { SendReport(b); }));
    thread_ = std::thread([this] { Serve(); });
}

void Link::Stop() {
    if (!thread_.joinable())
        return;
    for (auto &[r, id] : sinks_)
        r->RemoveReportSink(id);
    sinks_.clear();
    // Set before the byte is written, so the woken thread sees it.
    stopping_ = true;
    char c = 1;
    (void)!write(wake_[1], &c, 1);
    thread_.join();
    Close();
}

std::vector<Bytes> Link::Dispatch(const uint8_t *frame, size_t n, const std::function<bool(ServedReader &)> &accept) {
    std::vector<Bytes> out;
    for (ServedReader *r : readers_) {
        if (accept && !accept(*r))
            continue;
        if (auto reply = r->Receive(frame, n, name_))
            out.push_back(std::move(*reply));
    }
    ++requests_;
    return out;
}

bool Link::Pause(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (stopping_)
            return false;
        // Rounds down, so under 1 ms left counts as done; an early wake-up just loops.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        pollfd p{wake_[0], POLLIN, 0};
        poll(&p, 1, int(left.count()));
    }
}

}  // namespace qxsim
