"""Calling an export: its integer arguments checked first, and a non-zero result becomes a QXError."""

from __future__ import annotations

import operator
from typing import TYPE_CHECKING, Any, Callable

from . import _native
from .errors import QXError, error_for

if TYPE_CHECKING:
    from .reader import Reader

# The ranges the exports' integer arguments carry, inclusive. A value outside would be cut to the
# argument's width (or, for the 24-bit DESFire fields and the 12-bit device address, to the bytes the
# frame carries) and reach the reader as another number.
U4 = (0, 0x0F)
U8 = (0, 0xFF)
U16 = (0, 0xFFFF)
U24 = (0, 0xFFFFFF)
U32 = (0, 0xFFFFFFFF)
I32 = (-(1 << 31), (1 << 31) - 1)
ADDRESS = (0, 0x0FFF)
PORT = (1, 0xFFFF)

_functions: dict[str, Callable[..., int]] = {}


def checked(name: str, value: Any, bounds: tuple[int, int]) -> int:
    """value as an int when it is an integer within bounds; else ValueError (TypeError for a value that
    is no integer at all) naming the argument. Nothing has been sent when it raises."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, got {type(value).__name__}") from None
    low, high = bounds
    if number < low or number > high:
        raise ValueError(f"{name} must be {low} to {high}, got {number}")
    return number


def export(function: str) -> Callable[..., int]:
    """The export's ctypes function, looked up once and kept."""
    found = _functions.get(function)
    if found is None:
        found = _functions[function] = getattr(_native.library(), function)
    return found


def call(function: str, *args: Any) -> int:
    """Calls an export and returns 0, or raises QXError with its result."""
    result = (_functions.get(function) or export(function))(*args)
    if result != 0:
        raise error_for(result, function)
    return 0


def check_length(name: str, data: bytes, *lengths: int) -> bytes:
    """Refuses input of the wrong length before anything is sent (the library's argument error)."""
    data = bytes(data)
    if len(data) not in lengths:
        wanted = " or ".join(str(n) for n in lengths)
        raise QXError(1, name, f"{name} needs {wanted} bytes, got {len(data)}")
    return data


class Family:
    """The commands of one card family, sent to a reader's device address on its link."""

    def __init__(self, reader: "Reader") -> None:
        """Binds the family to reader (a Reader)."""
        self._reader = reader

    def _call(self, function: str, *args: Any) -> int:
        """Calls an export on the reader with its device address first; see Reader._run."""
        return self._reader._run(function, *args)
