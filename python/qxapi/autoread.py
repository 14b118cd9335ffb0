"""Auto-read mode: the reader reports cards by itself; reports arrive on the library's thread."""

from __future__ import annotations

import atexit
import ctypes
import queue
import threading
import time
from dataclasses import dataclass
from typing import Any, Callable, Iterator, Optional

from . import _native

# A callback the library may still be running after it was unregistered: auto-read's worker finishes
# the pass under way (at most a 100 ms receive and the callbacks) once the mode ends. An unregistered
# C callback object is kept this long before it may go.
_LINGER_S = 2.0

_lock = threading.Lock()
_registered: Optional["AutoRead"] = None  # the one the library calls, kept alive while it may
_retired: list[tuple[float, Any]] = []  # (when it may go, C callback object)


@dataclass(frozen=True)
class AutoReadReport:
    """One report: the bytes received, the link (0 serial, 1 USB, 2 UDP), the sender (UDP) and when."""

    data: bytes
    link: int
    source: str
    time: float


def _unregister_locked() -> None:
    """Ends auto-read mode and takes the registered callback back from the library (under _lock)."""
    global _registered
    if _registered is None:
        return
    lib = _native.library()
    lib.AutoRead_Stop()
    lib.SetOnAutoReadEx(None)
    now = time.monotonic()
    _retired[:] = [entry for entry in _retired if entry[0] > now]
    _retired.append((now + _LINGER_S, _registered._c_callback))
    _registered._running = False
    _registered = None


def stop_registered() -> None:
    """Ends auto-read mode and unregisters whichever AutoRead the library holds (a Reader's close)."""
    with _lock:
        _unregister_locked()


@atexit.register
def _at_exit() -> None:
    # The library's worker must not call into an interpreter that is going away.
    if _registered is not None:
        stop_registered()


class AutoRead:
    """Runs auto-read mode while it is open; iterate over it, or give a callback.

    While started, the library holds this object's C callback: the object is kept alive for as long
    (even with no reference left in the program), and its callback object a while longer, until the
    library can no longer be running it. stop(), the Reader's close() and the interpreter's exit
    unregister it. A callback given here runs on the library's worker thread; an exception it raises
    is dropped there.
    """

    def __init__(self, callback: Optional[Callable[[AutoReadReport], None]] = None) -> None:
        """An auto-read session that reports to callback, or queues its reports for get()."""
        self._queue: "queue.Queue[AutoReadReport]" = queue.Queue()
        self._callback = callback
        self._c_callback = _native.ON_AUTO_READ_EX(self._on_report)
        self._running = False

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
        """Registers the callback and turns auto-read mode on (another running AutoRead is stopped)."""
        global _registered
        with _lock:
            if _registered is not self:
                _unregister_locked()
            lib = _native.library()
            lib.SetOnAutoReadEx(ctypes.cast(self._c_callback, ctypes.c_void_p))
            _registered = self
            self._running = True
            lib.AutoRead_Run()
        return self

    def stop(self) -> None:
        """Turns auto-read mode off and unregisters the callback; stopping twice does nothing."""
        with _lock:
            if _registered is self:
                _unregister_locked()
            self._running = False

    def close(self) -> None:
        """The same as stop()."""
        self.stop()

    @property
    def running(self) -> bool:
        """Whether auto-read mode is on for this object (any command ends it)."""
        return self._running and _native.library().IsAutoRead() == 1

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
