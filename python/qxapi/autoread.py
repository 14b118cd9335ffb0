"""Auto-read mode: the reader reports cards by itself; reports arrive on the library's thread."""

from __future__ import annotations

import ctypes
import queue
import time
from dataclasses import dataclass
from typing import Callable, Iterator, Optional

from . import _native


@dataclass(frozen=True)
class AutoReadReport:
    """One report: the bytes received, the link (0 serial, 1 USB, 2 UDP), the sender (UDP) and when."""

    data: bytes
    link: int
    source: str
    time: float


class AutoRead:
    """Runs auto-read mode while it is open; iterate over it, or give a callback.

    The C callback object is kept on this object (and unregistered before it goes), so the library
    never calls into freed memory. A callback given here runs on the library's worker thread.
    """

    def __init__(self, callback: Optional[Callable[[AutoReadReport], None]] = None) -> None:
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
        lib = _native.library()
        lib.SetOnAutoReadEx(ctypes.cast(self._c_callback, ctypes.c_void_p))
        lib.AutoRead_Run()
        self._running = True
        return self

    def stop(self) -> None:
        if not self._running:
            return
        lib = _native.library()
        lib.AutoRead_Stop()
        lib.SetOnAutoReadEx(None)
        self._running = False

    @property
    def running(self) -> bool:
        return self._running and _native.library().IsAutoRead() == 1

    def get(self, timeout: Optional[float] = None) -> Optional[AutoReadReport]:
        """The next report, or None when none came within timeout seconds."""
        try:
            return self._queue.get(timeout=timeout)
        except queue.Empty:
            return None

    def __iter__(self) -> Iterator[AutoReadReport]:
        while self._running:
            report = self.get(timeout=0.1)
            if report is not None:
                yield report

    def __enter__(self) -> "AutoRead":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()

