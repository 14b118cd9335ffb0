// Fault injection for robustness tests: what a link does to a reply before it leaves. Each link has
// a plan; a fault is queued for the next reply ("once") or applied to every reply ("always").
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../core/bytes.h"

namespace qxsim {

enum class FaultKind {
    NoReply,       // the reply is dropped
    Delay,         // the reply leaves after `arg` ms (default 600)
    BadBcc,        // BCC byte altered
    BadEtx,        // ETX byte altered
    WrongHeader,   // header byte of the previous sequence number (a stale reply); BCC kept consistent
    WrongAddress,  // another address byte; BCC kept consistent
    Truncate,      // only the first `arg` bytes (default half the reply)
    Garbage,       // `arg` noise bytes (default 3) in front of the reply
    Split,         // two pieces, the first of `arg` bytes (default 2): two datagrams on UDP
    OtherSource,   // UDP: the reply comes from another socket (another source port)
    Vanish,        // serial: half the reply, then the pseudo-terminal is closed (and recreated)
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int arg = -1;  // -1: the default of the kind
};

// "noreply", "delay[:MS]", "badbcc", "badetx", "header", "address", "truncate[:N]", "garbage[:N]",
// "split[:N]", "source", "vanish".
std::optional<Fault> ParseFault(const std::string &text);
std::string FaultName(const Fault &f);
const char *FaultHelp();

// What the link sends for one reply.
struct Transmission {
    std::vector<Bytes> parts;  // empty: nothing is sent
    int delay_ms = 0;          // before the first part
    bool other_source = false;
    bool vanish = false;  // after the parts, the link goes away
};

Transmission ApplyFault(const std::optional<Fault> &f, Bytes reply);

class FaultPlan {
public:
    void Once(Fault f);
    void Always(Fault f);
    void Clear();
    // The fault for the next reply, if any (queued ones first).
    std::optional<Fault> Next();
    std::string Describe() const;

private:
    mutable std::mutex mu_;
    std::deque<Fault> once_;
    std::optional<Fault> always_;
};

}  // namespace qxsim
