// The file QXAPI_TRACE names: opened for appending, and created readable by its owner only (the
// frames hold card data). One implementation per platform (trace_file.cpp, win32/trace_file_win32.cpp).
#pragma once

#include <cstdio>

namespace qx::trace {

// nullptr with errno set when the file cannot be opened.
FILE *OpenTraceFile(const char *path);

}  // namespace qx::trace
