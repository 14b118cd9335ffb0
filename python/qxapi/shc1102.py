"""SHC1102 cards: authentication and 4-byte pages."""

from __future__ import annotations

from ._call import Family, call, check_length
from ._native import buffer, bytes_in


class Shc1102(Family):
    def authenticate(self, key: bytes) -> None:
        call("SHC1102_Auth", self._addr, bytes_in(check_length("key", key, 4)))

    def read(self, page: int) -> bytes:
        data = buffer(4)
        call("SHC1102_Read", self._addr, page, data)
        return bytes(data)

    def write(self, page: int, data: bytes) -> None:
        call("SHC1102_Write", self._addr, page, bytes_in(check_length("data", data, 4)))

    def halt(self) -> None:
        call("SHC1102_Halt", self._addr)
