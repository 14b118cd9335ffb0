// The USB branch of LinkSelector: pass-throughs to its UsbTransport and one exchange of reports.
#include "transport/communication.h"

#include <cstring>
#include <string>

#include "frame/frame_format.h"
#include "transport/usb_transport.h"

void LinkSelector::SetUsbReaderFound(void (*callback)(int32_t)) {
    usb_->SetReaderFound(callback);
}

int LinkSelector::SearchUsb() {
    const int found = usb_->Search();
    if (found > 0) {
        ClearFailure();
        Event(kLinkUsb, "search: " + std::to_string(found) + " readers");
    } else {
        Failure(kLinkUsb, "no USB reader found (plugged in? udev rule installed?)");
    }
    return found;
}

int LinkSelector::SelectUsb(int32_t index) {
    return usb_->Select(index);
}

int LinkSelector::CloseUsb() {
    return usb_->CloseAll();
}

int LinkSelector::SendUsb(const uint8_t *request, uint16_t len) {
    uint32_t written = 0;
    if (usb_->WriteReport(request, len, &written))
        Trace("Sent(USB):", request, written);
    return written == len ? 0 : -1;
}

int LinkSelector::ReceiveUsb(uint8_t *reply, uint16_t *replyLen, uint16_t capacity, unsigned waitMs) {
    *replyLen = 0;
    uint16_t count = 0;
    if (!usb_->ReadReply(reply, capacity, &count, waitMs))
        return -1;
    Trace("Received(USB):", reply, count);
    *replyLen = count;
    return 0;
}
