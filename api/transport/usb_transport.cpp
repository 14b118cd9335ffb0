#include "transport/usb_transport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame_format.h"

namespace {

constexpr const char *kClassIds[3] = {
    "{77F49320-16EF-11D2-AD51-006097B514DD}",
    "{5354FA28-6D14-4E35-A1F5-75BB54E6030F}",
    "{CD376C5B-1576-408E-A592-03F7B8552681}",
};

constexpr char kIdentity0471[] = "vid_0471&pid_0666";
constexpr char kIdentity04d8[] = "vid_04d8&pid_000c";

// Pipe names of a reader, chosen by the class in use and the identity found in its device path.
struct PipeNames {
    const char *write;
    const char *read;
};

bool NamesFor(int classIndex, const std::string &devicePath, PipeNames *names) {
    const bool is0471 = devicePath.find(kIdentity0471) != std::string::npos;
    const bool is04d8 = devicePath.find(kIdentity04d8) != std::string::npos;
    switch (classIndex) {
        case 0:
            if (is0471) {
                *names = {"\\PIPE03", "\\PIPE02"};
                return true;
            }
            return false;
        case 1:
            if (is04d8) {
                *names = {"\\MCHP_EP1", "\\MCHP_EP1"};
                return true;
            }
            return false;
        case 2:
            if (is0471) {
                *names = {"\\PIPE03", "\\PIPE02"};
                return true;
            }
            if (is04d8) {
                *names = {"\\PIPE00", "\\PIPE01"};
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

UsbTransport::UsbTransport() = default;

UsbTransport::~UsbTransport() {
    CloseAll();
}

const char *UsbTransport::ClassIdentifier(int index) {
    return index >= 0 && index < 3 ? kClassIds[index] : nullptr;
}

void UsbTransport::ClosePipes(int index) {
    writePipes_[index].reset();
    readPipes_[index].reset();
}

int UsbTransport::CloseAll() {
    for (int i = 0; i < kSlots; ++i)
        ClosePipes(i);
    return 0;
}

int UsbTransport::Search() {
    CloseAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int classIndex : {2, 1, 0}) {
        classInUse_ = classIndex;
        const int found = EnumerateClass(classIndex);
        if (found > 0)
            return found;
    }
    return 0;
}

int UsbTransport::EnumerateClass(int classIndex) {
    CloseAll();
    std::vector<std::string> paths;
    if (!UsbEnumerate(kClassIds[classIndex], paths))
        return 0;
    const int count = static_cast<int>(std::min<size_t>(paths.size(), kSlots));
    for (int i = 0; i < count; ++i) {
        PipeNames names{};
        if (!NamesFor(classIndex, paths[i], &names))
            continue;
        writePipes_[i] = UsbOpenPipe(kClassIds[classIndex], paths[i] + names.write, UsbPipeDirection::Write);
        if (!writePipes_[i])
            continue;
        readPipes_[i] = UsbOpenPipe(kClassIds[classIndex], paths[i] + names.read, UsbPipeDirection::Read);
        if (!readPipes_[i]) {
            writePipes_[i].reset();
            continue;
        }
        if (readerFound_ != nullptr)
            readerFound_(i);
    }
    return count;
}

int UsbTransport::Select(int32_t index) {
    selected_ = index;
    for (int i = 0; i < kSlots; ++i)
        if (i != index)
            ClosePipes(i);
    return 0;
}

void UsbTransport::DiscardWaiting() {
    if (!InRange(selected_) || !readPipes_[selected_])
        return;
    UsbPipe &pipe = *readPipes_[selected_];
    uint8_t scratch[kReportSize];
    // Bounded, so that a reader that never stops sending cannot hold the request back for ever.
    for (int i = 0; i < kMaxDiscardedReports; ++i) {
        const long n = pipe.Read(scratch, sizeof scratch, 0);
        if (n == kUsbTimedOut)
            pipe.Cancel();
        if (n <= 0)
            return;
    }
}

bool UsbTransport::WriteReport(const uint8_t *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    if (!InRange(selected_) || !writePipes_[selected_] || bytes == nullptr)
        return false;
    // A late or split reply, or an unsolicited report, would otherwise be read as this request's reply.
    DiscardWaiting();
    UsbPipe &pipe = *writePipes_[selected_];
    const long n = pipe.Write(bytes, count, kWriteWaitMs);
    if (n == kUsbTimedOut)
        pipe.Cancel();
    if (n > 0 && static_cast<uint32_t>(n) <= count)
        *written = static_cast<uint32_t>(n);
    return *written > 0;
}

bool UsbTransport::ReadReply(uint8_t *buffer, uint16_t capacity, uint16_t *count, unsigned waitMs) {
    *count = 0;
    if (!InRange(selected_) || !readPipes_[selected_] || buffer == nullptr)
        return false;
    UsbPipe &pipe = *readPipes_[selected_];
    uint8_t scratch[512] = {};
    uint32_t expected = 1;
    uint32_t total = 0;
    for (uint32_t report = 1, offset = 0; report <= expected; ++report, offset += kReportSize) {
        long n = pipe.Read(scratch + offset, kReportSize, waitMs);
        if (n == kUsbTimedOut)
            pipe.Cancel();
        if (n < 0 || n > static_cast<long>(kReportSize))
            n = 0;
        if (report == 1 && scratch[0] == qx::kStx && scratch[qx::kReplyLengthAt] > 58)
            expected = scratch[3] / 58u + 1;
        // The part of this report that fits the caller's buffer. A short report that more reports
        // follow leaves zeros up to the place of the next one (the scratch buffer starts zeroed), so
        // the caller never sees stale bytes inside the reply.
        const uint32_t room = offset < capacity ? capacity - offset : 0;
        const uint32_t fits = std::min<uint32_t>(static_cast<uint32_t>(n), room);
        const uint32_t placed = report < expected ? std::min<uint32_t>(kReportSize, room) : fits;
        std::memcpy(buffer + offset, scratch + offset, placed);
        total += fits;
    }
    *count = static_cast<uint16_t>(total);
    return total > 0;
}
