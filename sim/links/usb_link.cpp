#include "usb_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "../core/codes.h"

namespace qxsim {

const char *UsbLink::ClassGuid(int usb_class) {
    switch (usb_class) {
        case 0:
            return "{77F49320-16EF-11D2-AD51-006097B514DD}";
        case 1:
            return "{5354FA28-6D14-4E35-A1F5-75BB54E6030F}";
        case 2:
            return "{CD376C5B-1576-408E-A592-03F7B8552681}";
    }
    return nullptr;
}

UsbLink::UsbLink(UsbDevice dev, std::string name) : Link(std::move(name)), dev_(std::move(dev)) {
    bool microchip = dev_.identity == "04d8:000c";
    if (!microchip && dev_.identity != "0471:0666")
        throw std::invalid_argument("usb identity 04d8:000c or 0471:0666 expected");
    if (!ClassGuid(dev_.usb_class))
        throw std::invalid_argument("usb class 0, 1 or 2 expected");
    if ((dev_.usb_class == 0 && microchip) || (dev_.usb_class == 1 && !microchip))
        throw std::invalid_argument("usb class " + std::to_string(dev_.usb_class) + " does not publish identity " +
                                    dev_.identity);
    if (dev_.instance.empty() || dev_.instance.find('/') != std::string::npos)
        throw std::invalid_argument("usb instance must be a non-empty name without '/'");
    if (dev_.usb_class == 1) {
        write_pipe_ = read_pipe_ = "MCHP_EP1";
    } else if (microchip) {
        write_pipe_ = "PIPE00";
        read_pipe_ = "PIPE01";
    } else {
        write_pipe_ = "PIPE03";
        read_pipe_ = "PIPE02";
    }
}

UsbLink::~UsbLink() {
    Stop();
    Close();
}

std::string UsbLink::DevicePath() const {
    std::string vid = dev_.identity.substr(0, 4), pid = dev_.identity.substr(5, 4);
    return "\\\\?\\usb#vid_" + vid + "&pid_" + pid + "#" + dev_.instance + "#" + ClassGuid(dev_.usb_class);
}

std::string UsbLink::DeviceDir() const {
    return dev_.dir + "/" + ClassGuid(dev_.usb_class) + "/" + DevicePath();
}

std::string UsbLink::Describe() const {
    return Name() + ": usb class " + std::to_string(dev_.usb_class) + " " + dev_.identity + " at " + DeviceDir() +
           " (write " + write_pipe_ + ", read " + read_pipe_ + ")";
}

std::string UsbLink::SocketPath(int dirfd, const std::string &dir, const std::string &name) {
    std::string direct = dir + "/" + name;
    if (direct.size() < sizeof(sockaddr_un{}.sun_path))
        return direct;
    return "/proc/self/fd/" + std::to_string(dirfd) + "/" + name;
}

static void MakeDirs(const std::string &path) {
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdir " + part + ": " + strerror(errno));
        if (pos == std::string::npos)
            return;
    }
}

void UsbLink::Open() {
    std::string dir = DeviceDir();
    MakeDirs(dir);
    dirfd_ = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd_ < 0)
        throw std::runtime_error("open " + dir + ": " + strerror(errno));
    std::vector<std::string> pipes{write_pipe_};
    if (read_pipe_ != write_pipe_)
        pipes.push_back(read_pipe_);
    for (const auto &p : pipes) {
        unlinkat(dirfd_, p.c_str(), 0);
        int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = SocketPath(dirfd_, dir, p);
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(s, 8) != 0) {
            int e = errno;
            if (s >= 0)
                close(s);
            Close();
            std::string what = "usb pipe " + dir;
            what += "/" + p + ": " + strerror(e);
            throw std::runtime_error(what);
        }
        listeners_.emplace_back(p, s);
    }
}

void UsbLink::Close() {
    {
        std::lock_guard<std::mutex> l(conns_mu_);
        for (auto &c : conns_)
            close(c.fd);
        conns_.clear();
    }
    for (auto &[name, fd] : listeners_) {
        close(fd);
        if (dirfd_ >= 0)
            unlinkat(dirfd_, name.c_str(), 0);
    }
    listeners_.clear();
    if (dirfd_ >= 0) {
        close(dirfd_);
        dirfd_ = -1;
        std::string dir = DeviceDir();
        rmdir(dir.c_str());
        rmdir((dev_.dir + "/" + ClassGuid(dev_.usb_class)).c_str());  // only when empty
    }
}

