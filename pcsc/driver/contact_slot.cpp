/*
 * Drives the ISO 7816 slot with two library calls, one for the answer to reset and one for APDUs.
 * The powered flag ties them together: PowerUp sets it, Transmit requires it, and PowerDown or a
 * failed exchange clears it.
 */
#include "contact_slot.h"

#include <qxapi.h>

namespace qxpcsc {

namespace {

constexpr int32_t kBuffer = 512;
constexpr size_t kMaxApdu = 253;  // what one request frame carries besides the selector
constexpr size_t kMaxAtr = 33;

}  // namespace

std::optional<Bytes> ContactSlot::AnswerToReset() {
    uint8_t atr[kBuffer] = {};
    int32_t length = 0;
    if (ISO7816_ATR(addr_, uint8_t(selector_), atr, &length, kBuffer) != 0 || length <= 0 || size_t(length) > kMaxAtr)
        return std::nullopt;
    return Bytes(atr, atr + length);
}

Slot::Presence ContactSlot::Poll() {
    if (powered_)
        return Presence::Present;
    // The ATR from the probe is dropped; only PowerUp stores it and marks the slot powered.
    return AnswerToReset() ? Presence::Present : Presence::Absent;
}

std::optional<Bytes> ContactSlot::PowerUp() {
    // Cleared first so that a failed reset leaves the slot unpowered.
    powered_ = false;
    auto atr = AnswerToReset();
    if (!atr)
        return std::nullopt;
    atr_ = *atr;
    powered_ = true;
    return atr;
}

void ContactSlot::PowerDown() {
    powered_ = false;
    atr_.clear();
}

Slot::TransmitResult ContactSlot::Transmit(const Bytes &apdu, Bytes *response) {
    if (!powered_)
        return TransmitResult::CardGone;
    if (apdu.size() > kMaxApdu)
        return TransmitResult::Error;
    uint8_t out[kBuffer] = {};
    int32_t length = 0;
    const int32_t r =
        ISO7816_APDU_Exchange(addr_, uint8_t(selector_), apdu.data(), int32_t(apdu.size()), out, &length, kBuffer);
    // Here the slot stays powered, unlike for the other failures below.
    if (r == -1)
        return TransmitResult::Error;
    if (r != 0 || length < 2) {
        // The slot is empty, or the card gave no status word: it is treated as gone.
        powered_ = false;
        return TransmitResult::CardGone;
    }
    response->assign(out, out + length);
    return TransmitResult::Ok;
}

}  // namespace qxpcsc
