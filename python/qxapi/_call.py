"""Calling an export: a non-zero result becomes a QXError."""

from __future__ import annotations

from . import _native
from .errors import QXError


def call(function: str, *args) -> int:
    """Calls an export and returns 0, or raises QXError with its result."""
    result = getattr(_native.library(), function)(*args)
    if result != 0:
        raise QXError(result, function)
    return result


def check_length(name: str, data: bytes, *lengths: int) -> bytes:
    """Refuses input of the wrong length before anything is sent (the library's argument error)."""
    data = bytes(data)
    if len(data) not in lengths:
        wanted = " or ".join(str(n) for n in lengths)
        raise QXError(1, name, f"{name} needs {wanted} bytes, got {len(data)}")
    return data


class Family:
    """The commands of one card family, bound to a reader's device address."""

    def __init__(self, reader) -> None:
        self._reader = reader

    @property
    def _addr(self) -> int:
        return self._reader.address
