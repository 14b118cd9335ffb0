/*
 * Turns fault texts such as "delay:200" into Fault values and back, and applies a fault to a
 * finished reply before it is sent. FaultPlan keeps the queued and standing faults under a mutex,
 * so one thread can change the plan while a link's thread draws from it. The link takes one fault
 * per reply with Next and hands it to ApplyFault, whose Transmission says which pieces to send,
 * after what delay and what happens afterwards.
 */
#include "faults.h"

#include <cstdlib>

#include "../core/frame.h"

namespace qxsim {

namespace {

struct Kind {
    const char *name;
    FaultKind kind;
    bool takes_arg;
};

const Kind kKinds[] = {
    {"noreply", FaultKind::NoReply, false},    {"delay", FaultKind::Delay, true},
    {"badbcc", FaultKind::BadBcc, false},      {"badetx", FaultKind::BadEtx, false},
    {"header", FaultKind::WrongHeader, false}, {"address", FaultKind::WrongAddress, false},
    {"truncate", FaultKind::Truncate, true},   {"garbage", FaultKind::Garbage, true},
    {"split", FaultKind::Split, true},         {"source", FaultKind::OtherSource, false},
    {"vanish", FaultKind::Vanish, false},
};

// Recomputes the check byte, second to last, over all bytes between the first one and itself: in
// an 8-byte reply, bytes 1 to 5 go into byte 6. Replies under 6 bytes stay as they are.
void FixBcc(Bytes &r) {
    if (r.size() >= 6)
        r[r.size() - 2] = Xor(r.data() + 1, r.size() - 3);
}

}  // namespace

std::optional<Fault> ParseFault(const std::string &text) {
    std::string name = text, arg;
    if (auto colon = text.find(':'); colon != std::string::npos) {
        name = text.substr(0, colon);
        arg = text.substr(colon + 1);
    }
    for (const auto &k : kKinds) {
        if (name != k.name)
            continue;
        Fault f{k.kind, -1};
        // "noreply:5" is refused, while "delay:" counts as having no argument and keeps -1, the
        // default.
        if (!arg.empty()) {
            if (!k.takes_arg)
                return std::nullopt;
            char *end = nullptr;
            long v = std::strtol(arg.c_str(), &end, 10);
            // "12x" stops at the x and is refused. strtol clamps huge numbers, so they fail the
            // upper bound too, and what passes fits an int.
            if (*end || v < 0 || v > 600000)
                return std::nullopt;
            f.arg = int(v);
        }
        return f;
    }
    return std::nullopt;
}

std::string FaultName(const Fault &f) {
    for (const auto &k : kKinds)
        if (k.kind == f.kind)
            return f.arg >= 0 ? std::string(k.name) + ":" + std::to_string(f.arg) : k.name;
    return "?";
}

const char *FaultHelp() {
    return "noreply, delay[:MS] (600), badbcc, badetx, header, address, truncate[:N] (half), "
           "garbage[:N] (3), split[:N] (2), source, vanish";
}

Transmission ApplyFault(const std::optional<Fault> &f, Bytes r) {
    Transmission t;
    if (!f) {
        t.parts.push_back(std::move(r));
        return t;
    }
    auto arg = [&](int def) { return f->arg >= 0 ? f->arg : def; };
    switch (f->kind) {
        case FaultKind::NoReply:
            return t;
        case FaultKind::Delay:
            t.delay_ms = arg(600);
            break;
        case FaultKind::BadBcc:
            if (r.size() >= 2)
                r[r.size() - 2] ^= 0x5A;
            break;
        case FaultKind::BadEtx:
            if (!r.empty())
                r.back() = 0xFF;
            break;
        case FaultKind::WrongHeader:
            // Bits 4-6 count down modulo 8 and the other bits stay: 0x90 becomes 0x80, and 0x80
            // wraps to 0xF0.
            if (r.size() >= 2)
                r[1] = uint8_t((r[1] & 0x8F) | (((r[1] >> 4) - 1) & 7) << 4);
            FixBcc(r);
            break;
        case FaultKind::WrongAddress:
            if (r.size() >= 3)
                r[2] = uint8_t(r[2] + 1);
            FixBcc(r);
            break;
        case FaultKind::Truncate:
            // The minimum keeps a large argument from lengthening the reply with zero bytes.
            r.resize(std::min(r.size(), size_t(arg(int(r.size() / 2)))));
            break;
        case FaultKind::Garbage: {
            Bytes noise;
            static const uint8_t kNoise[] = {0xFF, 0x55, 0x00, 0xA5, 0x7E};
            for (int i = 0; i < arg(3); ++i)
                noise.push_back(kNoise[i % 5]);
            r.insert(r.begin(), noise.begin(), noise.end());
            break;
        }
        case FaultKind::Split: {
            // An argument at or beyond the reply's length leaves a single part. This case returns
            // early because it has already filled the parts.
            size_t first = std::min(r.size(), size_t(arg(2)));
            t.parts.emplace_back(r.begin(), r.begin() + long(first));
            if (first < r.size())
                t.parts.emplace_back(r.begin() + long(first), r.end());
            return t;
        }
        case FaultKind::OtherSource:
            t.other_source = true;
            break;
        case FaultKind::Vanish:
            r.resize(r.size() / 2);
            t.vanish = true;
            break;
    }
    // A reply cut to nothing, as by "truncate:0", adds no part, so nothing is sent.
    if (!r.empty())
        t.parts.push_back(std::move(r));
    return t;
}

void FaultPlan::Once(Fault f) {
    std::lock_guard<std::mutex> l(mu_);
    once_.push_back(f);
}

void FaultPlan::Always(Fault f) {
    std::lock_guard<std::mutex> l(mu_);
    always_ = f;
}

void FaultPlan::Clear() {
    std::lock_guard<std::mutex> l(mu_);
    once_.clear();
    always_.reset();
}

// Queued faults are used up in the order they were added; the standing one is returned again and
// again until Clear or another Always.
std::optional<Fault> FaultPlan::Next() {
    std::lock_guard<std::mutex> l(mu_);
    if (!once_.empty()) {
        Fault f = once_.front();
        once_.pop_front();
        return f;
    }
    return always_;
}

std::string FaultPlan::Describe() const {
    std::lock_guard<std::mutex> l(mu_);
    std::string s;
    auto add = [&s](const Fault &f, const char *when) {
        if (!s.empty())
            s += ' ';
        s += FaultName(f);
        s += when;
    };
    for (const auto &f : once_)
        add(f, "(once)");
    if (always_)
        add(*always_, "(always)");
    return s.empty() ? "none" : s;
}

}  // namespace qxsim
