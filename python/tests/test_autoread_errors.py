"""Auto-read reports, and every error path raising QXError with the library's code."""

import pytest

from qxapi import KEY_A, QXError, Reader

# Output settings with "Reader Enable" (byte 3, bit 4); framed reports ("HEX+Protocol").
READER_ENABLE = bytes([0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0])


def test_auto_read_reports_each_card_entering_the_field(reader_on):
    reader, sim = reader_on("serial")
    reader.set_output_settings(READER_ENABLE)
    reader.set_output_status(0x10)
    with reader.auto_read() as reports:
        reports_seen = []
        for uid in ("A1B2C3D4", "0A0B0C0D"):
            sim.control(f"card add mifare1k uid={uid}")
            reports_seen.append(reports.get(timeout=2))
        assert reports.running
    # framed as a reply with header 0 and no status byte: 02 00 <address> <L> <UID> <BCC> 03
    assert [r.data.hex().upper() for r in reports_seen] == ["02000004A1B2C3D40003", "020000040A0B0C0D0403"]
    assert all(r.link == 0 and r.source == "" for r in reports_seen)
    assert not reports.running


def test_auto_read_callback_runs_on_the_library_thread(reader_on):
    import threading

    reader, sim = reader_on("serial")
    reader.set_output_settings(READER_ENABLE)
    reader.set_output_status(0x10)
    seen, arrived = [], threading.Event()

    def on_report(report):
        seen.append((report.data[4:8].hex().upper(), threading.current_thread() is threading.main_thread()))
        arrived.set()
        raise RuntimeError("a failing callback must not reach the library")

    with reader.auto_read(on_report):
        sim.control("card add mifare1k uid=A1B2C3D4")
        assert arrived.wait(2)
    assert seen == [("A1B2C3D4", False)]
    assert reader.version()  # the link still works after the callback raised


def _no_card(reader):
    reader.mifare.request()


def _wrong_key(reader):
    card = reader.mifare.activate()
    reader.mifare.authenticate(4, card.uid, KEY_A, bytes(6))


def _read_unauthenticated(reader):
    reader.mifare.activate()
    reader.mifare.read(8)


def _short_key(reader):
    reader.mifare.load_key(b"\xff" * 5)


def _desfire_bad_cid(reader):
    reader.desfire.cid = 20
    reader.desfire.format()


@pytest.mark.parametrize(
    "action, code",
    [
        (_wrong_key, 0x20),
        (_read_unauthenticated, 0x22),
        (_short_key, 1),
        (_desfire_bad_cid, 1),
    ],
)
def test_refusals_raise_with_the_library_code(reader_on, action, code):
    reader, _ = reader_on("serial", "mifare1k:A1B2C3D4")
    with pytest.raises(QXError) as failure:
        action(reader)
    assert failure.value.code == code and failure.value.message


def test_no_card_in_the_field(reader_on):
    reader, _ = reader_on("serial")
    with pytest.raises(QXError) as failure:
        _no_card(reader)
    assert failure.value.code == 0x11 and failure.value.function == "MF_Request"


def test_links_that_cannot_open(sim_factory, monkeypatch, tmp_path):
    monkeypatch.setenv("QXAPI_USB_DIR", str(tmp_path))
    cases = [
        lambda: Reader.serial("/nonexistent/tty"),
        lambda: Reader.udp("no-such-host.invalid", 4001),
        lambda: Reader.usb(0),
    ]
    for open_link in cases:
        with pytest.raises(QXError) as failure:
            open_link()
        assert failure.value.code == -1
    sim = sim_factory("udp")
    with Reader.udp("127.0.0.1", sim.port) as reader:  # nothing was left claimed
        reader.version()


# A script for its own interpreter: auto-read started on an AutoRead that nothing refers to, the
# garbage collected, then a card enters the field (the interpreter crashed when the report came). It exits without closing, so that the
# interpreter's exit ends auto-read.
_COLLECTED_AUTO_READ = """
import gc, sys, time
from qxapi import AutoRead, Reader
reader = Reader.serial(sys.argv[1])
reader.set_output_settings(bytes.fromhex(sys.argv[2]))
reader.set_output_status(0x10)
seen = []
AutoRead(lambda report: seen.append(report.data), reader).start()
gc.collect()
print("running", flush=True)
sys.stdin.readline()
deadline = time.monotonic() + 3
while not seen and time.monotonic() < deadline:
    time.sleep(0.05)
print("reports", len(seen), flush=True)
"""


def test_a_running_auto_read_nothing_refers_to_stays_until_the_library_lets_go(sim_factory):
    import os
    import subprocess
    import sys
    from pathlib import Path

    import qxapi

    sim = sim_factory("serial")
    env = dict(os.environ, PYTHONPATH=str(Path(qxapi.__file__).resolve().parents[1]))
    child = subprocess.Popen([sys.executable, "-c", _COLLECTED_AUTO_READ, sim.path, READER_ENABLE.hex()],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
    try:
        assert child.stdout.readline().strip() == "running"
        sim.control("card add mifare1k uid=A1B2C3D4")
        child.stdin.write("\n")
        child.stdin.flush()
        out = child.stdout.read()
        assert child.wait(timeout=10) == 0
    finally:
        child.kill()
    assert out.strip() == "reports 1"


def test_auto_read_on_two_readers_reports_each_to_its_own_callback(sim_factory):
    import threading

    from qxapi import Reader

    sims = {"serial": sim_factory("serial"), "udp": sim_factory("udp")}
    seen = {"serial": [], "udp": []}
    arrived = {"serial": threading.Event(), "udp": threading.Event()}

    def on_report(link):
        def report(r):
            seen[link].append(r.data[4:8].hex().upper())
            arrived[link].set()
        return report

    with Reader.serial(sims["serial"].path) as a, Reader.udp("127.0.0.1", sims["udp"].port) as b:
        for reader in (a, b):
            reader.set_output_settings(READER_ENABLE)
            reader.set_output_status(0x10)
        with a.auto_read(on_report("serial")), b.auto_read(on_report("udp")):
            sims["serial"].control("card add mifare1k uid=A1B2C3D4")
            sims["udp"].control("card add mifare1k uid=0A0B0C0D")
            assert arrived["serial"].wait(2) and arrived["udp"].wait(2)
    assert seen == {"serial": ["A1B2C3D4"], "udp": ["0A0B0C0D"]}
