#include "transport/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/frame_format.h"

namespace {

speed_t SpeedFor(int32_t baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return 0;
    }
}

// The raw 8N1 settings at speed, without flow control. A read waits up to the byte wait for the first
// byte and returns with what has arrived (VMIN 0, VTIME in tenths of a second), so that one read
// system call serves where a poll and a read would.
termios RawSettings(termios tio, speed_t speed) {
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = SerialPort::kByteWaitMs / 100;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return tio;
}

// Takes the port for this opener alone and applies the settings; false when any step fails or the
// driver kept other settings than those asked for (tcsetattr succeeds when any one change applied).
// Claims the port and applies the line settings; nullptr, or why the port cannot be used.
const char *ClaimAndConfigure(int fd, speed_t speed) {
    // Not shared: one opener at a time, also between processes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return "busy: another program holds the port";
    if (::ioctl(fd, TIOCEXCL) != 0)
        return errno == ENOTTY ? "not a serial port" : "busy: another program holds the port";
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return "not a serial port";
    const termios wanted = RawSettings(tio, speed);
    termios applied{};
    if (::tcsetattr(fd, TCSANOW, &wanted) != 0 || ::tcgetattr(fd, &applied) != 0)
        return "the port refused its settings";
    constexpr tcflag_t kFrameBits = CSIZE | PARENB | CSTOPB | CRTSCTS;
    if ((applied.c_cflag & kFrameBits) != (wanted.c_cflag & kFrameBits) || ::cfgetispeed(&applied) != speed ||
        ::cfgetospeed(&applied) != speed)
        return "the port refused its settings";
    ::tcflush(fd, TCIOFLUSH);
    // Opened without blocking (so that the open does not wait for the modem lines); from now on the
    // reads wait by the line settings' timeout.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return "the port refused its settings";
    return nullptr;
}

}  // namespace

std::string SerialPort::DevicePathForPort(uint16_t port) {
    if (std::string env = EnvironmentPathForPort(port); !env.empty())
        return env;
    char name[32];
    std::snprintf(name, sizeof name, "/dev/ttyS%d", static_cast<int>(port) - 1);
    return name;
}

bool SerialPort::IsSupportedBaud(int32_t baud) {
    return SpeedFor(baud) != 0;
}

SerialPort::~SerialPort() {
    Close();
}

int SerialPort::Open() {
    if (fd_ >= 0)
        Close();
    const std::string path = DeviceName();
    const speed_t speed = SpeedFor(baudRate);
    if (speed == 0) {
        problem_ = path + ": " + std::to_string(baudRate) + " baud is not a supported rate";
        return kOpenFailed;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        problem_ = path + ": " +
                   (error == ENOENT   ? std::string("no such device")
                    : error == EACCES ? std::string("permission denied")
                    : error == EBUSY  ? std::string("busy: another program holds the port")
                                      : std::string(std::strerror(error)));
        return kOpenFailed;
    }
    if (const char *problem = ClaimAndConfigure(fd, speed)) {
        ::close(fd);
        problem_ = path + ": " + problem;
        return kOpenFailed;
    }
    fd_ = fd;
    open_ = 1;
    awaitingReply_ = 0;
    DropBuffered();
    problem_.clear();
    return 0;
}

int SerialPort::Close() {
    if (fd_ < 0)
        return kOpenFailed;
    ::tcflush(fd_, TCIFLUSH);
    ::close(fd_);
    fd_ = -1;
    open_ = 0;
    awaitingReply_ = 0;
    DropBuffered();
    return 0;
}

int SerialPort::Write(const uint8_t *bytes, uint16_t count) {
    if (fd_ < 0 || (bytes == nullptr && count != 0))
        return -1;
    // Input that is still unread is stale once a new request goes out; the read of the reply passes
    // over it (serial_port_read.cpp), so that nothing is spent on it when there is none.
    DropBuffered();
    // The port blocks: a request (at most 263 bytes) goes into the driver's output buffer at once,
    // and the line takes it out at its rate, with no flow control to hold it back.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
    awaitingReply_ = 1;
    return static_cast<int>(done);
}

bool SerialPort::Fill() {
    DropBuffered();
    ssize_t n;  // waits up to the byte wait (VTIME)
    do {
        n = ::read(fd_, rx_, sizeof rx_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    rxTail_ = static_cast<size_t>(n);
    return true;
}
