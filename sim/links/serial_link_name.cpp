#include "serial_link_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qxsim {

namespace {

// Where path points, "" when it is not a symlink.
std::string LinkTarget(const std::string &path) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool IsStalePtyLink(const std::string &target) {
    struct stat st {};
    return target.rfind("/dev/pts/", 0) == 0 && stat(target.c_str(), &st) != 0 && errno == ENOENT;
}

[[noreturn]] void Refuse(const std::string &path, const std::string &why) {
    throw std::runtime_error("--serial-link " + path + ": " + why + "; not replaced (remove it or pick another name)");
}

}  // namespace

void PlaceSerialLink(const std::string &path, const std::string &target, const std::string &previous) {
    if (symlink(target.c_str(), path.c_str()) == 0)
        return;
    if (errno != EEXIST)
        throw std::runtime_error("cannot link " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot link " + path + ": " + std::strerror(errno));
    if (!S_ISLNK(st.st_mode))
        Refuse(path, S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device exists there"
                     : S_ISDIR(st.st_mode)                      ? "a directory exists there"
                                                                : "a file exists there");
    const std::string current = LinkTarget(path);
    if (current != previous && !IsStalePtyLink(current))
        Refuse(path, "it already links to " + current + " (another qxsim?)");
    // Replace it atomically, so that a host never sees the name missing.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    unlink(tmp.c_str());
    if (symlink(target.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(tmp.c_str());
        throw std::runtime_error("cannot link " + path + ": " + std::strerror(error));
    }
}

void RemoveSerialLink(const std::string &path, const std::string &target) {
    if (!path.empty() && !target.empty() && LinkTarget(path) == target)
        unlink(path.c_str());
}

}  // namespace qxsim
