"""MIFARE DESFire EV1: card and application level, keys, files, values and records."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from enum import IntEnum

from ._call import Family, call, check_length
from ._native import buffer, bytes_in
from .errors import QXError

MAX_READ = 8192


class Crypto(IntEnum):
    DES = 0  # DES / 2K3DES, 16-byte key
    TK3DES = 1  # 3K3DES, 24-byte key
    AES = 2  # 16-byte key


class Comm(IntEnum):
    PLAIN = 0
    MAC = 1
    ENCIPHERED = 3


class FileType(IntEnum):
    STANDARD = 0
    BACKUP = 1
    VALUE = 2
    LINEAR_RECORD = 3
    CYCLIC_RECORD = 4


def access(read: int, write: int, read_write: int, change: int) -> int:
    """The 16-bit access word from four key numbers (14 free, 15 never)."""
    return (read & 15) << 12 | (write & 15) << 8 | (read_write & 15) << 4 | (change & 15)


@dataclass(frozen=True)
class KeySettings:
    settings: int
    max_keys: int
    crypto: int


class Desfire(Family):
    """Commands to an activated DESFire card (see ``Iso14443_4.activate``); cid is the card identifier."""

    def __init__(self, reader, cid: int = 0) -> None:
        super().__init__(reader)
        self.cid = cid

    def _key(self, crypto: int, key: bytes) -> ctypes.Array:
        size = 24 if crypto == Crypto.TK3DES else 16
        return bytes_in(check_length("key", key, size), 24)

    def authenticate(self, key_no: int, key: bytes, crypto: int = Crypto.DES) -> None:
        call("MF_DFEV1_Authenticate", self._addr, self.cid, crypto, key_no, self._key(crypto, key))

    def key_settings(self) -> KeySettings:
        s, m, c = ctypes.c_uint8(), ctypes.c_uint8(), ctypes.c_uint8()
        call("MF_DFEV1_GetKeySettings", self._addr, self.cid, ctypes.byref(s), ctypes.byref(m), ctypes.byref(c))
        return KeySettings(s.value, m.value, c.value)

    def change_key_settings(self, settings: int) -> None:
        call("MF_DFEV1_ChangeKeySettings", self._addr, self.cid, settings)

    def change_key(self, key_no: int, new_key: bytes, old_key: bytes, crypto: int = Crypto.DES, version: int = 0) -> None:
        call(
            "MF_DFEV1_ChangeKey", self._addr, self.cid, key_no, crypto, version,
            self._key(crypto, new_key), self._key(crypto, old_key),
        )

    def key_version(self, key_no: int) -> int:
        v = ctypes.c_uint8()
        call("MF_DFEV1_GetKeyVersion", self._addr, self.cid, key_no, ctypes.byref(v))
        return v.value

    def format(self) -> None:
        """Erases every application (needs the card master key)."""
        call("MF_DFEV1_FormatPICC", self._addr, self.cid)

    def create_application(self, aid: int, key_settings: int = 0x0F, key_count: int = 1, crypto: int = Crypto.DES) -> None:
        call("MF_DFEV1_CreateApplication", self._addr, self.cid, aid, key_settings, key_count, crypto)

    def delete_application(self, aid: int) -> None:
        call("MF_DFEV1_DeleteApplication", self._addr, self.cid, aid)

    def application_ids(self) -> list[int]:
        aids, count = (ctypes.c_uint32 * 64)(), ctypes.c_int32()
        call("MF_DFEV1_GetApplicationIDs", self._addr, self.cid, aids, ctypes.byref(count))
        return list(aids[: count.value])

    def select_application(self, aid: int) -> None:
        """Selects an application (0: the card level)."""
        call("MF_DFEV1_SelectApplication", self._addr, self.cid, aid)

    def version(self) -> bytes:
        data, count = buffer(254), ctypes.c_int32()
        call("MF_DFEV1_GetVersion", self._addr, self.cid, data, ctypes.byref(count))
        return bytes(data[: count.value])

    def free_memory(self) -> int:
        free = ctypes.c_int32()
        call("MF_DFEV1_GetFreeMem", self._addr, self.cid, ctypes.byref(free))
        return free.value

    def card_uid(self) -> bytes:
        data, count = buffer(254), ctypes.c_int32()
        call("MF_DFEV1_GetCardUID", self._addr, self.cid, data, ctypes.byref(count))
        return bytes(data[: count.value])

    def file_ids(self) -> list[int]:
        ids, count = buffer(32), ctypes.c_int32()
        call("MF_DFEV1_GetFileIDs", self._addr, self.cid, ids, ctypes.byref(count))
        return list(ids[: count.value])

    def file_settings(self, file_no: int) -> bytes:
        """The file's settings as the card sends them (type, communication, access, sizes...)."""
        data = buffer(254)
        call("MF_DFEV1_GetFileSettings", self._addr, self.cid, file_no, data)
        kind = data[0]
        length = {0: 7, 1: 7, 2: 17, 3: 13, 4: 13}.get(kind, 7)
        return bytes(data[:length])

    def create_data_file(self, file_no: int, size: int, comm: int = Comm.PLAIN, access_word: int = 0xEEEE,
                         backup: bool = False) -> None:
        kind = FileType.BACKUP if backup else FileType.STANDARD
        call("MF_DFEV1_CreateDataFile", self._addr, self.cid, file_no, kind, comm, access_word, size)

    def create_value_file(self, file_no: int, lower: int, upper: int, value: int, limited_credit: bool = False,
                          comm: int = Comm.PLAIN, access_word: int = 0xEEEE) -> None:
        call("MF_DFEV1_CreateValueFile", self._addr, self.cid, file_no, comm, access_word, lower, upper, value,
             1 if limited_credit else 0)

    def create_record_file(self, file_no: int, record_size: int, max_records: int, cyclic: bool = False,
                           comm: int = Comm.PLAIN, access_word: int = 0xEEEE) -> None:
        kind = FileType.CYCLIC_RECORD if cyclic else FileType.LINEAR_RECORD
        call("MF_DFEV1_CreateRecordFile", self._addr, self.cid, file_no, kind, comm, access_word, record_size,
             max_records)

    def delete_file(self, file_no: int) -> None:
        call("MF_DFEV1_DeleteFile", self._addr, self.cid, file_no)

    def read_data(self, file_no: int, offset: int = 0, length: int = 0, comm: int = Comm.PLAIN) -> bytes:
        """Up to 8192 bytes from a data file (length 0: to the end of the file)."""
        data, count = buffer(MAX_READ), ctypes.c_int32()
        call("MF_DFEV1_ReadData", self._addr, self.cid, file_no, comm, offset, length, data, ctypes.byref(count))
        return bytes(data[: count.value])

    def write_data(self, file_no: int, data: bytes, offset: int = 0, comm: int = Comm.PLAIN) -> None:
        """Writes data to a data file, in requests of at most 245 bytes."""
        data = bytes(data)
        for start in range(0, max(len(data), 1), 245):
            part = data[start : start + 245]
            call("MF_DFEV1_WriteData", self._addr, self.cid, file_no, comm, offset + start, len(part), bytes_in(part))

    def value(self, file_no: int, comm: int = Comm.PLAIN) -> int:
        v = ctypes.c_int32()
        call("MF_DFEV1_GetValue", self._addr, self.cid, file_no, comm, ctypes.byref(v))
        return v.value

    def credit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        call("MF_DFEV1_Credit", self._addr, self.cid, file_no, comm, amount)

    def debit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        call("MF_DFEV1_Debit", self._addr, self.cid, file_no, comm, amount)

    def limited_credit(self, file_no: int, amount: int, comm: int = Comm.PLAIN) -> None:
        call("MF_DFEV1_LimitedCredit", self._addr, self.cid, file_no, comm, amount)

    def write_record(self, file_no: int, data: bytes, offset: int = 0, comm: int = Comm.PLAIN) -> None:
        data = bytes(data)
        if not 0 < len(data) <= 245:
            raise QXError(1, "record", f"a record write takes 1 to 245 bytes, got {len(data)}")
        call("MF_DFEV1_WriteRecord", self._addr, self.cid, file_no, comm, offset, len(data), bytes_in(data))

    def read_records(self, file_no: int, record_size: int, offset: int = 0, count: int = 0,
                     comm: int = Comm.PLAIN) -> list[bytes]:
        """Records, oldest first, from the one offset places before the newest (count 0: all of them)."""
        data, n = buffer(MAX_READ), ctypes.c_int32()
        call("MF_DFEV1_ReadRecord", self._addr, self.cid, file_no, comm, offset, count, record_size, data,
             ctypes.byref(n))
        raw = bytes(data[: n.value])
        return [raw[i : i + record_size] for i in range(0, len(raw), record_size)]

    def clear_records(self, file_no: int) -> None:
        call("MF_DFEV1_ClearRecordFile", self._addr, self.cid, file_no)

    def commit(self) -> None:
        call("MF_DFEV1_CommitTransaction", self._addr, self.cid)

    def abort(self) -> None:
        call("MF_DFEV1_AbortTransaction", self._addr, self.cid)
