// What pcscd drives in one slot of a reader: presence, power and APDUs.
#pragma once

#include <optional>

#include "../core/bytes.h"

namespace qxpcsc {

class Slot {
public:
    virtual ~Slot() = default;

    enum class Presence { Present, Absent, Changed };
    virtual Presence Poll() = 0;
    // The card's ATR, or nullopt when no usable card answers.
    virtual std::optional<Bytes> PowerUp() = 0;
    virtual void PowerDown() = 0;
    virtual bool Powered() const = 0;
    virtual const Bytes &Atr() const = 0;

    enum class TransmitResult { Ok, CardGone, Error };
    virtual TransmitResult Transmit(const Bytes &apdu, Bytes *response) = 0;
};

}  // namespace qxpcsc
