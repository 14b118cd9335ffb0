// A link serves one or more readers on one channel (pseudo-terminal, UDP socket, USB pipes). Each
// link runs its own thread between Start() and Stop(); readers attached to the same link share it
// like readers on one bus, and each answers only its own address (or address 0).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../core/served_reader.h"
#include "faults.h"

namespace qxsim {

class Link {
public:
    explicit Link(std::string name);
    virtual ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    const std::string &Name() const { return name_; }
    // Attach before Start().
    void Attach(ServedReader &r) { readers_.push_back(&r); }
    const std::vector<ServedReader *> &Readers() const { return readers_; }
    FaultPlan &Faults() { return faults_; }

    // Start throws std::runtime_error when the channel cannot be set up.
    void Start();
    void Stop();
    bool Running() const { return thread_.joinable(); }
    virtual std::string Describe() const = 0;

    // Requests answered and replies sent so far.
    unsigned long Requests() const { return requests_; }

protected:
    virtual void Open() = 0;                           // set up the channel (before the thread starts)
    virtual void Serve() = 0;                          // the thread body; returns when Stopping()
    virtual void Close() = 0;                          // after the thread ended
    virtual void SendReport(const Bytes &report) = 0;  // called from any thread

    // Replies of the attached readers to one request frame; `accept` can veto a reader (serial
    // rate mismatch).
    std::vector<Bytes> Dispatch(const uint8_t *frame, size_t n,
                                const std::function<bool(ServedReader &)> &accept = nullptr);
    bool Stopping() const { return stopping_; }
    int WakeFd() const { return wake_[0]; }
    // Sleeps up to ms; false when the link is stopping.
    bool Pause(int ms);

private:
    std::string name_;
    std::vector<ServedReader *> readers_;
    std::vector<std::pair<ServedReader *, int>> sinks_;
    FaultPlan faults_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long> requests_{0};
    int wake_[2] = {-1, -1};
};

}  // namespace qxsim
