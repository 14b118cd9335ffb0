// USB link through the library's simulated USB provider: the reader appears as a device entry
//   <dir>/<class GUID>/<device path>/<pipe>
// where every pipe is a SOCK_SEQPACKET Unix socket. A host connection says 'W' (it writes
// requests) or 'R' (it reads replies) in a 1-byte first packet. A request is one packet. A reply
// leaves as reports of up to 64 bytes (see UsbReports).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "link.h"

namespace qxsim {

struct UsbDevice {
    std::string dir;                     // the provider directory ($QXAPI_USB_DIR)
    int usb_class = 2;                   // 0, 1 or 2
    std::string identity = "04d8:000c";  // "04d8:000c" or "0471:0666"
    std::string instance = "sim0";       // instance part of the device path (entries sort by it)
};

class UsbLink : public Link {
public:
    static constexpr size_t kReport = 64;

    // Throws std::invalid_argument for an unknown class or identity, or a pair the class does not
    // publish (class 0 only 0471:0666, class 1 only 04d8:000c).
    explicit UsbLink(UsbDevice dev, std::string name = "usb");
    ~UsbLink() override;

    static const char *ClassGuid(int usb_class);
    std::string DevicePath() const;                               // e.g. \\?\usb#vid_04d8&pid_000c#sim0#{CD37...}
    std::string DeviceDir() const;                                // the directory that holds the pipes
    const std::string &WritePipe() const { return write_pipe_; }  // the host writes requests here
    const std::string &ReadPipe() const { return read_pipe_; }    // and reads replies here
    std::string Describe() const override;

    // A socket address for a path that may be longer than sun_path allows (used by tests too):
    // the directory is reached through /proc/self/fd/<dirfd>.
    static std::string SocketPath(int dirfd, const std::string &dir, const std::string &name);

protected:
    void Open() override;
    void Serve() override;
    void Close() override;
    void SendReport(const Bytes &report) override;

private:
    struct Conn {
        int fd;
        char role;  // 0 until the hello arrived, then 'W' or 'R'
    };
    void SendToReaders(const Bytes &b);
    void Settle();

    UsbDevice dev_;
    std::string write_pipe_, read_pipe_;
    int dirfd_ = -1;
    std::vector<std::pair<std::string, int>> listeners_;
    std::mutex conns_mu_;
    std::vector<Conn> conns_;
};

// The reports of one reply as the reader family sends them: the frame in pieces of 64 bytes (the
// last one shorter), followed by empty reports up to the count a host reads for the frame's length
// byte L: one report up to L = 58, else L / 58 + 1 (the rule counts 58 data bytes per report). A
// host that reads that many reports and places each one at the next multiple of 64 has the whole
// frame and never waits for a report that does not come. Bytes that are no frame start (a fault's
// later piece) go in pieces of 64 bytes alone.
std::vector<Bytes> UsbReports(const Bytes &bytes);

}  // namespace qxsim
