#include "protocol/reader.h"

#include "transport/link_trace.h"

namespace qx {

namespace {

// What a thread works on: current is what the exports use (null: the default reader); held keeps a
// reader made current alive. The auto-read worker sets current and workerOf without holding: its
// reader waits for it before going away. Only held has a destructor, and only threads that chose a
// reader touch it: a thread-local with a destructor keeps the library loaded until its thread ends,
// which must not happen to the worker (the library waits for the worker when it is unloaded).
thread_local Reader *t_current = nullptr;
thread_local const CommandDispatcher *t_workerOf = nullptr;
thread_local std::shared_ptr<Reader> t_held;
thread_local bool t_holds = false;  // t_held was touched

// The trace's state is built before the default reader, so that it is still there when the reader's
// link traces its last close at unload.
[[maybe_unused]] const bool g_traceReady = (trace::Enabled(), true);
Reader g_default{Reader::kDefaultId};
// QXAPI_TRACE: the frame trace, installed once when the library is loaded.
[[maybe_unused]] const bool g_traced = (trace::InstallFromEnvironment(g_default.Link()), true);

}  // namespace

Reader::Reader(int32_t id) : CommandDispatcher(id) {
    if (id != kDefaultId)
        trace::Attach(Link());
}

Reader &DefaultReader() {
    return g_default;
}

Reader &CallerReader() {
    Reader *r = t_current;
    return r != nullptr ? *r : g_default;
}

void MakeCurrent(std::shared_ptr<Reader> reader) {
    t_current = reader.get();
    if (reader == nullptr && !t_holds)
        return;
    t_holds = true;
    t_held = std::move(reader);
}

bool IsCurrentHere(const Reader &reader) {
    return &CallerReader() == &reader;
}

bool IsWorkerOf(const Reader &reader) {
    return t_workerOf == &reader;
}

void EnterWorkerThread(CommandDispatcher &reader) {
    t_current = static_cast<Reader *>(&reader);  // every command object is a Reader
    t_workerOf = &reader;
}

}  // namespace qx
