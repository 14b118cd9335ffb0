"""NDEF messages on the card in the reader's field: Ultralight (Type 2), MIFARE Classic, DESFire EV1
(Type 4) and ISO 15693 (Type 5).

    from qxapi import Reader, ndef

    with Reader.serial("/dev/ttyUSB0") as reader:
        ndef.write(reader, ndef.Message([ndef.Record.uri("https://example.com/")]))
        message = ndef.read(reader)
        print(message.tag_type, message[0].as_uri())

Messages and records are encoded and decoded here; the tag types are reached through libqxndef (the
kit's NDEF library), found through QXNDEF_LIBRARY (a path), next to this package or next to
libQXAPIV01, or by the system's loader.
"""

from __future__ import annotations

import ctypes
import os
from pathlib import Path
from typing import Iterable, Optional

from . import _native

__all__ = ["Message", "NdefError", "Record", "TNF", "format", "read", "write"]


class TNF:
    """Type name formats."""

    EMPTY, WELL_KNOWN, MEDIA, ABSOLUTE_URI, EXTERNAL, UNKNOWN, UNCHANGED, RESERVED = range(8)


_MB, _ME, _CF, _SR, _IL = 0x80, 0x40, 0x20, 0x10, 0x08

# URI prefix codes 0x00-0x23.
_PREFIXES = (
    "", "http://www.", "https://www.", "http://", "https://", "tel:", "mailto:", "ftp://anonymous:anonymous@",
    "ftp://ftp.", "ftps://", "sftp://", "smb://", "nfs://", "ftp://", "dav://", "news:", "telnet://", "imap:",
    "rtsp://", "urn:", "pop:", "sip:", "sips:", "tftp:", "btspp://", "btl2cap://", "btgoep://", "tcpobex://",
    "irdaobex://", "file://", "urn:epc:id:", "urn:epc:tag:", "urn:epc:pat:", "urn:epc:raw:", "urn:epc:", "urn:nfc:",
)


class NdefError(Exception):
    """Bad NDEF bytes, a record that cannot be encoded, or a tag that refused (code: the library's)."""

    def __init__(self, message: str, code: int = 0, tag_type: str = "") -> None:
        super().__init__(message)
        self.code = code
        self.tag_type = tag_type


class Record:
    """One NDEF record: TNF, type, ID and payload (bytes)."""

    def __init__(self, tnf: int, type: bytes = b"", payload: bytes = b"", id: bytes = b"") -> None:
        self.tnf, self.type, self.payload, self.id = tnf, bytes(type), bytes(payload), bytes(id)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Record) and (self.tnf, self.type, self.id, self.payload) == (
            other.tnf, other.type, other.id, other.payload)

    def __repr__(self) -> str:
        return f"Record(tnf={self.tnf}, type={self.type!r}, payload={self.payload!r}, id={self.id!r})"

    def is_a(self, tnf: int, type: bytes) -> bool:
        return self.tnf == tnf and self.type == type

    # Well-known types and the others.
    @classmethod
    def uri(cls, uri: str) -> "Record":
        best = max((code for code in range(1, len(_PREFIXES)) if uri.startswith(_PREFIXES[code])),
                   key=lambda code: len(_PREFIXES[code]), default=0)
        return cls(TNF.WELL_KNOWN, b"U", bytes([best]) + uri[len(_PREFIXES[best]):].encode("utf-8"))

    @classmethod
    def text(cls, text: str, lang: str = "en", utf16: bool = False) -> "Record":
        code = lang.encode("ascii", errors="strict") if lang.isascii() else b""
        if not 1 <= len(code) <= 63 or any(c <= 0x20 or c >= 0x7F for c in code):
            raise NdefError("a language code is 1-63 printable ASCII characters, e.g. en")
        body = text.encode("utf-16-be" if utf16 else "utf-8")
        return cls(TNF.WELL_KNOWN, b"T", bytes([(0x80 if utf16 else 0) | len(code)]) + code + body)

    @classmethod
    def mime(cls, media_type: str, data: bytes) -> "Record":
        if not _printable_with(media_type, "/"):
            raise NdefError("a media type is type/subtype, e.g. text/plain")
        return cls(TNF.MEDIA, media_type.encode("ascii"), data)

    @classmethod
    def external(cls, name: str, data: bytes) -> "Record":
        if not _printable_with(name, ":"):
            raise NdefError("an external type is domain:name, e.g. example.com:tag")
        return cls(TNF.EXTERNAL, name.encode("ascii"), data)

    @classmethod
    def smart_poster(cls, uri: str, titles: Iterable[tuple[str, str]] = (), action: Optional[int] = None) -> "Record":
        inner = [cls.uri(uri)] + [cls.text(text, lang) for lang, text in titles]
        if action is not None:
            inner.append(cls(TNF.WELL_KNOWN, b"act", bytes([action])))
        return cls(TNF.WELL_KNOWN, b"Sp", Message(inner).to_bytes())

    # What the record says.
    def as_uri(self) -> str:
        """The URI of a URI record or of a smart poster."""
        if self.is_a(TNF.WELL_KNOWN, b"Sp"):
            uris = [r for r in Message.from_bytes(self.payload) if r.is_a(TNF.WELL_KNOWN, b"U")]
            if len(uris) != 1:
                raise NdefError(f"smart poster: it holds {len(uris)} URI records, not one")
            return uris[0].as_uri()
        if not self.is_a(TNF.WELL_KNOWN, b"U") or not self.payload:
            raise NdefError("not a URI record")
        if self.payload[0] >= len(_PREFIXES):
            raise NdefError(f"URI prefix code {self.payload[0]} is reserved")
        return _PREFIXES[self.payload[0]] + _utf8(self.payload[1:], "the URI")

    def as_text(self) -> tuple[str, str]:
        """The text of a text record (whichever way it is stored) and its language code."""
        p = self.payload
        if not self.is_a(TNF.WELL_KNOWN, b"T") or not p:
            raise NdefError("not a text record")
        n = p[0] & 0x3F
        if p[0] & 0x40 or n == 0 or 1 + n > len(p):
            raise NdefError("text record: bad status byte or language code")
        body = p[1 + n:]
        if p[0] & 0x80:
            if len(body) % 2:
                raise NdefError("text record: the text is not well-formed UTF-16")
            codec = "utf-16" if body[:2] in (b"\xfe\xff", b"\xff\xfe") else "utf-16-be"
            try:
                text = body.decode(codec)
            except UnicodeDecodeError:
                raise NdefError("text record: the text is not well-formed UTF-16") from None
        else:
            text = _utf8(body, "text record: the text")
        return text, p[1:1 + n].decode("ascii")


