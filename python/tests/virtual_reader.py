"""The virtual reader qxsim for tests: a process on one link, driven through its control lines."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import tempfile
import threading
from pathlib import Path

import pytest

QXSIM = os.environ.get("QXSIM", "qxsim")


class VirtualReader:
    """A qxsim process on one link; control() sends a control line and returns its answer lines."""

    def __init__(self, link: str, *cards: str) -> None:
        self.usb_dir = tempfile.mkdtemp(prefix="qxsim-py-") if link == "usb" else None
        args = {"serial": ["--serial"], "udp": ["--udp", "0"], "usb": ["--usb-dir", str(self.usb_dir)]}[link]
        for card in cards:
            args += ["--card", card]
        self.process = subprocess.Popen(
            [QXSIM, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            bufsize=1,
        )
        self.lines: list[str] = []
        first = self.process.stdout.readline().strip()
        self.link = link
        self.path = first if link == "serial" else None
        self.port = int(first.rsplit(":", 1)[1]) if link == "udp" else None
        if link == "serial":  # the link line follows the slave path
            self.process.stdout.readline()
        self._lock = threading.Lock()

    def control(self, line: str) -> list[str]:
        """Sends one control line; the answer is every line up to the echo of a marker."""
        with self._lock:
            self.process.stdin.write(line + "\nlinks\n")
            self.process.stdin.flush()
            out = []
            while True:
                text = self.process.stdout.readline()
                if not text:
                    break
                text = text.rstrip("\n")
                if text.startswith("udp:") or text.startswith("serial:") or text.startswith("usb:"):
                    break
                out.append(text)
            return out

    def fault(self, kind: str, when: str = "always") -> str:
        """Scripts a fault on the replies of the reader's link ("delay:20" paces every reply by 20 ms;
        "clear" ends them); returns its answer line (which looks like a line of links, so control()
        would stop early at it)."""
        with self._lock:
            self.process.stdin.write(f"fault {self.link} {kind}" + ("" if kind == "clear" else f" {when}") + "\n")
            self.process.stdin.flush()
            return self.process.stdout.readline().strip()

    def requests(self) -> list[str]:
        """The request frames in the reader's log, oldest first (see "log clear")."""
        return [line for line in self.control("log 1000000") if line.startswith(self.link + " ")]

    def add_desfire_file(self, aid: int, data: bytes, uid: str = "04A1B2C3D4E5F6") -> None:
        """A DESFire card with application aid, whose free standard file 1 holds data."""
        apps = [{"aid": aid, "files": [{"no": 1, "size": len(data), "data": data.hex()}]}]
        answer = self.control(f"card add desfire uid={uid} memory:=65536 applications:=" +
                              json.dumps(apps, separators=(",", ":")))
        assert answer and answer[0].startswith("added"), answer

    def state(self) -> dict:
        lines = self.control("state")
        start = next(i for i, t in enumerate(lines) if t.startswith("{"))
        return json.loads("\n".join(lines[start:]))

    def card(self, index: int = 0) -> dict:
        return self.state()["cards"][index]

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
        if self.usb_dir:
            shutil.rmtree(self.usb_dir, ignore_errors=True)


def open_reader(sim: VirtualReader):
    from qxapi import Reader

    if sim.link == "serial":
        return Reader.serial(sim.path)
    if sim.link == "udp":
        return Reader.udp("127.0.0.1", sim.port)
    os.environ["QXAPI_USB_DIR"] = sim.usb_dir
    return Reader.usb(0)


@pytest.fixture
def sim_factory():
    started = []

    def start(link: str = "serial", *cards: str) -> VirtualReader:
        sim = VirtualReader(link, *cards)
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()
