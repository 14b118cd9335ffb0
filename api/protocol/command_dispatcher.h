// CommandDispatcher: runs one command against the current link (Execute), owns the link and the one lock
// that serialises every use of it, and carries the auto-read state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "protocol/frame_codec.h"
#include "qxapi.h"

class LinkSelector;

class CommandDispatcher : public FrameCodec {
public:
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher &) = delete;
    CommandDispatcher &operator=(const CommandDispatcher &) = delete;

    // Frames the request, sends it, receives and (checkFrame 1) checks the reply. replyData must hold
    // 256 bytes (checkFrame 1: at most 255 data bytes; checkFrame 0: raw bytes, cut to replyCapacity).
    // Results: 0, -1 (bad payload pointer, link not open, send failure, nothing received), frame codes.
    virtual int32_t Execute(int32_t address, uint8_t command, uint16_t payloadLen, uint8_t timeByte,
                            const uint8_t *payload, uint8_t *replyData, uint16_t *replyLen, uint16_t timeoutMs,
                            uint8_t checkFrame, uint16_t replyCapacity = 256);

    // Receive without sending: whatever the link delivers within its wait, at most capacity bytes.
    int32_t ReceiveRaw(uint16_t timeoutMs, uint8_t *buffer, uint16_t capacity, uint16_t *received, int32_t *linkType,
                       char *sender, bool takeLock);

    LinkSelector &Link() { return *link_; }
    const LinkSelector &Link() const { return *link_; }
    std::recursive_mutex &Lock() { return lock_; }

    // Auto-read mode. AutoReadRun raises the running flag and starts the worker unless one is running
    // (a worker that ended because a command cleared the flag is replaced). AutoReadStop clears the flag
    // and returns at once; the worker ends after its current pass. Both may be called from a callback.
    // A callback with a user pointer also gets the reader's id, so that one routine can serve several
    // readers. The callbacks run on the worker with this reader current for the worker's thread.
    void SetOnAutoRead(OnAutoRead cb) { onAutoRead_.store(cb); }
    void SetOnAutoReadEx(OnAutoReadEx cb) { onAutoReadEx_.store(cb); }
    void SetOnAutoReadUser(QXAutoReadUser cb, void *user);
    void AutoReadRun();
    void AutoReadStop();
    bool IsAutoRead() const { return autoReadRunning_.load() != 0; }
    // Ends auto-read mode before a link is closed or switched: when it was on, stop it and give the
    // worker 200 ms to finish its pass; when it was off, return at once.
    void EndAutoReadMode();

    // Test seam: called with every command code and timeout handed to Execute.
    using ExecuteObserver = std::function<void(uint8_t command, uint16_t timeoutMs)>;
    void SetExecuteObserver(ExecuteObserver observer);

protected:
    // Only a reader object (protocol/reader.h) is a command object; id names it in callbacks and traces.
    explicit CommandDispatcher(int32_t id);
    int32_t id_;

private:
    // The worker's decision to end is taken under workerLock_, so AutoReadRun always knows whether the
    // held thread will go on with the next pass or has ended: there is never a second worker while one
    // runs, and never a raised flag with a worker that is about to quit.
    struct Worker {
        std::thread thread;
        bool finished = false;  // guarded by workerLock_
    };
    static constexpr uint16_t kPassCapacity = 255;  // bytes one auto-read report carries at most
    void WorkerLoop(Worker *self);
    void Report(const uint8_t *data, uint16_t received, int32_t linkType, const char *source);
    int32_t TakeQueuedRaw(uint8_t *buffer, uint16_t capacity, uint16_t *received, char *sender);
    void JoinEndedWorker();

    std::atomic<uint8_t> autoReadRunning_{0};
    std::unique_ptr<Worker> worker_;  // the one worker thread, running or ended and not yet joined
    bool closing_ = false;            // set by the destructor: no worker is started any more
    std::mutex workerLock_;
    std::atomic<OnAutoRead> onAutoRead_{nullptr};
    std::atomic<OnAutoReadEx> onAutoReadEx_{nullptr};
    std::mutex userCallbackLock_;  // the routine and its pointer change together
    QXAutoReadUser onAutoReadUser_ = nullptr;
    void *autoReadUser_ = nullptr;
    std::atomic<bool> hasUserCallback_{false};
    std::unique_ptr<LinkSelector> link_;
    std::recursive_mutex lock_;
    std::mutex observerLock_;
    ExecuteObserver observer_;
    std::atomic<bool> hasObserver_{false};
};

namespace qx {
// The reader the calling thread works on, for the command object's own thread: the auto-read worker
// makes its reader current while it runs (protocol/reader.cpp).
void EnterWorkerThread(CommandDispatcher &reader);
}  // namespace qx
