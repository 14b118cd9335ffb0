"""SHC1102 cards: authentication and 4-byte pages."""

from __future__ import annotations

from ._call import U8, Family, check_length, checked
from ._native import buffer, bytes_in


class Shc1102(Family):
    """An SHC1102 card in the field."""

    def authenticate(self, key: bytes) -> None:
        """Authenticates with the card's 4-byte key."""
        self._call("SHC1102_Auth", bytes_in(check_length("key", key, 4)))

    def read(self, page: int) -> bytes:
        """The 4 bytes of a page (0-255)."""
        data = buffer(4)
        self._call("SHC1102_Read", checked("page", page, U8), data)
        return bytes(data)

    def write(self, page: int, data: bytes) -> None:
        """Writes 4 bytes to a page (0-255)."""
        self._call("SHC1102_Write", checked("page", page, U8), bytes_in(check_length("data", data, 4)))

    def halt(self) -> None:
        """Puts the card to HALT."""
        self._call("SHC1102_Halt")
