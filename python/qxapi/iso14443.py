"""ISO 14443-4 activation (RATS, DESELECT) and ISO 14443 Type B."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass

from ._call import Family, call, check_length
from ._native import buffer, bytes_in
from .mifare import MifareClassic


@dataclass(frozen=True)
class Layer4Card:
    """An ISO 14443-4 card after activation: its 7-byte UID and its ATS (length byte first)."""

    uid: bytes
    ats: bytes


class Iso14443_4(Family):
    def activate(self, cid: int = 0, fsdi: int = 5) -> Layer4Card:
        """Request, anticollision and select on two cascade levels, then RATS."""
        mifare = MifareClassic(self._reader)
        mifare.request(all_cards=False)
        first = mifare.anticollision(1)
        mifare.select(first, 1)
        second = mifare.anticollision(2)
        mifare.select(second, 2)
        return Layer4Card(first[1:4] + second, self.rats(cid, fsdi))

    def rats(self, cid: int = 0, fsdi: int = 5) -> bytes:
        ats, count = buffer(254), ctypes.c_int32()
        call("RATS", self._addr, cid, fsdi, ats, ctypes.byref(count))
        return bytes(ats[: count.value])

    def deselect(self, cid: int = 0) -> None:
        call("DESELECT", self._addr, cid)


class TypeB(Family):
    def request(self, afi: int = 0, slots: int = 0) -> bytes:
        """The ATQB of a Type B card."""
        atqb, count = buffer(254), ctypes.c_int32()
        call("RequestType_B", self._addr, afi, slots, atqb, ctypes.byref(count))
        return bytes(atqb[: count.value])

    def halt(self, pupi: bytes) -> None:
        call("Halt_B", self._addr, bytes_in(check_length("pupi", pupi, 4)))
