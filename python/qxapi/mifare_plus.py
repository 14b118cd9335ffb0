"""MIFARE Plus: personalisation in security level 0, level-3 authentication, reads and writes."""

from __future__ import annotations

import ctypes
from typing import TYPE_CHECKING

from ._call import U8, U16, Family, check_length, checked
from ._native import buffer, bytes_in

if TYPE_CHECKING:
    from .reader import Reader

PLUS_S = 0
PLUS_X = 1
_KEY_BLOCKS = 0x4000


def sector_key(sector: int, key_b: bool = False) -> int:
    """The block number of a sector's AES key (0x4000 + 2 × sector, + 1 for key B)."""
    return _KEY_BLOCKS + 2 * checked("sector", sector, (0, (U16[1] - _KEY_BLOCKS - 1) // 2)) + (1 if key_b else 0)


class MifarePlus(Family):
    """A MIFARE Plus card (after ISO 14443-4 activation) with this CID and card type (PLUS_S, PLUS_X)."""

    def __init__(self, reader: "Reader", cid: int = 0, card_type: int = PLUS_X) -> None:
        """The commands of reader to the card with this CID (0-255) and type (0-255)."""
        super().__init__(reader)
        self.cid = checked("cid", cid, U8)
        self.card_type = checked("card_type", card_type, U8)

    def write_perso(self, block_number: int, data: bytes) -> None:
        """Writes 16 bytes of personalisation data to a block number (16-bit) in security level 0."""
        block_number = checked("block_number", block_number, U16)
        self._call("MF_Plus_WritePerso", self.cid, block_number, bytes_in(check_length("data", data, 16)))

    def commit_perso(self) -> None:
        """Ends personalisation: the card moves to security level 1 or 3."""
        self._call("MF_Plus_CommitPerso", self.cid)

    def authenticate(self, block_number: int, aes_key: bytes) -> None:
        """First authentication in security level 3 with the key at block_number (16-bit)."""
        block_number = checked("block_number", block_number, U16)
        self._call("MF_Plus_FirstAuth", self.cid, block_number, bytes_in(check_length("aes_key", aes_key, 16)))

    def read(self, block_number: int, count: int = 1, mac_command: bool = True, plain: bool = False,
             mac_response: bool = True) -> bytes:
        """count blocks (1-15) from block_number (16-bit) in security level 3."""
        block_number, count = checked("block_number", block_number, U16), checked("count", count, (1, 15))
        data, n = buffer(254), ctypes.c_uint8()
        self._call("MF_Plus_SL3Read", self.cid, self.card_type, block_number, count, int(mac_command),
             int(plain), int(mac_response), data, ctypes.byref(n))
        return bytes(data[: n.value])

    def write(self, block_number: int, data: bytes, plain: bool = False, mac_response: bool = True) -> None:
        """Writes one 16-byte block at block_number (16-bit) in security level 3."""
        block_number = checked("block_number", block_number, U16)
        self._call("MF_Plus_SL3Write", self.cid, self.card_type, block_number, int(plain), int(mac_response),
             bytes_in(check_length("data", data, 16)))