class Message(list):
    """An NDEF message: a list of records. tag_type names the tag it was read from."""

    tag_type: str = ""

    def to_bytes(self) -> bytes:
        if not self:
            raise NdefError("an NDEF message holds at least one record")
        out = bytearray()
        for i, r in enumerate(self):
            if r.tnf in (TNF.UNCHANGED, TNF.RESERVED) or len(r.type) > 255 or len(r.id) > 255:
                raise NdefError(f"record {i + 1}: cannot be written")
            if r.tnf == TNF.EMPTY and (r.type or r.id or r.payload):
                raise NdefError(f"record {i + 1}: an empty record carries nothing")
            short = len(r.payload) < 256
            header = r.tnf | (_MB if i == 0 else 0) | (_ME if i == len(self) - 1 else 0)
            header |= (_SR if short else 0) | (_IL if r.id else 0)
            out += bytes([header, len(r.type)])
            out += bytes([len(r.payload)]) if short else len(r.payload).to_bytes(4, "big")
            out += bytes([len(r.id)]) if r.id else b""
            out += r.type + r.id + r.payload
        return bytes(out)

    @classmethod
    def from_bytes(cls, data: bytes) -> "Message":
        """The records of the bytes, chunked records joined; NdefError for anything malformed."""
        if not data:
            raise NdefError("an NDEF message holds at least one record")
        records, at, chunking, ended = cls(), 0, False, False
        while at < len(data):
            if ended:
                raise NdefError(f"bytes after the last record (ME) at offset {at}")
            start = at
            header, record, at = _read_record(data, at)
            if bool(header & _MB) != (start == 0):
                raise NdefError(f"record at offset {start}: MB misplaced")
            ended = bool(header & _ME)
            if chunking:
                if record.tnf != TNF.UNCHANGED or record.id:
                    raise NdefError(f"record at offset {start}: a following chunk must have TNF unchanged")
                records[-1].payload += record.payload
            elif record.tnf == TNF.UNCHANGED:
                raise NdefError(f"record at offset {start}: TNF unchanged outside a chunked record")
            else:
                records.append(record)
            chunking = bool(header & _CF)
            if chunking and ended:
                raise NdefError(f"record at offset {start}: ME set on a chunk that announces more")
        if not ended:
            raise NdefError("the message ends inside a chunked record" if chunking else "the last record lacks ME")
        return records


