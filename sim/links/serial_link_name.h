// The symbolic link that names a serial link's pseudo-terminal (--serial-link PATH). The name is
// only ever placed where nothing is, or over a link this reader made; it is removed only while it
// still names this reader's pseudo-terminal, so that a typo never destroys a file or a device node
// and a second reader on the same name leaves the first one's link alone.
#pragma once

#include <string>

namespace qxsim {

// Makes path a symlink to target. previous: what this reader's link named before ("" if it made
// none). Creates the link when path does not exist; replaces a link to previous, or a stale link to
// a pseudo-terminal that no longer exists (left by a reader that was killed). Anything else at path
// (a file, a device, a live pseudo-terminal of another program) throws std::runtime_error.
void PlaceSerialLink(const std::string &path, const std::string &target, const std::string &previous);

// Removes path when it is a symlink to target; anything else stays.
void RemoveSerialLink(const std::string &path, const std::string &target);

}  // namespace qxsim
