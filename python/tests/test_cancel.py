"""Reader.cancel(): a long DESFire read stopped from another thread keeps the bytes that arrived."""

import threading
import time

import pytest

from qxapi import QXError, ReadCancelled

AID = 0xA1B2C3
LONG_FILE = bytes(i % 251 for i in range(8192))
PART = 59  # bytes a continuation reply carries


def test_cancel_stops_a_long_read_between_parts_and_the_next_read_runs_whole(reader_on):
    reader, sim = reader_on("serial")
    sim.add_desfire_file(AID, LONG_FILE)
    reader.iso14443_4.activate()
    reader.desfire.select_application(AID)
    reader.cancel()  # nothing runs: forgotten when the read starts
    sim.control("log clear")
    sim.fault("delay:50")  # 140 parts of 50 ms: a read of about 7 s

    outcome = {}

    def read():
        try:
            outcome["data"] = reader.desfire.read_data(1)
        except QXError as error:
            outcome["error"] = error

    worker = threading.Thread(target=read)
    worker.start()
    deadline = time.monotonic() + 10
    while len(sim.requests()) < 5 and worker.is_alive() and time.monotonic() < deadline:
        time.sleep(0.005)
    reader.cancel()
    worker.join(10)
    sim.fault("clear")

    stop = outcome.get("error")
    assert isinstance(stop, ReadCancelled), outcome
    assert stop.code == -2 and stop.function == "MF_DFEV1_ReadData"
    assert str(stop) == f"MF_DFEV1_ReadData: stopped: {len(stop.data)} bytes received (result -2)"
    sent = len(sim.requests())
    assert 5 <= sent < 100  # stopped well before the end, however loaded the machine
    assert stop.data == LONG_FILE[: sent * PART]  # every request sent got its part in
    assert reader.desfire.read_data(1) == LONG_FILE

    reader.close()
    with pytest.raises(QXError, match="closed"):
        reader.cancel()
