"""ISO 15693 vicinity tags and my-d vicinity memory."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import TYPE_CHECKING

from ._call import U8, Family, check_length, checked
from ._native import buffer, bytes_in

if TYPE_CHECKING:
    from .reader import Reader

# Request flags
HIGH_RATE = 0x02
INVENTORY = 0x04
AFI = 0x10  # with INVENTORY
ONE_SLOT = 0x20  # with INVENTORY
ADDRESSED = 0x20  # without INVENTORY: the UID is sent
SELECTED = 0x10  # without INVENTORY
OPTION = 0x40

BLOCK_SIZE = 4


@dataclass(frozen=True)
class Tag:
    """A tag found: its DSFID (None where the search does not report it) and its 8-byte UID, least
    significant byte first, as the tag sends it."""

    dsfid: int | None
    uid: bytes


def _blocks(data: bytes) -> tuple[bytes, int]:
    """data as whole 4-byte blocks, 1 to 255 of them, and their count."""
    data = bytes(data)
    if not data or len(data) % BLOCK_SIZE:
        check_length("data", data, BLOCK_SIZE)
    return data, checked("data blocks", len(data) // BLOCK_SIZE, (1, U8[1]))


class Iso15693(Family):
    """ISO 15693 vicinity tags: inventory, blocks, AFI; every request carries the flags (0-255)."""

    def __init__(self, reader: "Reader", flags: int = HIGH_RATE) -> None:
        """The commands of reader with these request flags."""
        super().__init__(reader)
        self.flags = checked("flags", flags, U8)

    def _afi(self, afi: int | None) -> int:
        return 0 if afi is None else checked("afi", afi, U8)

    def inventory(self, afi: int | None = None) -> list[Tag]:
        """Every tag in the field (a 16-slot search), optionally of one application family."""
        flags = self.flags | INVENTORY | (AFI if afi is not None else 0)
        count, uids = ctypes.c_int32(), buffer(128)
        self._call("CMD_ISO15693_Inventory16", flags, self._afi(afi), ctypes.byref(count), uids)
        return [Tag(None, bytes(uids[i * 8 : i * 8 + 8])) for i in range(count.value)]

    def inventory_one(self, afi: int | None = None) -> Tag:
        """One tag, answering in a single slot."""
        flags = self.flags | INVENTORY | ONE_SLOT | (AFI if afi is not None else 0)
        data = buffer(254)
        self._call("CMD_ISO15693_Inventory", flags, self._afi(afi), 0, bytes_in(b"", 8), data)
        return Tag(data[1], bytes(data[2:10]))

    def _uid(self, uid: bytes | None) -> tuple[int, ctypes.Array]:
        if uid is None:
            return self.flags, buffer(8)
        return self.flags | ADDRESSED, bytes_in(check_length("uid", uid, 8))

    def read(self, first: int, count: int = 1, uid: bytes | None = None) -> bytes:
        """count blocks (1-63, 4 bytes each) from block first (0-255); of the tag uid when given."""
        first, count = checked("first", first, U8), checked("count", count, (1, 63))
        flags, u = self._uid(uid)
        data = buffer(254)
        self._call("CMD_ISO15693_Read", flags, first, count, u, data)
        return bytes(data[: count * BLOCK_SIZE])

    def write(self, first: int, data: bytes, uid: bytes | None = None) -> None:
        """Writes whole 4-byte blocks from block first (0-255); to the tag uid when given."""
        first = checked("first", first, U8)
        data, count = _blocks(data)
        flags, u = self._uid(uid)
        self._call("CMD_ISO15693_Write", flags, first, count, u, bytes_in(data))

    def lock_block(self, block: int, uid: bytes | None = None) -> None:
        """Locks a block (0-255) for good."""
        block = checked("block", block, U8)
        flags, u = self._uid(uid)
        self._call("CMD_ISO15693_Lock_Block", flags, block, u)

    def stay_quiet(self, uid: bytes) -> None:
        """Sends the tag uid to the quiet state."""
        self._call("CMD_ISO15693_Stay_Quiet", self.flags | ADDRESSED, bytes_in(check_length("uid", uid, 8)))

    def select(self, uid: bytes) -> None:
        """Selects the tag uid."""
        self._call("CMD_ISO15693_Select", self.flags | ADDRESSED, bytes_in(check_length("uid", uid, 8)))

    def reset_to_ready(self, uid: bytes | None = None) -> None:
        """Returns the tag (uid, or the selected one) to the ready state."""
        flags, u = self._uid(uid)
        self._call("CMD_ISO15693_Reset_To_Ready", flags, u)

    def write_afi(self, afi: int, uid: bytes | None = None) -> None:
        """Writes the tag's application family identifier (0-255)."""
        afi = checked("afi", afi, U8)
        flags, u = self._uid(uid)
        self._call("CMD_ISO15693_Write_AFI", flags, afi, u)

    def system_information(self, uid: bytes | None = None) -> bytes:
        """The system information as the tag sends it (info flags, UID, DSFID, AFI, memory, IC)."""
        flags, u = self._uid(uid)
        data = buffer(254)
        self._call("CMD_ISO15693_GET_System_Information", flags, u, data)
        return bytes(data).rstrip(b"\0")


class MyD(Family):
    """my-d vicinity memory: 8-byte blocks."""

    def __init__(self, reader: "Reader", flags: int = HIGH_RATE) -> None:
        """The commands of reader with these request flags (0-255)."""
        super().__init__(reader)
        self.flags = checked("flags", flags, U8)

    def read(self, block: int, uid: bytes) -> bytes:
        """The 8 bytes of a block (0-255) of the tag uid."""
        block = checked("block", block, U8)
        data = buffer(254)
        self._call("CMD_Myd_read", self.flags | ADDRESSED, block, bytes_in(check_length("uid", uid, 8)), data)
        return bytes(data[:8])

    def write(self, block: int, data: bytes, uid: bytes) -> None:
        """Writes 8 bytes to a block (0-255) of the tag uid."""
        block = checked("block", block, U8)
        d = bytes_in(check_length("data", data, 8), 254)
        self._call("CMD_Myd_write", self.flags | ADDRESSED, block, bytes_in(check_length("uid", uid, 8)), d)
