// Reader objects: creating and destroying them, choosing the calling thread's reader, and opening a
// link from its target text. The objects themselves are in protocol/reader.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/reader.h"
#include "qxapi.h"
#include "transport/communication.h"
#include "transport/link_target.h"

namespace {

// Every reader but the default one, by id. A thread that has a reader current holds a second
// reference to it, so a reader is freed only when its entry here is the last.
struct Registry {
    std::mutex lock;
    std::map<int32_t, std::shared_ptr<qx::Reader>> readers;
    int32_t nextId = 1;
};

Registry &Readers() {
    static Registry registry;
    return registry;
}

// Keeps why a reader call failed as caller's last error (the export's caller's reader).
int32_t Refuse(qx::Reader &caller, const std::string &reason) {
    caller.Link().Failure(caller.Link().GetType(), reason);
    return qx::kFailed;
}

int32_t CopyText(const std::string &text, char *out, int32_t capacity) {
    if (out == nullptr || capacity <= 0)
        return static_cast<int32_t>(text.size());
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int32_t>(n);
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QX_CreateReader(void) {
    Registry &r = Readers();
    std::lock_guard<std::mutex> g(r.lock);
    int32_t id = r.nextId;  // always 1 or more
    while (r.readers.count(id) != 0)
        id = id == INT32_MAX ? 1 : id + 1;
    try {
        r.readers.emplace(id, std::make_shared<qx::Reader>(id));
    } catch (...) {
        return qx::kFailed;
    }
    r.nextId = id < INT32_MAX ? id + 1 : 1;
    return id;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_DestroyReader(int32_t reader) {
    const std::string name = "reader " + std::to_string(reader);
    std::shared_ptr<qx::Reader> gone;
    {
        Registry &r = Readers();
        std::lock_guard<std::mutex> g(r.lock);
        const auto it = r.readers.find(reader);
        if (it == r.readers.end())
            return Refuse(qx::CallerReader(),
                          reader == qx::Reader::kDefaultId ? "the default reader cannot be destroyed" : "no " + name);
        if (qx::IsWorkerOf(*it->second))
            return Refuse(qx::CallerReader(), name + " cannot be destroyed from its own auto-read callback");
        const long mine = qx::IsCurrentHere(*it->second) ? 1 : 0;
        if (it->second.use_count() > 1 + mine)
            return Refuse(qx::CallerReader(), name + " is in use: another thread has it current");
        if (mine != 0)
            qx::MakeCurrent(nullptr);
        gone = std::move(it->second);
        r.readers.erase(it);
    }
    gone.reset();  // ends auto-read mode, waits for its worker, closes the links
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_UseReader(int32_t reader) {
    if (reader == qx::Reader::kDefaultId) {
        qx::MakeCurrent(nullptr);
        return 0;
    }
    std::shared_ptr<qx::Reader> chosen;
    {
        Registry &r = Readers();
        std::lock_guard<std::mutex> g(r.lock);
        const auto it = r.readers.find(reader);
        if (it == r.readers.end())
            return Refuse(qx::CallerReader(), "no reader " + std::to_string(reader));
        chosen = it->second;
        // Made current under the lock, so that a destroy sees this thread's reference.
        qx::MakeCurrent(std::move(chosen));
    }
    return 0;
}

QXAPI_EXPORT int32_t QX_CurrentReader(void) {
    return qx::CallerReader().Id();
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_CancelReader(int32_t reader) {
    // Keeps no reason as the last error: that text belongs to the reader's own thread, and this call
    // comes from another one.
    if (reader == qx::Reader::kDefaultId) {
        qx::DefaultReader().RequestCancel();
        return 0;
    }
    Registry &r = Readers();
    std::lock_guard<std::mutex> g(r.lock);
    const auto it = r.readers.find(reader);
    if (it == r.readers.end())
        return qx::kFailed;
    it->second->RequestCancel();
    return 0;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_ParseTarget(const char *text, QXTarget *target, char *error, int32_t capacity) {
    QXTarget parsed{};
    std::string reason;
    const bool ok = qx::ParseLinkTarget(text, parsed, reason);
    if (target != nullptr)
        *target = parsed;
    CopyText(reason, error, capacity);
    return ok ? 0 : qx::kFailed;
}

QXAPI_EXPORT int32_t QXAPI_CALL QX_OpenTarget(const char *text) {
    QXTarget target{};
    std::string reason;
    qx::Reader &reader = qx::CallerReader();
    if (!qx::ParseLinkTarget(text, target, reason))
        return Refuse(reader, reason);
    reader.EndAutoReadMode();
    std::lock_guard<std::recursive_mutex> g(reader.Lock());
    return reader.Link().OpenTarget(target) == 0 ? 0 : qx::kFailed;
}

}  // extern "C"