std::vector<Bytes> UsbReports(const Bytes &bytes) {
    constexpr size_t kDataPerReport = 58;
    std::vector<Bytes> reports;
    for (size_t off = 0; off < bytes.size(); off += UsbLink::kReport)
        reports.emplace_back(bytes.begin() + long(off),
                             bytes.begin() + long(std::min(bytes.size(), off + UsbLink::kReport)));
    size_t count = 1;
    if (bytes.size() >= 4 && bytes[0] == kStx && bytes[3] > kDataPerReport)
        count = bytes[3] / kDataPerReport + 1;
    while (reports.size() < count)
        reports.emplace_back();
    return reports;
}

void UsbLink::SendToReaders(const Bytes &b) {
    std::vector<Bytes> reports = UsbReports(b);
    std::lock_guard<std::mutex> l(conns_mu_);
    for (auto &c : conns_) {
        if (c.role != 'R')
            continue;
        // A full socket buffer means the host stopped reading; drop rather than block.
        for (const Bytes &r : reports)
            send(c.fd, r.data(), r.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

void UsbLink::SendReport(const Bytes &report) {
    SendToReaders(report);
}

// Takes every connection waiting on the pipes and reads the hellos already sent, so that a
// reading connection opened just before a request is known when its reply leaves.
void UsbLink::Settle() {
    for (auto &[name, fd] : listeners_) {
        int c;
        while ((c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
            std::lock_guard<std::mutex> l(conns_mu_);
            conns_.push_back(Conn{c, 0});
        }
    }
    std::lock_guard<std::mutex> l(conns_mu_);
    for (auto &c : conns_) {
        if (c.role)
            continue;
        uint8_t b[8];
        ssize_t n = recv(c.fd, b, sizeof b, MSG_DONTWAIT);
        if (n > 0)
            c.role = (n == 1 && (b[0] == 'W' || b[0] == 'R')) ? char(b[0]) : '?';
    }
}

void UsbLink::Serve() {
    uint8_t buf[1024];
    std::vector<pollfd> p;  // the wake pipe, the listeners, then the connections
    while (!Stopping()) {
        p.assign(1, pollfd{WakeFd(), POLLIN, 0});
        for (auto &[name, fd] : listeners_)
            p.push_back({fd, POLLIN, 0});
        {
            std::lock_guard<std::mutex> l(conns_mu_);
            for (auto &c : conns_)
                p.push_back({c.fd, POLLIN, 0});
        }
        if (poll(p.data(), p.size(), 200) <= 0 || p[0].revents)
            continue;
        Settle();
        for (size_t i = 1 + listeners_.size(); i < p.size(); ++i) {
            if (!p[i].revents)
                continue;
            int fd = p[i].fd;
            ssize_t n = (p[i].revents & POLLIN) ? recv(fd, buf, sizeof buf, 0) : 0;
            if (n < 0 && errno == EAGAIN)
                continue;
            std::unique_lock<std::mutex> l(conns_mu_);
            auto it = std::find_if(conns_.begin(), conns_.end(), [fd](const Conn &c) { return c.fd == fd; });
            if (it == conns_.end())
                continue;
            if (n <= 0) {  // the host closed the pipe
                close(fd);
                conns_.erase(it);
                continue;
            }
            if (it->role == 0) {
                it->role = (n == 1 && (buf[0] == 'W' || buf[0] == 'R')) ? char(buf[0]) : '?';
                continue;
            }
            if (it->role != 'W')
                continue;  // nothing else is read from a host
            l.unlock();
            Settle();
            for (Bytes &reply : Dispatch(buf, size_t(n))) {
                Transmission t = ApplyFault(Faults().Next(), std::move(reply));
                if (t.delay_ms && !Pause(t.delay_ms))
                    return;
                for (const Bytes &part : t.parts)
                    SendToReaders(part);
            }
        }
    }
}

}  // namespace qxsim
