"""Python binding of the QX reader library (libQXAPIV01).

    from qxapi import Reader

    with Reader.udp("127.0.0.1", 4001) as reader:
        print(reader.version())
        card = reader.mifare.activate()
        reader.mifare.authenticate(4, card.uid, key=bytes.fromhex("FFFFFFFFFFFF"))
        print(reader.mifare.read(4).hex())

The library is found through QXAPI_LIBRARY (a path), next to this package, or by the system's loader.
"""

from .autoread import AutoRead, AutoReadReport
from .desfire import Comm, Crypto, FileType, access
from .errors import QXError, ReadCancelled, message_for
from .iso15693 import Tag
from .mifare import KEY_A, KEY_B, Selected
from . import ndef
from .reader import SERIAL, UDP, USB, Reader, ReaderSerial, api_version

__all__ = [
    "AutoRead", "AutoReadReport", "Comm", "Crypto", "FileType", "KEY_A", "KEY_B", "QXError", "ReadCancelled",
    "Reader", "ReaderSerial", "SERIAL", "Selected", "Tag", "UDP", "USB", "access", "api_version", "message_for", "ndef",
]
__version__ = "3.79.0"
