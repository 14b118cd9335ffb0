// The USB branch of TCommunication: pass-throughs to the library-wide TUSB and one exchange of reports.
#include "transport/communication.h"
#include "transport/usb_transport.h"

void TCommunication::SetUsbReaderFound(void (*callback)(int32_t)) {
    LibraryUsb().SetReaderFound(callback);
}

int TCommunication::SearchUsb() {
    return LibraryUsb().Search();
}

int TCommunication::SelectUsb(int32_t index) {
    return LibraryUsb().Select(index);
}

int TCommunication::CloseUsb() {
    return LibraryUsb().CloseAll();
}

int TCommunication::SendUsb(const uint8_t *request, uint16_t len) {
    uint32_t written = 0;
    if (LibraryUsb().WriteReport(request, len, &written))
        Trace("Sent(USB):", request, written);
    return written == len ? 0 : -1;
}

int TCommunication::ReceiveUsb(uint8_t *reply, uint16_t *replyLen, uint16_t capacity) {
    *replyLen = 0;
    uint16_t count = 0;
    if (!LibraryUsb().ReadReply(reply, capacity, &count))
        return -1;
    Trace("Received(USB):", reply, count);
    *replyLen = count;
    return 0;
}
