#include "protocol/command_dispatcher.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "transport/communication.h"
#include "transport/link_trace.h"

using namespace std::chrono_literals;

CommandDispatcher::CommandDispatcher(int32_t id) : id_(id), link_(std::make_unique<LinkSelector>()) {
    link_->SetReaderId(id);
}

void CommandDispatcher::SetOnAutoReadUser(QXAutoReadUser cb, void *user) {
    std::lock_guard<std::mutex> g(userCallbackLock_);
    onAutoReadUser_ = cb;
    autoReadUser_ = user;
    hasUserCallback_.store(cb != nullptr);
}

CommandDispatcher::~CommandDispatcher() {
    autoReadRunning_.store(0);
    std::unique_ptr<Worker> worker;
    bool running = false;
    {
        std::lock_guard<std::mutex> g(workerLock_);
        closing_ = true;
        worker = std::move(worker_);
        running = worker && !worker->finished;
    }
    if (worker) {
        // Give a running pass time to end, then wait for the thread itself, so that the link is never
        // destroyed under a receive and no code of the library runs after it is unloaded.
        if (running)
            std::this_thread::sleep_for(300ms);
        if (worker->thread.joinable()) {
            if (worker->thread.get_id() == std::this_thread::get_id())
                worker->thread.detach();  // unloaded from inside a callback: a thread cannot join itself
            else
                worker->thread.join();
        }
    }
    link_.reset();
}

void CommandDispatcher::SetExecuteObserver(ExecuteObserver observer) {
    std::lock_guard<std::mutex> g(observerLock_);
    observer_ = std::move(observer);
    hasObserver_.store(static_cast<bool>(observer_));
}

int32_t CommandDispatcher::Execute(int32_t address, uint8_t command, uint16_t payloadLen, uint8_t timeByte,
                                   const uint8_t *payload, uint8_t *replyData, uint16_t *replyLen, uint16_t timeoutMs,
                                   uint8_t checkFrame, uint16_t replyCapacity) {
    if (payloadLen > 0 && payload == nullptr)
        return qx::kFailed;
    autoReadRunning_.store(0);
    if (hasObserver_.load()) {
        std::lock_guard<std::mutex> g(observerLock_);
        if (observer_)
            observer_(command, timeoutMs);
    }

    // BuildFrame writes every byte that is sent; the links place every byte of the reply they count
    // (CheckReply reads nothing beyond that).
    uint8_t request[qx::kMaxPayload + qx::kFrameOverhead];
    uint8_t reply[1024];

    std::lock_guard<std::recursive_mutex> guard(lock_);
    int32_t result = -1;
    try {
        uint16_t requestLen = 0;
        if (!BuildFrame(address, command, payloadLen, timeByte, payload, request, &requestLen)) {
            if (replyLen)
                *replyLen = 0;
            return qx::kFailed;
        }
        uint16_t received = 0;
        result = link_->Transceive(address, request, requestLen, reply, &received, timeoutMs);
        if (result != 0)
            qx::trace::NoReply(*link_, command, timeoutMs);
        if (checkFrame) {
            if (result == 0 && (result = CheckReply(reply, received, replyData, replyLen)) != 0)
                qx::trace::BadFrame(*link_, result);
            if (result != 0 && replyLen)
                *replyLen = 0;
        } else {
            const uint16_t n = received < replyCapacity ? received : replyCapacity;
            if (replyData && n)
                std::memcpy(replyData, reply, n);
            if (replyLen)
                *replyLen = n;
        }
    } catch (...) {
        if (replyLen)
            *replyLen = 0;
        result = -1;
    }
    return result;
}

int32_t CommandDispatcher::ReceiveRaw(uint16_t timeoutMs, uint8_t *buffer, uint16_t capacity, uint16_t *received,
                                      int32_t *linkType, char *sender, bool takeLock) {
    if (received)
        *received = 0;
    if (buffer == nullptr || received == nullptr)
        return qx::kFailed;
    std::unique_lock<std::recursive_mutex> guard(lock_, std::defer_lock);
    if (takeLock)
        guard.lock();
    try {
        if (linkType)
            *linkType = link_->GetType();
        return link_->ReceiveFrame(buffer, received, timeoutMs, sender, capacity);
    } catch (...) {
        *received = 0;
        return qx::kFailed;
    }
}

void CommandDispatcher::JoinEndedWorker() {
    // Called with workerLock_ held. An ended worker has only its return left to run, so the join is
    // short; a worker that has not ended is left alone (it may be the caller, inside a callback).
    if (!worker_ || !worker_->finished)
        return;
    if (worker_->thread.joinable() && worker_->thread.get_id() != std::this_thread::get_id())
        worker_->thread.join();
    if (!worker_->thread.joinable())
        worker_.reset();
}

