// UDP link: one request frame per datagram; the reply goes to the sender of the request. Auto-read
// reports go to the sender of the most recent request (or the peer set with ReportTo).
#pragma once

#include <netinet/in.h>

#include <mutex>
#include <optional>

#include "link.h"

namespace qxsim {

class UdpLink : public Link {
public:
    // port 0 picks a free port; Port() tells which after Start().
    UdpLink(std::string bind_address, uint16_t port, std::string name = "udp");
    ~UdpLink() override;

    uint16_t Port() const { return port_; }
    // Port the "source" fault answers from.
    uint16_t OtherPort() const { return other_port_; }
    void ReportTo(const std::string &address, uint16_t port);
    std::string Describe() const override;

protected:
    void Open() override;
    void Serve() override;
    void Close() override;
    void SendReport(const Bytes &report) override;

private:
    std::string bind_;
    uint16_t port_;
    uint16_t other_port_ = 0;
    int sock_ = -1;
    int other_ = -1;
    std::mutex peer_mu_;
    std::optional<sockaddr_in> peer_;
};

}  // namespace qxsim
