/*
 * Plays a reader on a UDP socket. A background thread records every datagram, and for those that
 * parse as a request it runs the current script and sends the resulting datagrams back to the
 * sender. The mutex guards the script and the records, which tests read as copies or wait for;
 * SendTo sends unasked from the same socket.
 */
#include "support/udp_reader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace qxtest {

namespace {

sockaddr_in Loopback(const char *address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1)
        throw std::invalid_argument(std::string("bad address ") + address);
    return a;
}

}  // namespace

UdpReader::UdpReader(const char *address) : address_(address) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket");
    // Port 0 lets the system choose a free port, which getsockname then reports for port_.
    sockaddr_in a = Loopback(address, 0);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error(std::string("bind ") + address);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    script_ = [](const Request &r) { return std::vector<Datagram>{{ReplyTo(r, {0x00}), 0}}; };
    thread_ = std::thread([this] { Loop(); });
}

UdpReader::~UdpReader() {
    stop_ = true;
    // The socket is closed only after the thread has ended, because Loop polls it until then.
    thread_.join();
    ::close(fd_);
}

void UdpReader::SetScript(Script script) {
    std::lock_guard<std::mutex> g(mu_);
    script_ = std::move(script);
}

void UdpReader::SendTo(uint16_t port, const Bytes &bytes) const {
    const sockaddr_in to = Loopback("127.0.0.1", port);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

std::vector<Bytes> UdpReader::Received() const {
    std::lock_guard<std::mutex> g(mu_);
    return received_;
}

size_t UdpReader::RequestCount() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

bool UdpReader::WaitForDatagrams(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

void UdpReader::Loop() {
    uint8_t buf[2048];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        // An empty datagram is not an error: it is recorded as received, but fails to parse and
        // gets no answer.
        if (n < 0)
            continue;
        const Bytes datagram(buf, buf + n);
        Request request;
        // Each datagram must be one whole frame; nothing is joined across datagrams.
        const bool isRequest = ParseRequest(datagram, request);
        Script script;
        {
            std::lock_guard<std::mutex> g(mu_);
            received_.push_back(datagram);
            if (isRequest)
                ++requests_;
            // Copied so that the script runs without the lock and may call the locking methods
            // itself.
            script = script_;
        }
        cv_.notify_all();
        if (!isRequest)
            continue;
        // Delays add up, as each is waited out before its datagram: 10 and 20 ms send the second
        // one about 30 ms after the request.
        for (const Datagram &d : script(request)) {
            if (d.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
            ::sendto(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&from), fromLen);
        }
    }
}

// Binds to port 0 to learn a free port and closes the socket again, so the port is not reserved
// for the caller.
uint16_t FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace qxtest
