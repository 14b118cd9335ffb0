// The library calls the workbench makes, behind one small interface: one member per export it uses, each
// a std::function with the export's own signature, named as the pages call it (include/qxapi_exports.def
// lists them, so adding an export to the workbench is one line there). ReaderApi::Library() binds each
// member to the QXAPIV01 export; tests substitute a recording double where the library's own behaviour
// cannot show what the tool passed (for example CreateCommPort, which the library accepts without effect).
#pragma once

#include <qxapi.h>

#include <cstdint>
#include <functional>

namespace qxtool {

using AutoReadRoutine = OnAutoRead;
using UsbReaderFoundRoutine = QXUsbReaderFound;

class ReaderApi {
public:
    virtual ~ReaderApi() = default;

// NOLINTNEXTLINE(bugprone-macro-parentheses): a declaration, not an expression
#define QX_WORKBENCH(Export, Method) std::function<decltype(::Export)> Method;
#define QX_WORKBENCH_WEAK QX_WORKBENCH
#include "qxapi_exports.def"
#undef QX_WORKBENCH
#undef QX_WORKBENCH_WEAK

    // The instance that calls QXAPIV01.
    static ReaderApi &Library();
};

// Buffers the tool hands to exports that copy reply data: a reply carries at
// most 254 result bytes, and one more keeps a terminator.
constexpr int kReplyBufferSize = 256;

}  // namespace qxtool
