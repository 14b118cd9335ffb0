"""The exceptions of the binding: a library call that returned a non-zero result, and a multi-part
read that Reader.cancel() stopped."""

from __future__ import annotations

# The result of a multi-part read that QX_CancelReader stopped.
CANCELLED = -2

# Texts of the reader's status bytes and of the library's frame errors.
_MESSAGES = {
    -1: "bad argument, link not open, send failure or no reply",
    CANCELLED: "the read was cancelled",
    0x01: "input parameter value out of range",
    0x02: "reply frame error",
    0x03: "no selected port",
    0x04: "time out reply from reader",
    0x05: "communication sequence error",
    0x06: "reader received unknown command",
    0x07: "checksum error",
    0x08: "reply of unexpected length",
    0x09: "SAM card reply error",
    0x10: "no SAM card reply",
    0x11: "no card reply",
    0x12: "wrong CRC received from card",
    0x13: "wrong parity received from card",
    0x14: "wrong number of bits received from card",
    0x15: "wrong number of bytes received from card",
    0x16: "card reply error",
    0x17: "the block is locked or access is refused",
    0x18: "the card does not support the command",
    0x19: "the card does not support the command",
    0x1A: "the command format is wrong",
    0x1B: "ISO 15693 unknown error",
    0x1C: "ISO 15693 the masked block does not exist",
    0x1D: "unknown error",
    0x20: "no authentication possible",
    0x21: "wrong serial number read during anticollision",
    0x22: "card is not authenticated",
    0x23: "not a value block",
    0x24: "value operation failed",
}


def message_for(code: int) -> str:
    """The text for a result code of the library."""
    return _MESSAGES.get(code, f"reader status 0x{code & 0xFF:02X}")


class QXError(Exception):
    """A library call returned a non-zero result.

    ``code`` is the library's result (-1, a frame error or the reader's status byte; -2 comes as its
    subclass ReadCancelled), ``function`` the export that returned it and ``message`` its text.
    """

    def __init__(self, code: int, function: str = "", message: str | None = None) -> None:
        """The error of function's result code, with the code's text unless message is given."""
        self.code = code
        self.function = function
        self.message = message if message is not None else message_for(code)
        where = f"{function}: " if function else ""
        super().__init__(f"{where}{self.message} (result {code})")


class ReadCancelled(QXError):
    """A multi-part read that Reader.cancel() stopped before its next part (result -2).

    ``data`` holds the bytes that arrived before it stopped, in order from the start of the read, and
    stays valid: the part in flight was received whole, so the link is in step and the next command
    runs normally. A subclass of QXError, so code that catches QXError sees it too.
    """

    def __init__(self, function: str = "", data: bytes = b"") -> None:
        """The cancelled read of function, with the bytes it gathered."""
        self.data = bytes(data)
        super().__init__(CANCELLED, function, f"stopped: {len(self.data)} bytes received")


def error_for(code: int, function: str = "") -> QXError:
    """The exception for a non-zero result of function: ReadCancelled for -2, else QXError."""
    return ReadCancelled(function) if code == CANCELLED else QXError(code, function)
