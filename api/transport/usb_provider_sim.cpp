// Simulated USB readers published below $QXAPI_USB_DIR (layout in usb_device.h).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/usb_device.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ClassDirectory(const char *classId) {
    const char *root = std::getenv("QXAPI_USB_DIR");
    if (root == nullptr || *root == '\0' || classId == nullptr)
        return {};
    return std::string(root) + "/" + classId;
}

bool IsDirectory(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; true when one of them is signalled.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

class SimPipe final : public UsbPipe {
public:
    explicit SimPipe(int fd) : fd_(fd) {}
    ~SimPipe() override { ::close(fd_); }

    long Write(const uint8_t *bytes, size_t count, unsigned timeoutMs) override {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const ssize_t n = ::send(fd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0)
                return static_cast<long>(n);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            if (!WaitFor(fd_, POLLOUT, deadline))
                return kUsbTimedOut;
        }
    }

    long Read(uint8_t *buffer, size_t capacity, unsigned timeoutMs) override {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // MSG_TRUNC: the result is the packet's full size even when it is cut to capacity.
            const ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
            if (n >= 0)
                return static_cast<long>(n);
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            if (!WaitFor(fd_, POLLIN, deadline))
                return kUsbTimedOut;
        }
    }

    // Transfers are plain socket calls that finish before Write or Read returns.
    void Cancel() override {}

private:
    int fd_;
};

// Connects a non-blocking SOCK_SEQPACKET socket to the socket file name in directory dir.
int ConnectPipe(const std::string &dir, const std::string &name) {
    const std::string full = dir + "/" + name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    int dirFd = -1;
    if (full.size() < sizeof addr.sun_path) {
        std::memcpy(addr.sun_path, full.c_str(), full.size() + 1);
    } else {
        dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return -1;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", dirFd, name.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int result = -1;
    if (fd >= 0)
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    if (dirFd >= 0)
        ::close(dirFd);
    if (result != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool usb_sim::Enumerate(const char *classId, std::vector<std::string> &paths) {
    paths.clear();
    const std::string dir = ClassDirectory(classId);
    if (dir.empty())
        return false;
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr)
        return false;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (IsDirectory(std::string(dir).append("/").append(name)))
            paths.push_back(name);
    }
    ::closedir(d);
    std::sort(paths.begin(), paths.end());
    return true;
}

std::unique_ptr<UsbPipe> usb_sim::Open(const char *classId, const std::string &devicePath, const std::string &pipeName,
                                       UsbPipeDirection dir) {
    const std::string classDir = ClassDirectory(classId);
    if (classDir.empty() || devicePath.empty() || pipeName.empty() || devicePath.find('/') != std::string::npos ||
        pipeName.find('/') != std::string::npos || devicePath == "." || devicePath == "..")
        return nullptr;
    const std::string deviceDir = classDir + "/" + devicePath;
    if (!IsDirectory(deviceDir))
        return nullptr;
    const int fd = ConnectPipe(deviceDir, pipeName);
    if (fd < 0)
        return nullptr;
    auto pipe = std::make_unique<SimPipe>(fd);
    const uint8_t hello = dir == UsbPipeDirection::Write ? 'W' : 'R';
    if (pipe->Write(&hello, 1, 1000) != 1)
        return nullptr;
    return pipe;
}
