// Serial link on a pseudo-terminal. The host opens the slave side (directly or through the
// symlink); the reader keeps a slave descriptor of its own open, so a host closing and reopening
// the port never hangs the line up. With pacing, bytes move at the rate the host set on the line
// (10 bits per byte), in both directions: each exchange is timed by absolute deadlines from the
// request's first byte.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "../core/frame.h"
#include "link.h"

namespace qxsim {

class PtyLink : public Link {
public:
    // link_path: symlink to the slave, "" for none.
    explicit PtyLink(std::string link_path = {}, bool pace = false, std::string name = "serial");
    ~PtyLink() override;

    std::string SlavePath() const;
    const std::string &LinkPath() const { return link_path_; }
    // Line rate the host has set (termios output speed), 0 when unknown.
    unsigned LineBaud() const;
    std::string Describe() const override;
    // How many times the pseudo-terminal was closed and made anew (vanish fault).
    unsigned Renewals() const { return renewals_; }
    // Paced: how late the last byte of each message left after its deadline (the first 100000).
    std::vector<std::chrono::nanoseconds> PacedLateness();

protected:
    void Open() override;
    void Serve() override;
    void Close() override;
    void SendReport(const Bytes &report) override;

private:
    using Clock = std::chrono::steady_clock;
    void OpenPty();
    void ClosePty();
    // Writes at the line rate when pacing, the first byte crossing the line from `start` on; false
    // when stopping or the line is gone.
    bool Send(const Bytes &b, Clock::time_point start);
    // Dispatches one request and sends the replies, timed from the request's end on the wire.
    // false when the link must stop.
    bool Answer(const Bytes &request, Clock::time_point request_end);
    // The vanish fault: the pseudo-terminal closed and made anew.
    bool Renew();
    // Ten bits at the line rate when pacing, else 0.
    std::chrono::nanoseconds PacedByteTime() const;

    std::string link_path_;
    std::string linked_to_;  // the slave path that link_path_ was made to name ("" before)
    bool pace_;
    mutable std::mutex mu_;  // master/slave descriptors and the slave path
    std::mutex write_mu_;    // one writer at a time (replies, reports)
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
    RequestFramer framer_;
    unsigned renewals_ = 0;
    std::vector<std::chrono::nanoseconds> lateness_;  // under write_mu_
};

}  // namespace qxsim
