/*
 * Counts the entries of /proc/self/task, one per thread, and gives 0 if it cannot be opened.
 */
#include "support/threads.h"

#include <dirent.h>

namespace qxtest {

int ThreadCount() {
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/task")) {
        while (dirent *e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        ::closedir(d);
    }
    return n;
}

}  // namespace qxtest
