// A scripted reader on a loopback UDP socket: it answers each request datagram from the library with
// the datagrams its script returns, sent to the address the request came from.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/frames.h"

namespace qxtest {

class UdpReader {
public:
    struct Datagram {
        Bytes bytes;
        int delayMs = 0;  // pause before this datagram is sent
    };
    using Script = std::function<std::vector<Datagram>(const Request &)>;

    // Binds a socket to address (a loopback address such as 127.0.0.1 or 127.0.0.2) on a free port.
    explicit UdpReader(const char *address = "127.0.0.1");
    ~UdpReader();
    UdpReader(const UdpReader &) = delete;
    UdpReader &operator=(const UdpReader &) = delete;

    uint16_t Port() const { return port_; }
    const std::string &Address() const { return address_; }

    // The default script answers every request with status 00 and no result.
    void SetScript(Script script);
    // Sends one datagram from this reader's socket to 127.0.0.1:port at once.
    void SendTo(uint16_t port, const Bytes &bytes) const;

    // Every datagram received, request or not.
    std::vector<Bytes> Received() const;
    size_t RequestCount() const;
    bool WaitForDatagrams(size_t n, int timeoutMs = 2000) const;

private:
    void Loop();

    std::string address_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    Script script_;
    std::vector<Bytes> received_;
    size_t requests_ = 0;
};

// A UDP port on which nothing is bound at the moment of the call.
uint16_t FreeUdpPort();

}  // namespace qxtest
