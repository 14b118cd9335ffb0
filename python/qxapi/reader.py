"""A reader on one link: its services and, as attributes, the commands of each card family."""

from __future__ import annotations

import ctypes
import os
import socket
import threading
from dataclasses import dataclass
from functools import cached_property
from typing import Callable, Optional

from . import _native
from ._call import call, check_length
from ._native import buffer, bytes_in
from .autoread import AutoRead, AutoReadReport
from .desfire import Desfire
from .errors import QXError
from .iso14443 import Iso14443_4, TypeB
from .iso15693 import Iso15693, MyD
from .mifare import MifareClassic, Ultralight
from .mifare_plus import MifarePlus
from .pn532 import Iso7816, Pn532
from .shc1102 import Shc1102

SERIAL, USB, UDP = 0, 1, 2

# A device path is reached through this port number's variable (QXAPI_COM99=/dev/ttyUSB0).
_PATH_PORT = 99

# The library holds one link of each kind and one current link for the whole process.
_open_lock = threading.Lock()
_open_reader: Optional["Reader"] = None


def api_version() -> str:
    """The library's version text."""
    text = ctypes.create_string_buffer(64)
    _native.library().GetVersionAPI(text)
    return text.value.decode("latin-1")


@dataclass(frozen=True)
class ReaderSerial:
    address: int
    serial: bytes  # 8 bytes


