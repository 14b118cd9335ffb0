// The USB branch of TCommunication: pass-throughs to its TUSB and one exchange of reports.
#include "transport/communication.h"

#include <cstring>
#include <string>

#include "frame/frame_format.h"
#include "transport/usb_transport.h"

void TCommunication::SetUsbReaderFound(void (*callback)(int32_t)) {
    usb_->SetReaderFound(callback);
}

int TCommunication::SearchUsb() {
    const int found = usb_->Search();
    if (found > 0) {
        ClearFailure();
        Event(kLinkUsb, "search: " + std::to_string(found) + " readers");
    } else {
        Failure(kLinkUsb, "no USB reader found (plugged in? udev rule installed?)");
    }
    return found;
}

int TCommunication::SelectUsb(int32_t index) {
    return usb_->Select(index);
}

int TCommunication::CloseUsb() {
    return usb_->CloseAll();
}

int TCommunication::SendUsb(const uint8_t *request, uint16_t len) {
    uint32_t written = 0;
    if (usb_->WriteReport(request, len, &written))
        Trace("Sent(USB):", request, written);
    return written == len ? 0 : -1;
}

int TCommunication::ReceiveUsb(uint8_t *reply, uint16_t *replyLen, uint16_t capacity, unsigned waitMs) {
    *replyLen = 0;
    uint16_t count = 0;
    if (!usb_->ReadReply(reply, capacity, &count, waitMs))
        return -1;
    Trace("Received(USB):", reply, count);
    *replyLen = count;
    return 0;
}