void CommandDispatcher::AutoReadRun() {
    std::lock_guard<std::mutex> g(workerLock_);
    if (autoReadRunning_.load() != 0 || closing_)
        return;
    autoReadRunning_.store(1);
    // A held worker that has ended (a command cleared the flag) is replaced, so that Run after a command
    // really restarts auto-read. A worker that has not ended sees the raised flag at its next check and
    // goes on: it is never doubled.
    JoinEndedWorker();
    if (!worker_) {
        auto w = std::make_unique<Worker>();
        Worker *raw = w.get();
        try {
            w->thread = std::thread([this, raw] { WorkerLoop(raw); });
            worker_ = std::move(w);
        } catch (...) {
            // No thread: the flag stays up, as the host asked for auto-read mode.
        }
    }
}

void CommandDispatcher::AutoReadStop() {
    // Returns at once: a worker still in its pass is joined by the next Run, EndAutoReadMode or the
    // destructor; one that has already ended is joined here.
    autoReadRunning_.store(0);
    std::lock_guard<std::mutex> g(workerLock_);
    JoinEndedWorker();
}

void CommandDispatcher::EndAutoReadMode() {
    if (autoReadRunning_.load() != 0) {
        AutoReadStop();
        std::this_thread::sleep_for(200ms);
    }
    std::lock_guard<std::mutex> g(workerLock_);
    JoinEndedWorker();
}

int32_t CommandDispatcher::TakeQueuedRaw(uint8_t *buffer, uint16_t capacity, uint16_t *received, char *sender) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    try {
        return link_->TakeQueuedUdp(buffer, received, sender, capacity) == 0 ? qx::kOk : qx::kFailed;
    } catch (...) {
        *received = 0;
        return qx::kFailed;
    }
}

void CommandDispatcher::Report(const uint8_t *data, uint16_t received, int32_t linkType, const char *source) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char text[2 * kPassCapacity + 1] = {};
    char *out = text;
    for (uint16_t i = 0; i < received && i < kPassCapacity; ++i) {
        *out++ = kHex[data[i] >> 4];
        *out++ = kHex[data[i] & 0x0F];
    }
    OnAutoRead cb = onAutoRead_.load();
    if (cb && autoReadRunning_.load() != 0) {
        try {
            cb(text);
        } catch (...) {
        }
    }
    OnAutoReadEx cbEx = onAutoReadEx_.load();
    if (cbEx && autoReadRunning_.load() != 0) {
        try {
            cbEx(text, linkType, source);
        } catch (...) {
        }
    }
    if (hasUserCallback_.load() && autoReadRunning_.load() != 0) {
        QXAutoReadUser cbUser = nullptr;
        void *user = nullptr;
        {
            std::lock_guard<std::mutex> g(userCallbackLock_);
            cbUser = onAutoReadUser_;
            user = autoReadUser_;
        }
        if (cbUser) {
            try {
                cbUser(user, id_, text, linkType, source);
            } catch (...) {
            }
        }
    }
}

void CommandDispatcher::WorkerLoop(Worker *self) {
    // One pass receives at most kPassCapacity bytes, so that its text (two digits a byte) always fits.
    uint8_t data[512];
    char source[50];
    static_assert(sizeof source >= 17, "the link writes up to 17 bytes of sender text");
    qx::EnterWorkerThread(*this);
    for (;;) {
        std::this_thread::sleep_for(15ms);
        {
            std::lock_guard<std::mutex> g(workerLock_);
            if (autoReadRunning_.load() == 0) {
                self->finished = true;
                return;
            }
        }
        std::memset(source, 0, sizeof source);
        std::memset(data, 0, sizeof data);
        uint16_t received = 0;
        int32_t linkType = 0;
        ReceiveRaw(100, data, kPassCapacity, &received, &linkType, source, true);
        source[sizeof source - 1] = 0;
        const bool wanted = onAutoRead_.load() != nullptr || onAutoReadEx_.load() != nullptr || hasUserCallback_.load();
        if (!wanted || received == 0)
            continue;
        Report(data, std::min(received, kPassCapacity), linkType, source);
        // On UDP every datagram is a report of its own: the pass also reports each one that queued up
        // meanwhile, in order, so that none is lost at the rate a reader sends.
        while (linkType == kLinkUdp && autoReadRunning_.load() != 0) {
            std::memset(source, 0, sizeof source);
            if (TakeQueuedRaw(data, kPassCapacity, &received, source) != 0 || received == 0)
                break;
            source[sizeof source - 1] = 0;
            Report(data, std::min(received, kPassCapacity), linkType, source);
        }
        // No message pump here: the library has no window of its own on this platform.
    }
}
