"""Auto-read mode: the reader reports cards by itself; reports arrive on the library's thread."""

from __future__ import annotations

import atexit
import queue
import threading
import time
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Callable, Iterator, Optional

from . import _native
from .errors import QXError

if TYPE_CHECKING:
    from .reader import Reader

_DEFAULT_READER = 0

# The AutoRead each library reader object reports to, by the reader object's id: kept alive here while
# it is registered, whatever the program still refers to.
_lock = threading.Lock()
_registered: dict[int, "AutoRead"] = {}


@dataclass(frozen=True)
class AutoReadReport:
    """One report: the bytes received, the link (0 serial, 1 USB, 2 UDP), the sender (UDP) and when."""

    data: bytes
    link: int
    source: str
    time: float


def _dispatch(user: Any, reader: int, text: bytes, link: int, source: bytes) -> None:
    # The one C callback of the package, for every reader object, on its auto-read worker. A report
    # of a reader whose AutoRead has stopped meanwhile finds none here and is dropped.
    target = _registered.get(reader)
    if target is not None:
        target._on_report(text, link, source)


# Lives as long as the package: the library may call it at any time while any callback is registered.
_C_DISPATCH = _native.ON_AUTO_READ_USER(_dispatch)


class _Current:
    """The library reader object of id current for the calling thread within a with-block."""

    def __init__(self, reader: int) -> None:
        self._reader = reader

    def __enter__(self) -> Any:
        lib = _native.library()
        lib.QX_UseReader(self._reader)
        return lib

    def __exit__(self, *exc: Any) -> None:
        _native.library().QX_UseReader(_DEFAULT_READER)


def _unregister_locked(reader: int) -> None:
    """Ends the reader object's auto-read mode and takes its callback back (under _lock)."""
    stopped = _registered.pop(reader, None)
    if stopped is None:
        return
    with _Current(reader) as lib:
        lib.AutoRead_Stop()
        lib.QX_SetOnAutoReadUser(None, None)
    stopped._running = False


def stop_reader(reader: int) -> None:
    """Ends auto-read on a library reader object and unregisters its AutoRead (a Reader's close)."""
    with _lock:
        _unregister_locked(reader)


@atexit.register
def _at_exit() -> None:
    # The library's workers must not call into an interpreter that is going away.
    with _lock:
        for reader in list(_registered):
            _unregister_locked(reader)


class AutoRead:
    """Runs auto-read mode on one reader while it is open; iterate over it, or give a callback.

    While started it stays registered with the library, and alive, even with no reference left in the
    program; stop(), the reader's close() and the interpreter's exit unregister it. A callback given
    here runs on the library's worker thread; an exception it raises is dropped there.
    """

    def __init__(self, callback: Optional[Callable[[AutoReadReport], None]] = None,
                 reader: Optional["Reader"] = None) -> None:
        """An auto-read session on reader (None: the library's default reader) that reports to
        callback, or queues its reports for get()."""
        self._queue: "queue.Queue[AutoReadReport]" = queue.Queue()
        self._callback = callback
        self._reader = reader
        self._running = False

    def _id(self) -> int:
        if self._reader is None:
            return _DEFAULT_READER
        if self._reader.closed:
            raise QXError(-1, "AutoRead_Run", "the reader is closed")
        return self._reader._id

    def _on_report(self, text: bytes, link: int, source: bytes) -> None:
        try:
            report = AutoReadReport(bytes.fromhex(text.decode("ascii")), link, source.decode("ascii"), time.time())
        except ValueError:
            return
        if self._callback is not None:
            try:
                self._callback(report)
            except Exception:  # an exception must not cross into the library's thread
                pass
        else:
            self._queue.put(report)

    def start(self) -> "AutoRead":
        """Registers with the reader and turns its auto-read mode on (another AutoRead running on the
        same reader is stopped)."""
        reader = self._id()
        with _lock:
            if _registered.get(reader) is not self:
                _unregister_locked(reader)
            _registered[reader] = self
            self._running = True
            with _Current(reader) as lib:
                lib.QX_SetOnAutoReadUser(_C_DISPATCH, None)
                lib.AutoRead_Run()
        return self

    def stop(self) -> None:
        """Turns auto-read mode off and unregisters; stopping twice does nothing."""
        with _lock:
            for reader, registered in list(_registered.items()):
                if registered is self:
                    _unregister_locked(reader)
            self._running = False

    def close(self) -> None:
        """The same as stop()."""
        self.stop()

    @property
    def running(self) -> bool:
        """Whether auto-read mode is on for this object (any command on the reader ends it)."""
        if not self._running or (self._reader is not None and self._reader.closed):
            return False
        with _Current(self._id()) as lib:
            return lib.IsAutoRead() == 1

    def get(self, timeout: Optional[float] = None) -> Optional[AutoReadReport]:
        """The next report, or None when none came within timeout seconds."""
        try:
            return self._queue.get(timeout=timeout)
        except queue.Empty:
            return None

    def __iter__(self) -> Iterator[AutoReadReport]:
        """The reports as they come, until stop()."""
        while self._running:
            report = self.get(timeout=0.1)
            if report is not None:
                yield report

    def __enter__(self) -> "AutoRead":
        """Starts auto-read mode."""
        return self.start()

    def __exit__(self, *exc: Any) -> None:
        """Stops auto-read mode."""
        self.stop()

