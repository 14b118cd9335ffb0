"""MIFARE DESFire EV1: card and application level, keys, files, values and records."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from enum import IntEnum
from typing import TYPE_CHECKING

from ._call import I32, U4, U8, U16, U24, Family, check_length, checked
from ._native import buffer, bytes_in
from .errors import QXError, ReadCancelled

if TYPE_CHECKING:
    from .reader import Reader

MAX_READ = 8192


class Crypto(IntEnum):
    """Key types."""

    DES = 0  # DES / 2K3DES, 16-byte key
    TK3DES = 1  # 3K3DES, 24-byte key
    AES = 2  # 16-byte key


class Comm(IntEnum):
    """Communication settings of a file."""

    PLAIN = 0
    MAC = 1
    ENCIPHERED = 3


class FileType(IntEnum):
    """File types."""

    STANDARD = 0
    BACKUP = 1
    VALUE = 2
    LINEAR_RECORD = 3
    CYCLIC_RECORD = 4


def access(read: int, write: int, read_write: int, change: int) -> int:
    """The 16-bit access word from four key numbers (0-13, 14 free, 15 never)."""
    keys = [checked(name, value, U4) for name, value in
            (("read", read), ("write", write), ("read_write", read_write), ("change", change))]
    return keys[0] << 12 | keys[1] << 8 | keys[2] << 4 | keys[3]


@dataclass(frozen=True)
class KeySettings:
    """The key settings byte, the number of keys and their crypto (Crypto)."""

    settings: int
    max_keys: int
    crypto: int


class Desfire(Family):
    """Commands to an activated DESFire card (see ``Iso14443_4.activate``); cid is the card identifier."""

    def __init__(self, reader: "Reader", cid: int = 0) -> None:
        """The commands of reader to the card with this CID (0-255; the library takes 0-13)."""
        super().__init__(reader)
        self.cid = checked("cid", cid, U8)

    def _key(self, crypto: int, key: bytes) -> ctypes.Array:
        size = 24 if crypto == Crypto.TK3DES else 16
        return bytes_in(check_length("key", key, size), 24)

    def authenticate(self, key_no: int, key: bytes, crypto: int = Crypto.DES) -> None:
        """Authenticates with key number key_no of the selected application."""
        key_no, crypto = checked("key_no", key_no, U8), checked("crypto", crypto, U8)
        self._call("MF_DFEV1_Authenticate", self.cid, crypto, key_no, self._key(crypto, key))

    def key_settings(self) -> KeySettings:
        """The key settings of the selected application."""
        s, m, c = ctypes.c_uint8(), ctypes.c_uint8(), ctypes.c_uint8()
        self._call("MF_DFEV1_GetKeySettings", self.cid, ctypes.byref(s), ctypes.byref(m), ctypes.byref(c))
        return KeySettings(s.value, m.value, c.value)

    def change_key_settings(self, settings: int) -> None:
        """Changes the key settings byte (0-255) of the selected application."""
        self._call("MF_DFEV1_ChangeKeySettings", self.cid, checked("settings", settings, U8))

    def change_key(self, key_no: int, new_key: bytes, old_key: bytes, crypto: int = Crypto.DES, version: int = 0) -> None:
        """Changes key key_no from old_key to new_key, with a key version (0-255)."""
        key_no, crypto = checked("key_no", key_no, U8), checked("crypto", crypto, U8)
        version = checked("version", version, U8)
        self._call(
            "MF_DFEV1_ChangeKey", self.cid, key_no, crypto, version,
            self._key(crypto, new_key), self._key(crypto, old_key),
        )

    def key_version(self, key_no: int) -> int:
        """The version of key key_no."""
        v = ctypes.c_uint8()
        self._call("MF_DFEV1_GetKeyVersion", self.cid, checked("key_no", key_no, U8), ctypes.byref(v))
        return v.value

    def format(self) -> None:
        """Erases every application (needs the card master key)."""
        self._call("MF_DFEV1_FormatPICC", self.cid)

    def create_application(self, aid: int, key_settings: int = 0x0F, key_count: int = 1, crypto: int = Crypto.DES) -> None:
        """Creates an application (a 24-bit AID) with its key settings, key count and crypto."""
        aid, key_settings = checked("aid", aid, U24), checked("key_settings", key_settings, U8)
        key_count, crypto = checked("key_count", key_count, U8), checked("crypto", crypto, U8)
        self._call("MF_DFEV1_CreateApplication", self.cid, aid, key_settings, key_count, crypto)

    def delete_application(self, aid: int) -> None:
        """Deletes an application (a 24-bit AID)."""
        self._call("MF_DFEV1_DeleteApplication", self.cid, checked("aid", aid, U24))

    def application_ids(self) -> list[int]:
        """The AIDs of the card's applications."""
        aids, count = (ctypes.c_uint32 * 64)(), ctypes.c_int32()
        self._call("MF_DFEV1_GetApplicationIDs", self.cid, aids, ctypes.byref(count))
        return list(aids[: count.value])

    def select_application(self, aid: int) -> None:
        """Selects an application (a 24-bit AID; 0: the card level)."""
        self._call("MF_DFEV1_SelectApplication", self.cid, checked("aid", aid, U24))

    def version(self) -> bytes:
        """The card's version data (hardware, software and production parts)."""
        data, count = buffer(254), ctypes.c_int32()
        self._call("MF_DFEV1_GetVersion", self.cid, data, ctypes.byref(count))
        return bytes(data[: count.value])

    def free_memory(self) -> int:
        """The card's free memory in bytes."""
        free = ctypes.c_int32()
        self._call("MF_DFEV1_GetFreeMem", self.cid, ctypes.byref(free))
        return free.value

    def card_uid(self) -> bytes:
        """The card's UID (after authentication)."""
        data, count = buffer(254), ctypes.c_int32()
        self._call("MF_DFEV1_GetCardUID", self.cid, data, ctypes.byref(count))
        return bytes(data[: count.value])

    def file_ids(self) -> list[int]:
        """The file numbers of the selected application."""
        ids, count = buffer(32), ctypes.c_int32()
        self._call("MF_DFEV1_GetFileIDs", self.cid, ids, ctypes.byref(count))
        return list(ids[: count.value])

    def file_settings(self, file_no: int) -> bytes:
        """The file's settings as the card sends them (type, communication, access, sizes...)."""
        data = buffer(254)
        self._call("MF_DFEV1_GetFileSettings", self.cid, checked("file_no", file_no, U8), data)
        kind = data[0]
        length = {0: 7, 1: 7, 2: 17, 3: 13, 4: 13}.get(kind, 7)
        return bytes(data[:length])

    def create_data_file(self, file_no: int, size: int, comm: int = Comm.PLAIN, access_word: int = 0xEEEE,
                         backup: bool = False) -> None:
        """Creates a standard (or backup) data file of size bytes (24-bit)."""
        file_no, size = checked("file_no", file_no, U8), checked("size", size, U24)
        comm, access_word = checked("comm", comm, U8), checked("access_word", access_word, U16)
        kind = FileType.BACKUP if backup else FileType.STANDARD
        self._call("MF_DFEV1_CreateDataFile", self.cid, file_no, kind, comm, access_word, size)

    def create_value_file(self, file_no: int, lower: int, upper: int, value: int, limited_credit: bool = False,
                          comm: int = Comm.PLAIN, access_word: int = 0xEEEE) -> None:
        """Creates a value file with its limits and value (32-bit signed each)."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        access_word = checked("access_word", access_word, U16)
        lower, upper, value = checked("lower", lower, I32), checked("upper", upper, I32), checked("value", value, I32)
        self._call("MF_DFEV1_CreateValueFile", self.cid, file_no, comm, access_word, lower, upper, value,
             1 if limited_credit else 0)

    def create_record_file(self, file_no: int, record_size: int, max_records: int, cyclic: bool = False,
                           comm: int = Comm.PLAIN, access_word: int = 0xEEEE) -> None:
        """Creates a linear (or cyclic) record file of max_records records of record_size bytes (24-bit each)."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        access_word = checked("access_word", access_word, U16)
        record_size, max_records = checked("record_size", record_size, U24), checked("max_records", max_records, U24)
        kind = FileType.CYCLIC_RECORD if cyclic else FileType.LINEAR_RECORD
        self._call("MF_DFEV1_CreateRecordFile", self.cid, file_no, kind, comm, access_word, record_size,
             max_records)

    def delete_file(self, file_no: int) -> None:
        """Deletes a file of the selected application."""
        self._call("MF_DFEV1_DeleteFile", self.cid, checked("file_no", file_no, U8))

    def _read(self, function: str, *args: int) -> bytes:
        """A multi-part read into a buffer of MAX_READ bytes: the bytes read, or ReadCancelled with the
        bytes that arrived when Reader.cancel() stopped it."""
        data, count = buffer(MAX_READ), ctypes.c_int32()
        try:
            self._call(function, self.cid, *args, data, ctypes.byref(count))
        except ReadCancelled:
            raise ReadCancelled(function, bytes(data[: max(count.value, 0)])) from None
        return bytes(data[: count.value])

    def read_data(self, file_no: int, offset: int = 0, length: int = 0, comm: int = Comm.PLAIN) -> bytes:
        """Up to 8192 bytes from a data file (length 0: to the end of the file). Reader.cancel() stops
        it between two parts: ReadCancelled then holds the bytes read so far."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        offset, length = checked("offset", offset, U24), checked("length", length, U24)
        return self._read("MF_DFEV1_ReadData", file_no, comm, offset, length)

    def write_data(self, file_no: int, data: bytes, offset: int = 0, comm: int = Comm.PLAIN) -> None:
        """Writes data to a data file from offset (24-bit), in requests of at most 245 bytes."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        checked("offset", offset, U24)
        data = bytes(data)
        checked("offset + length", offset + len(data), U24)
        for start in range(0, max(len(data), 1), 245):
            part = data[start : start + 245]
            self._call("MF_DFEV1_WriteData", self.cid, file_no, comm, offset + start, len(part), bytes_in(part))

    def value(self, file_no: int, comm: int = Comm.PLAIN) -> int:
        """The value of a value file."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        v = ctypes.c_int32()
        self._call("MF_DFEV1_GetValue", self.cid, file_no, comm, ctypes.byref(v))
        return v.value

    def _value_op(self, export: str, file_no: int, amount: int, comm: int) -> None:
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        self._call(export, self.cid, file_no, comm, checked("amount", amount, I32))

    def credit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        """Adds amount to a value file (until commit())."""
        self._value_op("MF_DFEV1_Credit", file_no, amount, comm)

    def debit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        """Takes amount from a value file (until commit())."""
        self._value_op("MF_DFEV1_Debit", file_no, amount, comm)

    def limited_credit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        """Adds amount to a value file within the limited credit (until commit())."""
        self._value_op("MF_DFEV1_LimitedCredit", file_no, amount, comm)

    def write_record(self, file_no: int, data: bytes, offset: int = 0, comm: int = Comm.PLAIN) -> None:
        """Writes 1 to 245 bytes into the next record of a record file, from offset (24-bit) in it."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        offset = checked("offset", offset, U24)
        data = bytes(data)
        if not 0 < len(data) <= 245:
            raise QXError(1, "record", f"a record write takes 1 to 245 bytes, got {len(data)}")
        self._call("MF_DFEV1_WriteRecord", self.cid, file_no, comm, offset, len(data), bytes_in(data))

    def read_records(self, file_no: int, record_size: int, offset: int = 0, count: int = 0,
                     comm: int = Comm.PLAIN) -> list[bytes]:
        """Records, oldest first, from the one offset places before the newest (count 0: all of them).
        Reader.cancel() stops it between two parts: ReadCancelled then holds the raw bytes read so far
        (the last record may be cut short)."""
        file_no, comm = checked("file_no", file_no, U8), checked("comm", comm, U8)
        record_size = checked("record_size", record_size, (1, U24[1]))
        offset, count = checked("offset", offset, U24), checked("count", count, U24)
        raw = self._read("MF_DFEV1_ReadRecord", file_no, comm, offset, count, record_size)
        return [raw[i : i + record_size] for i in range(0, len(raw), record_size)]

    def clear_records(self, file_no: int) -> None:
        """Empties a record file (until commit())."""
        self._call("MF_DFEV1_ClearRecordFile", self.cid, checked("file_no", file_no, U8))

    def commit(self) -> None:
        """Commits the transaction: the value and record changes since the last commit or abort."""
        self._call("MF_DFEV1_CommitTransaction", self.cid)

    def abort(self) -> None:
        """Drops the value and record changes since the last commit or abort."""
        self._call("MF_DFEV1_AbortTransaction", self.cid)
