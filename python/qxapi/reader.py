"""A reader on one link: its services and, as attributes, the commands of each card family."""

from __future__ import annotations

import ctypes
import threading
import time
import weakref
from contextlib import contextmanager
from dataclasses import dataclass
from functools import cached_property
from typing import Any, Callable, Iterator, Optional

from . import _native
from ._call import ADDRESS, I32, PORT, U8, U16, _functions, check_length, checked, export
from ._native import buffer, bytes_in
from .autoread import AutoRead, AutoReadReport, stop_reader
from .desfire import Desfire
from .errors import QXError, error_for
from .iso14443 import Iso14443_4, TypeB
from .iso15693 import Iso15693, MyD
from .mifare import MifareClassic, Ultralight
from .mifare_plus import MifarePlus
from .pn532 import Iso7816, Pn532
from .shc1102 import Shc1102

SERIAL, USB, UDP = 0, 1, 2
_MAX_USB_INDEX = 126
_DEFAULT_READER = 0
# A reader object another thread is inside a call on cannot be destroyed; its close waits this long.
_CLOSE_WAIT_S = 5.0


class _Scratch(threading.local):
    """Output buffers of the frequent calls, one set per thread and reused (the library fills them
    before they are read)."""

    def __init__(self) -> None:
        self.version = ctypes.create_string_buffer(255)


_scratch = _Scratch()


def api_version() -> str:
    """The library's version text."""
    text = ctypes.create_string_buffer(64)
    _native.library().GetVersionAPI(text)
    return text.value.decode("latin-1")


def _last_error() -> str:
    """Why the calling thread's reader object's last open or reader call failed."""
    text = ctypes.create_string_buffer(256)
    _native.library().QX_GetLastError(text, len(text))
    return text.value.decode("latin-1")


def _destroy(reader: int) -> None:
    """Ends the reader object's auto-read and destroys it (closing its links); waits while another
    thread is inside a call on it."""
    stop_reader(reader)
    lib = _native.library()
    deadline = time.monotonic() + _CLOSE_WAIT_S
    while lib.QX_DestroyReader(reader) != 0 and time.monotonic() < deadline:
        time.sleep(0.01)


@dataclass(frozen=True)
class ReaderSerial:
    """The reader's serial number (8 bytes) and the address it derives from it."""

    address: int
    serial: bytes


