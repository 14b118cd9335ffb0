// UsbTransport: readers attached by USB. A search finds the readers published under the first interface class
// (in the order 2, 1, 0) that has any, opens a write pipe and a read pipe for each, and announces each
// reader that got both; the host then selects one reader, whose pipes carry request and reply frames in
// 64-byte reports. Each reader object's link owns one UsbTransport.
#pragma once

#include <cstdint>
#include <memory>

#include "transport/usb_device.h"

class UsbTransport {
public:
    static constexpr int kSlots = 127;  // reader indices 0-126
    static constexpr uint32_t kReportSize = 64;
    static constexpr unsigned kWriteWaitMs = 1000;
    static constexpr unsigned kReadWaitMs = 3200;
    static constexpr int kMaxDiscardedReports = 256;
    using ReaderFound = void (*)(int32_t index);

    UsbTransport();
    ~UsbTransport();
    UsbTransport(const UsbTransport &) = delete;
    UsbTransport &operator=(const UsbTransport &) = delete;

    // Interface class identifiers: 0 for "vid_0471&pid_0666", 1 for "vid_04d8&pid_000c", 2 for either.
    static const char *ClassIdentifier(int index);

    // Closes everything, then searches the classes 2, 1, 0 and keeps the first with any interfaces.
    // Returns the number of interfaces of that class, counting those that got no pipes.
    int Search();
    // Uses reader index from now on and closes the pipes of every other reader. Returns 0.
    int Select(int32_t index);
    // Closes the pipes of every reader. Returns 0.
    int CloseAll();
    // Called (on the searching thread, during Search) with each reader index whose pipes both opened.
    void SetReaderFound(ReaderFound callback) { readerFound_ = callback; }

    // Drops every report already waiting from the selected reader (zero-wait reads until none is left).
    void DiscardWaiting();
    // Discards what is waiting, then writes the whole request to the selected reader in one report,
    // waiting at most 1000 ms. True when *written is above 0.
    bool WriteReport(const uint8_t *bytes, uint32_t count, uint32_t *written);
    // Reads one reply from the selected reader in 64-byte reports, each landing at its multiple of 64 in
    // buffer; a first report that opens a frame with a length byte L above 58 is followed by L / 58 more.
    // Each report waits at most waitMs (3200 ms). Only the first capacity bytes of buffer are written; *count is
    // the number of bytes placed. True when *count is above 0.
    bool ReadReply(uint8_t *buffer, uint16_t capacity, uint16_t *count, unsigned waitMs = kReadWaitMs);

    int ClassInUse() const { return classInUse_; }
    int32_t Selected() const { return selected_; }
    bool HasWritePipe(int index) const { return InRange(index) && writePipes_[index] != nullptr; }
    bool HasReadPipe(int index) const { return InRange(index) && readPipes_[index] != nullptr; }

private:
    static bool InRange(int index) { return index >= 0 && index < kSlots; }
    int EnumerateClass(int classIndex);
    void ClosePipes(int index);

    int classInUse_ = 0;
    ReaderFound readerFound_ = nullptr;
    int32_t selected_ = 0;
    std::unique_ptr<UsbPipe> writePipes_[kSlots];
    std::unique_ptr<UsbPipe> readPipes_[kSlots];
};