class Reader:
    """One reader, opened with ``Reader.serial``, ``Reader.udp`` or ``Reader.usb``.

    The library keeps one current link for the whole process, so one Reader is open at a time.
    ``address`` is the reader's device address (0 for a single reader). Every command raises
    QXError for a non-zero result.
    """

    def __init__(self, link: int, address: int = 0) -> None:
        self.link = link
        self.address = address
        self._closed = False
        self._auto_read: Optional[AutoRead] = None

    # ---- opening and closing -------------------------------------------------------------------

    @classmethod
    def _claim(cls, reader: "Reader", opener: Callable[[], None]) -> "Reader":
        global _open_reader
        with _open_lock:
            if _open_reader is not None:
                raise QXError(-1, "open", "another Reader is open in this process; close it first")
            call("QX_SetCommunicationType", reader.link)
            opener()
            _open_reader = reader
        return reader

    @classmethod
    def serial(cls, port: str, baud: int = 115200, address: int = 0) -> "Reader":
        """A reader on a serial port: "COM1" (see QXAPI_COM<n>) or a device path such as "/dev/ttyUSB0"."""
        if port.startswith("/"):
            os.environ[f"QXAPI_COM{_PATH_PORT}"] = port
            port = f"COM{_PATH_PORT}"
        return cls._claim(cls(SERIAL, address), lambda: call("OpenComm", port.encode("latin-1"), baud))

    @classmethod
    def udp(cls, host: str, port: int, local_port: int = 0, address: int = 0) -> "Reader":
        """A network reader at host:port; replies come to local_port (0: any free port)."""
        try:
            ip = socket.gethostbyname(host)
        except OSError as error:
            raise QXError(-1, "QX_SetRemoteIPPort", f"cannot resolve {host}: {error}") from None
        if not (0 <= local_port <= 65535 and 1 <= port <= 65535):
            raise QXError(-1, "QX_UDPRun", "UDP ports are 1-65535 (local port 0: any)")

        def opener() -> None:
            call("QX_UDPRun", local_port)
            try:
                call("QX_SetRemoteIPPort", ip.encode("ascii"), port)
            except QXError:
                _native.library().QX_UDPStop()
                raise

        return cls._claim(cls(UDP, address), opener)

    @classmethod
    def usb(cls, index: int = 0, address: int = 0) -> "Reader":
        """The index-th USB reader found (simulated readers from QXAPI_USB_DIR come first)."""

        def opener() -> None:
            found = _native.library().SearchAndOpenUSBPorts()
            if index < 0 or index >= found:
                _native.library().CloseUSBPorts()
                raise QXError(-1, "SearchAndOpenUSBPorts", f"no USB reader {index} (found {found})")
            call("UsingUSBPort", index)

        return cls._claim(cls(USB, address), opener)

    def close(self) -> None:
        """Ends auto-read and closes the link; closing twice does nothing."""
        global _open_reader
        with _open_lock:
            if self._closed:
                return
            self._closed = True
            if self._auto_read is not None:
                self._auto_read.stop()
            lib = _native.library()
            {SERIAL: lib.CloseComm, UDP: lib.QX_UDPStop, USB: lib.CloseUSBPorts}[self.link]()
            if _open_reader is self:
                _open_reader = None

    def __enter__(self) -> "Reader":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    # ---- reader services -----------------------------------------------------------------------

    def version(self) -> str:
        """The reader's firmware version text."""
        text = buffer(255)
        call("GetVersionNum", self.address, text)
        return bytes(text).split(b"\0", 1)[0].decode("latin-1")

    def serial_number(self) -> ReaderSerial:
        address, serial = ctypes.c_int32(), buffer(254)
        call("GetSerialNum", self.address, ctypes.byref(address), serial)
        return ReaderSerial(address.value, bytes(serial[:8]))

    def set_serial_number(self, serial: bytes) -> None:
        call("SetSerialNum", self.address, bytes_in(check_length("serial", serial, 8)))

    def set_address(self, new_address: int, serial: bytes | None = None) -> int:
        """Gives the reader (or, with serial, only the reader with that serial) a new address."""
        value = ctypes.c_uint8(new_address)
        mode, s = (0, buffer(8)) if serial is None else (1, bytes_in(check_length("serial", serial, 8)))
        call("SetDeviceAddress", self.address, ctypes.byref(value), mode, s)
        self.address = value.value
        return value.value

    def user_info(self) -> bytes:
        info = buffer(254)
        call("GetUserInfo", self.address, info)
        return bytes(info[:32])

    def set_user_info(self, info: bytes) -> None:
        """Stores up to 32 bytes of user information (zero-padded)."""
        info = bytes(info)
        if len(info) > 32:
            raise QXError(-1, "SetUserInfo", f"user information takes at most 32 bytes, got {len(info)}")
        call("SetUserInfo", self.address, bytes_in(info, 32))

    def set_leds(self, led1: bool, led2: bool) -> None:
        call("SetLED", self.address, int(led1) | int(led2) << 1)

    def beep(self, mode: int = 1, pattern: bytes = bytes(5)) -> None:
        """Buzzer mode and its 5-byte pattern (first on, first off, second on, second off, cycles)."""
        call("ActiveBuzzer", self.address, mode, bytes_in(check_length("pattern", pattern, 5)))

    def rf_field(self, on: bool) -> None:
        call("RF_Field", self.address, 1 if on else 0)

    def reset(self) -> None:
        call("ReaderReset", self.address)

    def output_settings(self) -> bytes:
        """The 11-byte output settings record (Wiegand and serial card reports)."""
        record = buffer(254)
        call("GetWiegandMode", self.address, record)
        return bytes(record[:11])

    def set_output_settings(self, record: bytes) -> None:
        call("WiegandMode", self.address, bytes_in(check_length("record", record, 11)))

    def set_output_status(self, status: int) -> None:
        call("SetWiegandStatus", self.address, status)

    def command(self, code: int, payload: bytes = b"", wait: bool = True, time_byte: int = 0) -> bytes:
        """Any command code with its payload; returns the reply's data field (status byte first)."""
        payload = bytes(payload)
        if len(payload) > 253:
            raise QXError(-1, "GenericCMD", f"a payload takes at most 253 bytes, got {len(payload)}")
        block = bytes_in(bytes([code & 0xFF, 0, time_byte & 0xFF]) + payload, 256)
        length = ctypes.c_int32(len(payload) + 1)
        call("GenericCMD", self.address, 1 if wait else 0, block, ctypes.byref(length))
        return bytes(block[: max(length.value, 0)]) if wait else b""

    # ---- auto-read -----------------------------------------------------------------------------

    def auto_read(self, callback: Optional[Callable[[AutoReadReport], None]] = None) -> AutoRead:
        """Auto-read mode as a context manager: iterate over it or give a callback. Any command ends it."""
        if self._auto_read is not None:
            self._auto_read.stop()
        self._auto_read = AutoRead(callback)
        return self._auto_read

    # ---- card families -------------------------------------------------------------------------

    @cached_property
    def mifare(self) -> MifareClassic:
        return MifareClassic(self)

    @cached_property
    def ultralight(self) -> Ultralight:
        return Ultralight(self)

    @cached_property
    def iso14443_4(self) -> Iso14443_4:
        return Iso14443_4(self)

    @cached_property
    def desfire(self) -> Desfire:
        return Desfire(self)

    @cached_property
    def mifare_plus(self) -> MifarePlus:
        return MifarePlus(self)

    @cached_property
    def type_b(self) -> TypeB:
        return TypeB(self)

    @cached_property
    def iso15693(self) -> Iso15693:
        return Iso15693(self)

    @cached_property
    def myd(self) -> MyD:
        return MyD(self)

    @cached_property
    def shc1102(self) -> Shc1102:
        return Shc1102(self)

    @cached_property
    def pn532(self) -> Pn532:
        return Pn532(self)

    def iso7816(self, slot: int = 0) -> Iso7816:
        return Iso7816(self, slot)