class Reader:
    """One reader, opened with ``Reader.serial``, ``Reader.udp`` or ``Reader.usb``.

    Each Reader owns a reader object of the library, with its own link: several Readers may be open at
    once, and used from several threads (two threads on one Reader take turns). ``address`` is the
    reader's device address (0 for a single reader, at most 4095). Every command raises QXError for a
    non-zero result, and ValueError, before anything is sent, for an integer argument outside what the
    command carries; any call on a closed Reader raises QXError.
    """

    def __init__(self, link: int, address: int = 0) -> None:
        """A Reader with no link open yet, for link (SERIAL, USB or UDP); the class methods open one."""
        self.link = link
        self.address = address
        self._closed = False
        self._auto_read: Optional[AutoRead] = None
        self._id = _native.library().QX_CreateReader()
        if self._id < 0:
            raise QXError(-1, "QX_CreateReader", "no reader object")
        self._finalizer = weakref.finalize(self, _destroy, self._id)

    @property
    def address(self) -> int:
        """The device address the commands go to (0-4095)."""
        return self._address

    @address.setter
    def address(self, value: int) -> None:
        self._address = checked("address", value, ADDRESS)

    @property
    def closed(self) -> bool:
        """Whether close() has been called."""
        return self._closed

    def _run(self, function: str, *args: Any) -> int:
        """Calls an export with the device address first, with this reader's library object current
        for the calling thread (the default reader again after it); returns 0, or raises QXError."""
        if self._closed:
            raise QXError(-1, function, "the reader is closed")
        fn = _functions.get(function) or export(function)
        use = _functions.get("QX_UseReader") or export("QX_UseReader")
        use(self._id)
        try:
            result = fn(self._address, *args)
        finally:
            use(_DEFAULT_READER)
        if result != 0:
            raise error_for(result, function)
        return 0

    @contextmanager
    def current(self) -> Iterator[int]:
        """Makes this reader's library object the calling thread's current one for the block, for code
        that calls the library's exports itself; yields the device address."""
        if self._closed:
            raise QXError(-1, "QX_UseReader", "the reader is closed")
        lib = _native.library()
        lib.QX_UseReader(self._id)
        try:
            yield self._address
        finally:
            lib.QX_UseReader(_DEFAULT_READER)

    def cancel(self) -> None:
        """Stops the multi-part read running on this reader (``desfire.read_data``,
        ``desfire.read_records``) before its next part: that read then raises ReadCancelled, with the
        bytes that arrived as its ``data``. Returns at once; meant to be called from another thread
        than the one waiting in the read. A cancel while no read runs stops nothing later."""
        if self._closed:
            raise QXError(-1, "QX_CancelReader", "the reader is closed")
        result = (_functions.get("QX_CancelReader") or export("QX_CancelReader"))(self._id)
        if result != 0:
            raise error_for(result, "QX_CancelReader")

    # ---- opening and closing -------------------------------------------------------------------

    @classmethod
    def _open(cls, link: int, address: int, target: str) -> "Reader":
        reader = cls(link, address)
        try:
            with reader.current():
                if _native.library().QX_OpenTarget(target.encode("utf-8")) != 0:
                    raise QXError(-1, "QX_OpenTarget", f"{target}: {_last_error() or 'the link does not open'}")
        except BaseException:
            reader.close()
            raise
        return reader

    @classmethod
    def serial(cls, port: str, baud: int = 115200, address: int = 0) -> "Reader":
        """A reader on a serial port: "COM1" (see QXAPI_COM<n>) or a device path such as "/dev/ttyUSB0"."""
        checked("baud", baud, (1, I32[1]))
        checked("address", address, ADDRESS)
        return cls._open(SERIAL, address, f"{port}:baud={baud}")

    @classmethod
    def udp(cls, host: str, port: int, local_port: int = 0, address: int = 0) -> "Reader":
        """A network reader at host:port; replies come to local_port (0: any free port)."""
        checked("port", port, PORT)
        checked("local_port", local_port, U16)
        checked("address", address, ADDRESS)
        return cls._open(UDP, address, f"udp:{host}:{port}:{local_port}")

    @classmethod
    def usb(cls, index: int = 0, address: int = 0) -> "Reader":
        """The index-th USB reader found (0-126; simulated readers from QXAPI_USB_DIR come first)."""
        checked("index", index, (0, _MAX_USB_INDEX))
        checked("address", address, ADDRESS)
        return cls._open(USB, address, f"usb:{index}")

    def close(self) -> None:
        """Ends auto-read, closes the link and frees the library's reader object; closing twice does
        nothing."""
        if self._closed:
            return
        self._closed = True
        self._finalizer()

    def __enter__(self) -> "Reader":
        """The reader itself; it is closed when the block ends."""
        return self

    def __exit__(self, *exc: Any) -> None:
        """Closes the reader."""
        self.close()

    # ---- reader services -----------------------------------------------------------------------

    def version(self) -> str:
        """The reader's firmware version text."""
        text = _scratch.version
        self._run("GetVersionNum", text)
        return text.value.decode("latin-1")

    def serial_number(self) -> ReaderSerial:
        """The reader's 8-byte serial number and the address it derives from it."""
        address, serial = ctypes.c_int32(), buffer(254)
        self._run("GetSerialNum", ctypes.byref(address), serial)
        return ReaderSerial(address.value, bytes(serial[:8]))

    def set_serial_number(self, serial: bytes) -> None:
        """Gives the reader a new 8-byte serial number."""
        self._run("SetSerialNum", bytes_in(check_length("serial", serial, 8)))

    def set_address(self, new_address: int, serial: bytes | None = None) -> int:
        """Gives the reader (or, with serial, only the reader with that serial) a new address (0-255);
        returns the address the reader reports, which later commands go to."""
        value = ctypes.c_uint8(checked("new_address", new_address, U8))
        mode, s = (0, buffer(8)) if serial is None else (1, bytes_in(check_length("serial", serial, 8)))
        self._run("SetDeviceAddress", ctypes.byref(value), mode, s)
        self.address = value.value
        return value.value

    def user_info(self) -> bytes:
        """The 32 bytes of user information the reader keeps."""
        info = buffer(254)
        self._run("GetUserInfo", info)
        return bytes(info[:32])

    def set_user_info(self, info: bytes) -> None:
        """Stores up to 32 bytes of user information (zero-padded)."""
        info = bytes(info)
        if len(info) > 32:
            raise QXError(-1, "SetUserInfo", f"user information takes at most 32 bytes, got {len(info)}")
        self._run("SetUserInfo", bytes_in(info, 32))

    def set_leds(self, led1: bool, led2: bool) -> None:
        """Turns the reader's two LEDs on or off."""
        self._run("SetLED", int(led1) | int(led2) << 1)

    def beep(self, mode: int = 1, pattern: bytes = bytes(5)) -> None:
        """Buzzer mode (0-255) and its 5-byte pattern (first on, first off, second on, second off, cycles)."""
        self._run("ActiveBuzzer", checked("mode", mode, U8), bytes_in(check_length("pattern", pattern, 5)))

    def rf_field(self, on: bool) -> None:
        """Turns the reader's RF field on or off."""
        self._run("RF_Field", 1 if on else 0)

    def reset(self) -> None:
        """Resets the reader."""
        self._run("ReaderReset")

    def output_settings(self) -> bytes:
        """The 11-byte output settings record (Wiegand and serial card reports)."""
        record = buffer(254)
        self._run("GetWiegandMode", record)
        return bytes(record[:11])

    def set_output_settings(self, record: bytes) -> None:
        """Stores the 11-byte output settings record."""
        self._run("WiegandMode", bytes_in(check_length("record", record, 11)))

    def set_output_status(self, status: int) -> None:
        """Sets the output status byte (0-255) of the card reports."""
        self._run("SetWiegandStatus", checked("status", status, U8))

    def command(self, code: int, payload: bytes = b"", wait: bool = True, time_byte: int = 0) -> bytes:
        """Any command code (0-255) with its payload and time byte (0-255); returns the reply's data
        field (status byte first), or nothing when wait is false."""
        code = checked("code", code, U8)
        time_byte = checked("time_byte", time_byte, U8)
        payload = bytes(payload)
        if len(payload) > 253:
            raise QXError(-1, "GenericCMD", f"a payload takes at most 253 bytes, got {len(payload)}")
        block = bytes_in(bytes([code, 0, time_byte]) + payload, 256)
        length = ctypes.c_int32(len(payload) + 1)
        self._run("GenericCMD", 1 if wait else 0, block, ctypes.byref(length))
        return bytes(block[: max(length.value, 0)]) if wait else b""

    # ---- auto-read -----------------------------------------------------------------------------

    def auto_read(self, callback: Optional[Callable[[AutoReadReport], None]] = None) -> AutoRead:
        """Auto-read mode on this reader as a context manager: iterate over it or give a callback. Any
        command ends it."""
        if self._auto_read is not None:
            self._auto_read.stop()
        self._auto_read = AutoRead(callback, self)
        return self._auto_read

    # ---- card families -------------------------------------------------------------------------

    @cached_property
    def mifare(self) -> MifareClassic:
        """MIFARE Classic commands."""
        return MifareClassic(self)

    @cached_property
    def ultralight(self) -> Ultralight:
        """MIFARE Ultralight commands."""
        return Ultralight(self)

    @cached_property
    def iso14443_4(self) -> Iso14443_4:
        """ISO 14443-4 activation."""
        return Iso14443_4(self)

    @cached_property
    def desfire(self) -> Desfire:
        """DESFire EV1 commands (CID 0)."""
        return Desfire(self)

    @cached_property
    def mifare_plus(self) -> MifarePlus:
        """MIFARE Plus commands (CID 0)."""
        return MifarePlus(self)

    @cached_property
    def type_b(self) -> TypeB:
        """ISO 14443 Type B commands."""
        return TypeB(self)

    @cached_property
    def iso15693(self) -> Iso15693:
        """ISO 15693 commands."""
        return Iso15693(self)

    @cached_property
    def myd(self) -> MyD:
        """my-d vicinity memory commands."""
        return MyD(self)

    @cached_property
    def shc1102(self) -> Shc1102:
        """SHC1102 commands."""
        return Shc1102(self)

    @cached_property
    def pn532(self) -> Pn532:
        """PN532 commands."""
        return Pn532(self)

    def iso7816(self, slot: int = 0) -> Iso7816:
        """The contact card or SAM in the reader's slot (0-255)."""
        return Iso7816(self, slot)
