"""ISO 14443-4 activation (RATS, DESELECT) and ISO 14443 Type B."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass

from ._call import I32, U8, Family, check_length, checked
from ._native import buffer, bytes_in
from .mifare import MifareClassic


@dataclass(frozen=True)
class Layer4Card:
    """An ISO 14443-4 card after activation: its 7-byte UID and its ATS (length byte first)."""

    uid: bytes
    ats: bytes


class Iso14443_4(Family):
    """Activation of an ISO 14443-4 card (RATS) and its end (DESELECT); cid is 0-13."""

    def activate(self, cid: int = 0, fsdi: int = 5) -> Layer4Card:
        """Request, anticollision and select on two cascade levels, then RATS."""
        checked("cid", cid, I32)
        checked("fsdi", fsdi, U8)
        mifare = MifareClassic(self._reader)
        mifare.request(all_cards=False)
        first = mifare.anticollision(1)
        mifare.select(first, 1)
        second = mifare.anticollision(2)
        mifare.select(second, 2)
        return Layer4Card(first[1:4] + second, self.rats(cid, fsdi))

    def rats(self, cid: int = 0, fsdi: int = 5) -> bytes:
        """Opens the ISO 14443-4 link with this CID and frame size index; returns the ATS."""
        cid, fsdi = checked("cid", cid, I32), checked("fsdi", fsdi, U8)
        ats, count = buffer(254), ctypes.c_int32()
        self._call("RATS", cid, fsdi, ats, ctypes.byref(count))
        return bytes(ats[: count.value])

    def deselect(self, cid: int = 0) -> None:
        """Closes the ISO 14443-4 link of this CID."""
        self._call("DESELECT", checked("cid", cid, I32))


class TypeB(Family):
    """ISO 14443 Type B request and halt."""

    def request(self, afi: int = 0, slots: int = 0) -> bytes:
        """The ATQB of a Type B card (afi and slots: the request's two parameter bytes)."""
        afi, slots = checked("afi", afi, U8), checked("slots", slots, U8)
        atqb, count = buffer(254), ctypes.c_int32()
        self._call("RequestType_B", afi, slots, atqb, ctypes.byref(count))
        return bytes(atqb[: count.value])

    def halt(self, pupi: bytes) -> None:
        """Puts the card with this 4-byte PUPI to HALT."""
        self._call("Halt_B", bytes_in(check_length("pupi", pupi, 4)))
