// The number of threads this process runs, for tests that watch the library start and end its worker.
#pragma once

namespace qxtest {

int ThreadCount();

}  // namespace qxtest
