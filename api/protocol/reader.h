// A reader object: the one place that holds what the library keeps for one reader. It owns its link
// (serial ports, UDP and USB transports, with their buffers), the command lock, the auto-read worker
// with its callbacks and flags, the reason of its last failed open and the name its trace lines carry.
//
// The flat exports work on the calling thread's reader (CallerReader): the one the thread made
// current, else the process's default reader, which exists while the library is loaded. Routines get
// their reader handed down from the export; no layer below reaches for it by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "protocol/command_dispatcher.h"

namespace qx {

class Reader final : public CommandDispatcher {
public:
    static constexpr int32_t kDefaultId = 0;
    explicit Reader(int32_t id);

    int32_t Id() const { return id_; }

    // Transparent card exchange: sends mode, [second], then the first *length bytes of data to the card
    // through the reader (command code 0x34 / 0x3C); on success *length and data hold the card's answer
    // (up to 254 bytes) and the reader status is returned. -1 for an address above 4096 or bad pointers.
    int32_t PassThrough(int32_t address, uint8_t command, uint8_t mode, uint8_t second, bool sendSecond,
                        uint8_t *length, uint8_t *data);

    // SetRS232BytesTimeOut's value: kept, and used by nothing.
    void SetRs232BytesTimeout(uint8_t value) { rs232BytesTimeout_.store(value); }
    uint8_t Rs232BytesTimeout() const { return rs232BytesTimeout_.load(); }

    // The cancel request of a multi-part read (QX_CancelReader): raised from any thread, dropped when
    // the next multi-part read starts, looked at before each continuation request.
    void RequestCancel() { cancelRequested_.store(true); }
    void ForgetCancel() { cancelRequested_.store(false); }
    bool CancelRequested() const { return cancelRequested_.load(); }

private:
    std::atomic<bool> cancelRequested_{false};
    std::atomic<uint8_t> rs232BytesTimeout_{20};
};

// The process's default reader (id 0), built when the library is loaded.
Reader &DefaultReader();
// The calling thread's reader: the one it made current, else the default reader. On an auto-read
// worker, the worker's reader.
Reader &CallerReader();
// Makes reader current for the calling thread and keeps it alive while it is; null: the default
// reader again.
void MakeCurrent(std::shared_ptr<Reader> reader);
// True when the calling thread has reader current (made current, or as its auto-read worker).
bool IsCurrentHere(const Reader &reader);
// True on the thread of reader's auto-read worker.
bool IsWorkerOf(const Reader &reader);

}  // namespace qx
