"""A reader on one link: its services and, as attributes, the commands of each card family."""

from __future__ import annotations

import ctypes
import os
import socket
import threading
from dataclasses import dataclass
from functools import cached_property
from typing import Any, Callable, Optional

from . import _native
from ._call import ADDRESS, I32, PORT, U8, U16, call, check_length, checked
from ._native import buffer, bytes_in
from .autoread import AutoRead, AutoReadReport, stop_registered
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


@dataclass(frozen=True)
class ReaderSerial:
    """The reader's serial number (8 bytes) and the address it derives from it."""

    address: int
    serial: bytes


class Reader:
    """One reader, opened with ``Reader.serial``, ``Reader.udp`` or ``Reader.usb``.

    The library keeps one current link for the whole process, so one Reader is open at a time.
    ``address`` is the reader's device address (0 for a single reader, at most 4095). Every command
    raises QXError for a non-zero result, and ValueError, before anything is sent, for an integer
    argument outside what the command carries.
    """

    def __init__(self, link: int, address: int = 0) -> None:
        """A Reader on link (SERIAL, USB or UDP); use the class methods to open one."""
        self.link = link
        self.address = address
        self._closed = False
        self._auto_read: Optional[AutoRead] = None

    @property
    def address(self) -> int:
        """The device address the commands go to (0-4095)."""
        return self._address

    @address.setter
    def address(self, value: int) -> None:
        self._address = checked("address", value, ADDRESS)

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
        checked("baud", baud, (1, I32[1]))
        reader = cls(SERIAL, address)
        if port.startswith("/"):
            os.environ[f"QXAPI_COM{_PATH_PORT}"] = port
            port = f"COM{_PATH_PORT}"
        return cls._claim(reader, lambda: call("OpenComm", port.encode("latin-1"), baud))

    @classmethod
    def udp(cls, host: str, port: int, local_port: int = 0, address: int = 0) -> "Reader":
        """A network reader at host:port; replies come to local_port (0: any free port)."""
        checked("port", port, PORT)
        checked("local_port", local_port, U16)
        reader = cls(UDP, address)
        try:
            ip = socket.gethostbyname(host)
        except OSError as error:
            raise QXError(-1, "QX_SetRemoteIPPort", f"cannot resolve {host}: {error}") from None

        def opener() -> None:
            call("QX_UDPRun", local_port)
            try:
                call("QX_SetRemoteIPPort", ip.encode("ascii"), port)
            except QXError:
                _native.library().QX_UDPStop()
                raise

        return cls._claim(reader, opener)

    @classmethod
    def usb(cls, index: int = 0, address: int = 0) -> "Reader":
        """The index-th USB reader found (simulated readers from QXAPI_USB_DIR come first)."""
        checked("index", index, (0, I32[1]))
        reader = cls(USB, address)

        def opener() -> None:
            found = _native.library().SearchAndOpenUSBPorts()
            if index >= found:
                _native.library().CloseUSBPorts()
                raise QXError(-1, "SearchAndOpenUSBPorts", f"no USB reader {index} (found {found})")
            call("UsingUSBPort", index)

        return cls._claim(reader, opener)

    def close(self) -> None:
        """Ends auto-read and closes the link; closing twice does nothing."""
        global _open_reader
        with _open_lock:
            if self._closed:
                return
            self._closed = True
            if self._auto_read is not None:
                self._auto_read.stop()
            stop_registered()
            lib = _native.library()
            {SERIAL: lib.CloseComm, UDP: lib.QX_UDPStop, USB: lib.CloseUSBPorts}[self.link]()
            if _open_reader is self:
                _open_reader = None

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
        call("GetVersionNum", self._address, text)
        return text.value.decode("latin-1")

    def serial_number(self) -> ReaderSerial:
        """The reader's 8-byte serial number and the address it derives from it."""
        address, serial = ctypes.c_int32(), buffer(254)
        call("GetSerialNum", self.address, ctypes.byref(address), serial)
        return ReaderSerial(address.value, bytes(serial[:8]))

    def set_serial_number(self, serial: bytes) -> None:
        """Gives the reader a new 8-byte serial number."""
        call("SetSerialNum", self.address, bytes_in(check_length("serial", serial, 8)))

    def set_address(self, new_address: int, serial: bytes | None = None) -> int:
        """Gives the reader (or, with serial, only the reader with that serial) a new address (0-255);
        returns the address the reader reports, which later commands go to."""
        value = ctypes.c_uint8(checked("new_address", new_address, U8))
        mode, s = (0, buffer(8)) if serial is None else (1, bytes_in(check_length("serial", serial, 8)))
        call("SetDeviceAddress", self.address, ctypes.byref(value), mode, s)
        self.address = value.value
        return value.value

    def user_info(self) -> bytes:
        """The 32 bytes of user information the reader keeps."""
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
        """Turns the reader's two LEDs on or off."""
        call("SetLED", self.address, int(led1) | int(led2) << 1)

    def beep(self, mode: int = 1, pattern: bytes = bytes(5)) -> None:
        """Buzzer mode (0-255) and its 5-byte pattern (first on, first off, second on, second off, cycles)."""
        call("ActiveBuzzer", self.address, checked("mode", mode, U8), bytes_in(check_length("pattern", pattern, 5)))

    def rf_field(self, on: bool) -> None:
        """Turns the reader's RF field on or off."""
        call("RF_Field", self.address, 1 if on else 0)

    def reset(self) -> None:
        """Resets the reader."""
        call("ReaderReset", self.address)

    def output_settings(self) -> bytes:
        """The 11-byte output settings record (Wiegand and serial card reports)."""
        record = buffer(254)
        call("GetWiegandMode", self.address, record)
        return bytes(record[:11])

    def set_output_settings(self, record: bytes) -> None:
        """Stores the 11-byte output settings record."""
        call("WiegandMode", self.address, bytes_in(check_length("record", record, 11)))

    def set_output_status(self, status: int) -> None:
        """Sets the output status byte (0-255) of the card reports."""
        call("SetWiegandStatus", self.address, checked("status", status, U8))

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
