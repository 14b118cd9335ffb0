#include "support/pty_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace qxtest {

PtyReader::PtyReader(int port) : port_(port) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave_ = ::ptsname(master_);
    // Keep one slave descriptor open so that the master never sees a hang-up between opens.
    slaveKeep_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    ::tcgetattr(slaveKeep_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveKeep_, TCSANOW, &tio);
    ::setenv(("QXAPI_COM" + std::to_string(port_)).c_str(), slave_.c_str(), 1);
    script_ = [](const Request &r) { return Answer{ReplyTo(r, Bytes{0x00}), 0}; };
    thread_ = std::thread([this] { Loop(); });
}

PtyReader::~PtyReader() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::unsetenv(("QXAPI_COM" + std::to_string(port_)).c_str());
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    if (master_ >= 0)
        ::close(master_);
}

void PtyReader::SetScript(Script script) {
    std::lock_guard<std::mutex> g(mu_);
    script_ = std::move(script);
}

void PtyReader::ReplyWith(std::vector<Bytes> dataFields) {
    auto queue = std::make_shared<std::vector<Bytes>>(std::move(dataFields));
    auto next = std::make_shared<size_t>(0);
    SetScript([queue, next](const Request &r) {
        Bytes data = *next < queue->size() ? (*queue)[(*next)++] : Bytes{0x00};
        return Answer{ReplyTo(r, data), 0};
    });
}

void PtyReader::Send(const Bytes &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

std::vector<Request> PtyReader::Requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

size_t PtyReader::RequestCount() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_.size();
}

void PtyReader::ClearRequests() {
    std::lock_guard<std::mutex> g(mu_);
    requests_.clear();
    garbage_.clear();
}

bool PtyReader::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

Bytes PtyReader::Garbage() const {
    std::lock_guard<std::mutex> g(mu_);
    return garbage_;
}

void PtyReader::Loop() {
    Bytes pending;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        uint8_t buf[1024];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.insert(pending.end(), buf, buf + n);
        // Take every complete frame at the front; bytes before an STX are garbage.
        for (;;) {
            size_t start = 0;
            while (start < pending.size() && pending[start] != 0x02)
                ++start;
            if (start > 0) {
                std::lock_guard<std::mutex> g(mu_);
                garbage_.insert(garbage_.end(), pending.begin(), pending.begin() + static_cast<long>(start));
                pending.erase(pending.begin(), pending.begin() + static_cast<long>(start));
            }
            if (pending.size() < 5)
                break;
            const size_t total = (pending[4] == 0 ? 255 : pending[4] - 1u) + 8;
            if (pending.size() < total)
                break;
            Bytes frame(pending.begin(), pending.begin() + static_cast<long>(total));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(total));
            Request req;
            if (!ParseRequest(frame, req)) {
                std::lock_guard<std::mutex> g(mu_);
                garbage_.insert(garbage_.end(), frame.begin(), frame.end());
                continue;
            }
            Script script;
            {
                std::lock_guard<std::mutex> g(mu_);
                requests_.push_back(req);
                script = script_;
            }
            cv_.notify_all();
            Answer a = script(req);
            if (a.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            if (!a.bytes.empty())
                Send(a.bytes);
        }
    }
}

}  // namespace qxtest
