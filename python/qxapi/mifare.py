"""MIFARE Classic (1K, 4K) and MIFARE Ultralight."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass

from ._call import I32, U8, Family, check_length, checked
from ._native import buffer, bytes_in

KEY_A = 0x60
KEY_B = 0x61
BLOCK_SIZE = 16
MAX_READ_BLOCKS = 4
MAX_WRITE_BLOCKS = 15
_LEVELS = (1, 3)


@dataclass(frozen=True)
class Selected:
    """A card after anticollision and select on cascade level 1."""

    uid: bytes
    atqa: bytes


def _blocks(data: bytes, most: int) -> tuple[bytes, int]:
    """data as whole 16-byte blocks, 1 to most of them, and their count."""
    data = bytes(data)
    if not data or len(data) % BLOCK_SIZE:
        check_length("data", data, BLOCK_SIZE)
    count = len(data) // BLOCK_SIZE
    if count > most:
        raise ValueError(f"data must be 1 to {most} blocks of {BLOCK_SIZE} bytes, got {count}")
    return data, count


class MifareClassic(Family):
    """Request, anticollision, select, keys, authentication, blocks and values."""

    def request(self, all_cards: bool = True) -> bytes:
        """Wakes the cards in the field (all, or only idle ones); returns the ATQA."""
        atqa = buffer(254)
        self._call("MF_Request", 0 if all_cards else 1, atqa)
        return bytes(atqa[:2])

    def anticollision(self, level: int = 1) -> bytes:
        """The 4 serial bytes of one card on cascade level 1, 2 or 3."""
        level = checked("level", level, _LEVELS)
        serial, extra = buffer(5), ctypes.c_uint8()
        self._call(("MF_Anticoll", "MF_Anticoll2", "MF_Anticoll3")[level - 1], serial, ctypes.byref(extra))
        return bytes(serial[:4])

    def select(self, serial: bytes, level: int = 1) -> None:
        """Selects the card with these 4 serial bytes on cascade level 1, 2 or 3."""
        level = checked("level", level, _LEVELS)
        self._call(("MF_Select", "MF_Select2", "MF_Select3")[level - 1], bytes_in(check_length("serial", serial, 4)))

    def activate(self) -> Selected:
        """Request, anticollision and select of one card (4-byte UID)."""
        atqa = self.request()
        uid = self.anticollision()
        self.select(uid)
        return Selected(uid, atqa)

    def halt(self) -> None:
        """Puts the selected card to HALT."""
        self._call("MF_Halt", 0)

    def load_key(self, key: bytes) -> None:
        """Loads a 6-byte key into the reader for the next authentication."""
        self._call("MF_LoadKey", bytes_in(check_length("key", key, 6)))

    def store_key(self, key_type: int, sector: int, key: bytes) -> None:
        """Stores a key for a sector (0-255) in the reader's key memory."""
        key_type, sector = checked("key_type", key_type, U8), checked("sector", sector, U8)
        self._call("MF_StoreKeyToEE", key_type, sector, bytes_in(check_length("key", key, 6)))

    def load_stored_key(self, key_type: int, sector: int) -> None:
        """Loads a key from the reader's key memory for the next authentication."""
        self._call("MF_LoadKeyFromEE", checked("key_type", key_type, U8), checked("sector", sector, U8))

    def authenticate(self, block: int, serial: bytes, key_type: int = KEY_A, key: bytes | None = None) -> None:
        """Authenticates the sector of block (0-255) (with key loaded first when given)."""
        block, key_type = checked("block", block, U8), checked("key_type", key_type, U8)
        if key is not None:
            self.load_key(key)
        self._call("MF_Auth", key_type, bytes_in(check_length("serial", serial, 4, 7), 8), block)

    def read(self, block: int, count: int = 1) -> bytes:
        """count (1-4) blocks from block (0-255), 16 bytes each."""
        block, count = checked("block", block, U8), checked("count", count, (1, MAX_READ_BLOCKS))
        data = buffer(BLOCK_SIZE * MAX_READ_BLOCKS)
        self._call("MF_Read", block, count, data)
        return bytes(data[: BLOCK_SIZE * count])

    def write(self, block: int, data: bytes) -> None:
        """Writes whole blocks (16 bytes each, up to 15 blocks) from block (0-255)."""
        block = checked("block", block, U8)
        data, count = _blocks(data, MAX_WRITE_BLOCKS)
        self._call("MF_Write", block, count, bytes_in(data))

    def init_value(self, block: int, value: int) -> None:
        """Makes block a value block holding value (32-bit signed)."""
        self._call("MF_InitValue", checked("block", block, U8), checked("value", value, I32))

    def read_value(self, block: int) -> int:
        """The value of a value block."""
        value = ctypes.c_int32()
        self._call("MF_ReadValue", checked("block", block, U8), ctypes.byref(value))
        return value.value

    def increment(self, block: int, amount: int) -> None:
        """Adds amount into the transfer buffer; transfer() stores it."""
        self._call("MF_Increment", checked("block", block, U8), checked("amount", amount, I32))

    def decrement(self, block: int, amount: int) -> None:
        """Subtracts amount into the transfer buffer; transfer() stores it."""
        self._call("MF_Decrement", checked("block", block, U8), checked("amount", amount, I32))

    def restore(self, block: int) -> None:
        """Loads a value block into the transfer buffer."""
        self._call("MF_Restore", checked("block", block, U8))

    def transfer(self, block: int) -> None:
        """Stores the transfer buffer into a value block."""
        self._call("MF_Transfer", checked("block", block, U8))

    def hl_read(self, block: int, count: int = 1, mode: int = 0, serial: bytes = bytes(4)) -> tuple[bytes, bytes]:
        """The reader's one-shot read (request, select, authenticate with its stored key inside the
        reader) of count (1-15) blocks; returns (serial of the card used, data)."""
        block, count = checked("block", block, U8), checked("count", count, (1, MAX_WRITE_BLOCKS))
        mode = checked("mode", mode, U8)
        s, data = bytes_in(check_length("serial", serial, 4)), buffer(254)
        self._call("MF_HLRead", mode, block, count, s, data)
        return bytes(s[:4]), bytes(data[: BLOCK_SIZE * count])


class Ultralight(Family):
    """MIFARE Ultralight: two cascade levels and 4-byte pages."""

    def activate(self) -> bytes:
        """Request, both cascade levels; returns the 7-byte UID."""
        atqa = buffer(254)
        self._call("MF_Request", 0, atqa)
        parts = []
        for anticoll, select in (("MF_UL_AnticollL1", "MF_UL_SelectL1"), ("MF_UL_AnticollL2", "MF_UL_SelectL2")):
            serial, check = buffer(4), ctypes.c_uint8()
            self._call(anticoll, serial, ctypes.byref(check))
            self._call(select, serial, check.value)
            parts.append(bytes(serial))
        return parts[0][1:4] + parts[1]

    def read(self, page: int) -> bytes:
        """Four pages (16 bytes) from page (0-255)."""
        data = buffer(16)
        self._call("MF_UL_Read", checked("page", page, U8), data)
        return bytes(data)

    def write(self, page: int, data: bytes) -> None:
        """Writes one 4-byte page (2-15); the reader reads it back."""
        self._call("MF_UL_Write", checked("page", page, I32), bytes_in(check_length("data", data, 4)))