def _read_record(data: bytes, at: int) -> tuple[int, Record, int]:
    def take(n: int) -> bytes:
        nonlocal at
        if at + n > len(data):
            raise NdefError(f"record: {n} bytes run past the end of the message")
        piece, at = data[at:at + n], at + n
        return piece

    header, type_length = take(1)[0], take(1)[0]
    payload_length = int.from_bytes(take(1 if header & _SR else 4), "big")
    id_length = take(1)[0] if header & _IL else 0
    record = Record(header & 7, take(type_length), b"", take(id_length))
    record.payload = take(payload_length)
    if record.tnf == TNF.RESERVED:
        raise NdefError("TNF 7 is reserved")
    if record.tnf == TNF.EMPTY and (type_length or id_length or payload_length):
        raise NdefError("an empty record (TNF 0) carries a type, ID or payload")
    if record.tnf in (TNF.UNKNOWN, TNF.UNCHANGED) and type_length:
        raise NdefError("a record of unknown or unchanged type has a type")
    return header, record, at


def _utf8(data: bytes, what: str) -> str:
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        raise NdefError(f"{what} is not UTF-8 text") from None


def _printable_with(text: str, mark: str) -> bool:
    at = text.find(mark)
    return 0 < at < len(text) - 1 and len(text) <= 255 and all(0x20 < ord(c) < 0x7F for c in text)


# --- The tag in the field, through libqxndef ------------------------------------------------------

_NDEF_LIBRARY = "libqxndef.so"
_SMALL_BUFFER = 10
_library: Optional[ctypes.CDLL] = None


def _candidates() -> list[str]:
    found = [os.environ["QXNDEF_LIBRARY"]] if os.environ.get("QXNDEF_LIBRARY") else []
    places = [Path(__file__).resolve().parent]
    if os.environ.get("QXAPI_LIBRARY"):
        places.append(Path(os.environ["QXAPI_LIBRARY"]).resolve().parent)
    found += [str(place / _NDEF_LIBRARY) for place in places if (place / _NDEF_LIBRARY).exists()]
    return found + [_NDEF_LIBRARY + ".3", _NDEF_LIBRARY]


def _lib() -> ctypes.CDLL:
    global _library
    if _library is None:
        _native.library()  # first, so that libqxndef shares the binding's link to the reader
        errors = []
        for candidate in _candidates():
            try:
                lib = ctypes.CDLL(candidate)
                break
            except OSError as error:
                errors.append(f"{candidate}: {error}")
        else:
            raise OSError("libqxndef not found; set QXNDEF_LIBRARY to its path (" + "; ".join(errors) + ")")
        p = ctypes.c_void_p
        lib.QXNDEF_Read.argtypes = [_native.i32, p, _native.i32, p, p, p]
        lib.QXNDEF_Write.argtypes = [_native.i32, p, _native.i32, p, p]
        lib.QXNDEF_Format.argtypes = [_native.i32, _native.i32, p, p]
        for f in (lib.QXNDEF_Read, lib.QXNDEF_Write, lib.QXNDEF_Format):
            f.restype = _native.i32
        _library = lib
    return _library


def _check(code: int, tag_type: ctypes.Array, text: ctypes.Array) -> str:
    kind = tag_type.value.decode("utf-8", "replace")
    if code != 0:
        said = text.value.decode("utf-8", "replace")
        raise NdefError(f"{kind} tag: {said}" if kind else said, code, kind)
    return kind


def read(reader) -> Message:
    """The NDEF message of the tag in the reader's field (empty for an empty tag); tag_type names it."""
    size = 8192
    while True:
        buffer, length = ctypes.create_string_buffer(size), ctypes.c_int32(0)
        tag_type, text = ctypes.create_string_buffer(32), ctypes.create_string_buffer(4096)
        with reader.current() as address:  # the library acts on the calling thread's reader object
            code = _lib().QXNDEF_Read(address, buffer, size, ctypes.byref(length), tag_type, text)
        if code != _SMALL_BUFFER:
            break
        size = length.value
    kind = _check(code, tag_type, text)
    message = Message.from_bytes(buffer.raw[:length.value]) if length.value else Message()
    message.tag_type = kind
    return message


def write(reader, message: Message) -> str:
    """Replaces the tag's message (an empty Message empties it); returns the tag type."""
    data = message.to_bytes() if message else b""
    tag_type, text = ctypes.create_string_buffer(32), ctypes.create_string_buffer(4096)
    with reader.current() as address:
        code = _lib().QXNDEF_Write(address, data, len(data), tag_type, text)
    return _check(code, tag_type, text)


def format(reader, write_trailers: bool = False) -> list[str]:
    """Lays out an empty NDEF area on a blank card; a MIFARE Classic card only with write_trailers.
    Returns the notes of what was written."""
    tag_type, text = ctypes.create_string_buffer(32), ctypes.create_string_buffer(4096)
    with reader.current() as address:
        code = _lib().QXNDEF_Format(address, int(write_trailers), tag_type, text)
    _check(code, tag_type, text)
    return [line for line in text.value.decode("utf-8", "replace").split("\n") if line]
