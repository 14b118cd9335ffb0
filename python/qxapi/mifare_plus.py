"""MIFARE Plus: personalisation in security level 0, level-3 authentication, reads and writes."""

from __future__ import annotations

import ctypes

from ._call import Family, call, check_length
from ._native import buffer, bytes_in

PLUS_S = 0
PLUS_X = 1


def sector_key(sector: int, key_b: bool = False) -> int:
    """The block number of a sector's AES key (0x4000 + 2 × sector, + 1 for key B)."""
    return 0x4000 + 2 * sector + (1 if key_b else 0)


class MifarePlus(Family):
    def __init__(self, reader, cid: int = 0, card_type: int = PLUS_X) -> None:
        super().__init__(reader)
        self.cid = cid
        self.card_type = card_type

    def write_perso(self, block_number: int, data: bytes) -> None:
        call("MF_Plus_WritePerso", self._addr, self.cid, block_number, bytes_in(check_length("data", data, 16)))

    def commit_perso(self) -> None:
        call("MF_Plus_CommitPerso", self._addr, self.cid)

    def authenticate(self, block_number: int, aes_key: bytes) -> None:
        """First authentication in security level 3 with the key at block_number."""
        call("MF_Plus_FirstAuth", self._addr, self.cid, block_number, bytes_in(check_length("aes_key", aes_key, 16)))

    def read(self, block_number: int, count: int = 1, mac_command: bool = True, plain: bool = False,
             mac_response: bool = True) -> bytes:
        data, n = buffer(254), ctypes.c_uint8()
        call("MF_Plus_SL3Read", self._addr, self.cid, self.card_type, block_number, count, int(mac_command),
             int(plain), int(mac_response), data, ctypes.byref(n))
        return bytes(data[: n.value])

    def write(self, block_number: int, data: bytes, plain: bool = False, mac_response: bool = True) -> None:
        call("MF_Plus_SL3Write", self._addr, self.cid, self.card_type, block_number, int(plain), int(mac_response),
             bytes_in(check_length("data", data, 16)))
