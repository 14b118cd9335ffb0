"""The PN532 controller, the SAM slot and ISO 7816 contact cards."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass

from ._call import Family, call
from ._native import buffer, bytes_in
from .errors import QXError


@dataclass(frozen=True)
class FirmwareVersion:
    ic: int
    version: int
    revision: int
    support: int


class Pn532(Family):
    def firmware_version(self) -> FirmwareVersion:
        out = [ctypes.c_uint8() for _ in range(4)]
        call("PN532_GetFirmwareVersion", self._addr, *(ctypes.byref(o) for o in out))
        return FirmwareVersion(*(o.value for o in out))

    def list_targets(self, max_targets: int = 2, baud_rate: int = 0) -> tuple[int, bytes]:
        """Cards in the field through the PN532 (baud_rate 0: 106 kbit/s Type A); (count, target data)."""
        count, length, data = ctypes.c_uint8(), ctypes.c_uint8(), buffer(254)
        call("PN_InListPassiveTarget", self._addr, 0, max_targets, baud_rate, 0, None, ctypes.byref(count),
             ctypes.byref(length), data)
        return count.value, bytes(data[: length.value])


class Iso7816(Family):
    """A contact card or SAM in one of the reader's slots."""

    def __init__(self, reader, slot: int = 0) -> None:
        super().__init__(reader)
        self.slot = slot

    def atr(self) -> bytes:
        data, length = buffer(254), ctypes.c_int32()
        call("ISO7816_ATR", self._addr, self.slot, data, ctypes.byref(length), 254)
        return bytes(data[: length.value])

    def transmit(self, apdu: bytes) -> bytes:
        """Sends an APDU (at most 253 bytes) and returns the response with its status word."""
        apdu = bytes(apdu)
        if not 0 < len(apdu) <= 253:
            raise QXError(8, "ISO7816_APDU_Exchange", f"an APDU takes 1 to 253 bytes, got {len(apdu)}")
        response, length = buffer(254), ctypes.c_int32()
        call("ISO7816_APDU_Exchange", self._addr, self.slot, bytes_in(apdu), len(apdu), response,
             ctypes.byref(length), 254)
        return bytes(response[: length.value])
