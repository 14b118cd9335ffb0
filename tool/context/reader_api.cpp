#include "reader_api.h"

// The workbench starts even with a library that lacks some exports (an older or partial build): those
// are bound weakly, and a missing one answers -1.
#define QX_PRAGMA(text) _Pragma(#text)
#define QX_WORKBENCH_WEAK(Export, Method) QX_PRAGMA(weak Export)
#include "qxapi_exports.def"
#undef QX_WORKBENCH_WEAK

namespace qxtool {

namespace {

template <typename R, typename... A>
std::function<R(A...)> Bound(R (*export_)(A...)) {
    if (export_ != nullptr)
        return export_;
    return [](A...) -> R { return -1; };
}

// NOLINTNEXTLINE(readability-function-size): one line per export, from the list
ReaderApi BindEveryExport() {
    ReaderApi api;
#define QX_WORKBENCH(Export, Method) api.Method = Bound(&::Export);
#define QX_WORKBENCH_WEAK QX_WORKBENCH
#include "qxapi_exports.def"
#undef QX_WORKBENCH
#undef QX_WORKBENCH_WEAK
    return api;
}

}  // namespace

ReaderApi &ReaderApi::Library() {
    static ReaderApi api = BindEveryExport();
    return api;
}

}  // namespace qxtool
