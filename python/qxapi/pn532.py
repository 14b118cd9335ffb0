"""The PN532 controller, the SAM slot and ISO 7816 contact cards."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import TYPE_CHECKING

from ._call import U8, Family, checked
from ._native import buffer, bytes_in
from .errors import QXError

if TYPE_CHECKING:
    from .reader import Reader


@dataclass(frozen=True)
class FirmwareVersion:
    """The PN532's IC, firmware version and revision, and what it supports."""

    ic: int
    version: int
    revision: int
    support: int


class Pn532(Family):
    """The reader's PN532 controller."""

    def firmware_version(self) -> FirmwareVersion:
        """The controller's firmware version."""
        out = [ctypes.c_uint8() for _ in range(4)]
        self._call("PN532_GetFirmwareVersion", *(ctypes.byref(o) for o in out))
        return FirmwareVersion(*(o.value for o in out))

    def list_targets(self, max_targets: int = 2, baud_rate: int = 0) -> tuple[int, bytes]:
        """Cards in the field through the PN532 (baud_rate 0: 106 kbit/s Type A); (count, target data)."""
        max_targets, baud_rate = checked("max_targets", max_targets, U8), checked("baud_rate", baud_rate, U8)
        count, length, data = ctypes.c_uint8(), ctypes.c_uint8(), buffer(254)
        self._call("PN_InListPassiveTarget", 0, max_targets, baud_rate, 0, None, ctypes.byref(count),
             ctypes.byref(length), data)
        return count.value, bytes(data[: length.value])


class Iso7816(Family):
    """A contact card or SAM in one of the reader's slots."""

    def __init__(self, reader: "Reader", slot: int = 0) -> None:
        """The card in reader's slot (0-255)."""
        super().__init__(reader)
        self.slot = checked("slot", slot, U8)

    def atr(self) -> bytes:
        """The card's answer to reset."""
        data, length = buffer(254), ctypes.c_int32()
        self._call("ISO7816_ATR", self.slot, data, ctypes.byref(length), 254)
        return bytes(data[: length.value])

    def transmit(self, apdu: bytes) -> bytes:
        """Sends an APDU (at most 253 bytes) and returns the response with its status word."""
        apdu = bytes(apdu)
        if not 0 < len(apdu) <= 253:
            raise QXError(8, "ISO7816_APDU_Exchange", f"an APDU takes 1 to 253 bytes, got {len(apdu)}")
        response, length = buffer(254), ctypes.c_int32()
        self._call("ISO7816_APDU_Exchange", self.slot, bytes_in(apdu), len(apdu), response,
             ctypes.byref(length), 254)
        return bytes(response[: length.value])
