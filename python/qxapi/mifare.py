"""MIFARE Classic (1K, 4K) and MIFARE Ultralight."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass

from ._call import Family, call, check_length
from ._native import buffer, bytes_in

KEY_A = 0x60
KEY_B = 0x61
BLOCK_SIZE = 16


@dataclass(frozen=True)
class Selected:
    """A card after anticollision and select on cascade level 1."""

    uid: bytes
    atqa: bytes


class MifareClassic(Family):
    """Request, anticollision, select, keys, authentication, blocks and values."""

    def request(self, all_cards: bool = True) -> bytes:
        """Wakes the cards in the field (all, or only idle ones); returns the ATQA."""
        atqa = buffer(254)
        call("MF_Request", self._addr, 0 if all_cards else 1, atqa)
        return bytes(atqa[:2])

    def anticollision(self, level: int = 1) -> bytes:
        """The 4 serial bytes of one card on cascade level 1, 2 or 3."""
        serial, extra = buffer(5), ctypes.c_uint8()
        call(("MF_Anticoll", "MF_Anticoll2", "MF_Anticoll3")[level - 1], self._addr, serial, ctypes.byref(extra))
        return bytes(serial[:4])

    def select(self, serial: bytes, level: int = 1) -> None:
        call(("MF_Select", "MF_Select2", "MF_Select3")[level - 1], self._addr, bytes_in(check_length("serial", serial, 4)))

    def activate(self) -> Selected:
        """Request, anticollision and select of one card (4-byte UID)."""
        atqa = self.request()
        uid = self.anticollision()
        self.select(uid)
        return Selected(uid, atqa)

    def halt(self) -> None:
        call("MF_Halt", self._addr, 0)

    def load_key(self, key: bytes) -> None:
        """Loads a 6-byte key into the reader for the next authentication."""
        call("MF_LoadKey", self._addr, bytes_in(check_length("key", key, 6)))

    def store_key(self, key_type: int, sector: int, key: bytes) -> None:
        """Stores a key for a sector in the reader's key memory."""
        call("MF_StoreKeyToEE", self._addr, key_type, sector, bytes_in(check_length("key", key, 6)))

    def load_stored_key(self, key_type: int, sector: int) -> None:
        call("MF_LoadKeyFromEE", self._addr, key_type, sector)

    def authenticate(self, block: int, serial: bytes, key_type: int = KEY_A, key: bytes | None = None) -> None:
        """Authenticates the sector of block (with key loaded first when given)."""
        if key is not None:
            self.load_key(key)
        call("MF_Auth", self._addr, key_type, bytes_in(check_length("serial", serial, 4, 7), 8), block)

    def read(self, block: int, count: int = 1) -> bytes:
        """count (1-4) blocks from block, 16 bytes each."""
        data = buffer(BLOCK_SIZE * 4)
        call("MF_Read", self._addr, block, count, data)
        return bytes(data[: BLOCK_SIZE * count])

    def write(self, block: int, data: bytes) -> None:
        """Writes whole blocks (16 bytes each, up to 15 blocks) from block."""
        data = bytes(data)
        if not data or len(data) % BLOCK_SIZE:
            check_length("data", data, BLOCK_SIZE)
        call("MF_Write", self._addr, block, len(data) // BLOCK_SIZE, bytes_in(data))

    def init_value(self, block: int, value: int) -> None:
        call("MF_InitValue", self._addr, block, value)

    def read_value(self, block: int) -> int:
        value = ctypes.c_int32()
        call("MF_ReadValue", self._addr, block, ctypes.byref(value))
        return value.value

    def increment(self, block: int, amount: int) -> None:
        """Adds amount into the transfer buffer; transfer() stores it."""
        call("MF_Increment", self._addr, block, amount)

    def decrement(self, block: int, amount: int) -> None:
        call("MF_Decrement", self._addr, block, amount)

    def restore(self, block: int) -> None:
        call("MF_Restore", self._addr, block)

    def transfer(self, block: int) -> None:
        call("MF_Transfer", self._addr, block)

    def hl_read(self, block: int, count: int = 1, mode: int = 0, serial: bytes = bytes(4)) -> tuple[bytes, bytes]:
        """The reader's one-shot read (request, select, authenticate with its stored key inside the
        reader); returns (serial of the card used, data)."""
        s, data = bytes_in(check_length("serial", serial, 4)), buffer(BLOCK_SIZE * 4)
        call("MF_HLRead", self._addr, mode, block, count, s, data)
        return bytes(s[:4]), bytes(data[: BLOCK_SIZE * count])


class Ultralight(Family):
    """MIFARE Ultralight: two cascade levels and 4-byte pages."""

    def activate(self) -> bytes:
        """Request, both cascade levels; returns the 7-byte UID."""
        atqa = buffer(254)
        call("MF_Request", self._addr, 0, atqa)
        parts = []
        for anticoll, select in (("MF_UL_AnticollL1", "MF_UL_SelectL1"), ("MF_UL_AnticollL2", "MF_UL_SelectL2")):
            serial, check = buffer(4), ctypes.c_uint8()
            call(anticoll, self._addr, serial, ctypes.byref(check))
            call(select, self._addr, serial, check.value)
            parts.append(bytes(serial))
        return parts[0][1:4] + parts[1]

    def read(self, page: int) -> bytes:
        """Four pages (16 bytes) from page."""
        data = buffer(16)
        call("MF_UL_Read", self._addr, page, data)
        return bytes(data)

    def write(self, page: int, data: bytes) -> None:
        """Writes one 4-byte page (2-15); the reader reads it back."""
        call("MF_UL_Write", self._addr, page, bytes_in(check_length("data", data, 4)))
