"""Opening and closing each link, and the reader's identity through it."""

import pytest

from qxapi import QXError, Reader, api_version


@pytest.mark.parametrize("link", ["serial", "udp", "usb"])
def test_each_link_opens_talks_and_closes(reader_on, link):
    reader, sim = reader_on(link)
    assert reader.version() == sim.state()["version"]
    assert reader.serial_number().serial == bytes.fromhex(sim.state()["serial"])
    reader.close()
    reader.close()  # a second close does nothing
    with pytest.raises(QXError) as failure:
        reader.version()
    assert failure.value.code == -1


def test_api_version_needs_no_reader():
    assert api_version().startswith("Ver")


def test_several_readers_at_once_each_on_its_own_link(sim_factory):
    import threading

    serial, udp = sim_factory("serial"), sim_factory("udp")
    with Reader.serial(serial.path) as a, Reader.udp("localhost", udp.port) as b:
        a.set_user_info(b"the serial reader")
        b.set_user_info(b"the network reader")
        # Two threads at once, one on each reader: each gets its own reader's answers only (a UDP
        # exchange takes 100 ms; the serial thread asks for as long as the UDP one runs).
        asked, wrong, done = {}, {}, threading.Event()

        def ask(reader, expected, times):
            asked[reader] = wrong[reader] = 0
            while (asked[reader] < times if times else not done.is_set()):
                wrong[reader] += reader.user_info() != expected.ljust(32, b"\0")
                asked[reader] += 1
            done.set()

        threads = [threading.Thread(target=ask, args=(a, b"the serial reader", 0)),
                   threading.Thread(target=ask, args=(b, b"the network reader", 15))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert wrong == {a: 0, b: 0} and asked[a] > 15
    # A closed reader refuses every call, whatever other reader is open.
    with Reader.serial(serial.path) as c:
        for call in (a.version, lambda: a.mifare.request(), lambda: a.desfire.format()):
            with pytest.raises(QXError, match="the reader is closed") as failure:
                call()
            assert failure.value.code == -1
        assert c.version()


def test_reader_services_reach_the_virtual_reader(reader_on):
    reader, sim = reader_on("serial")
    reader.set_user_info(b"bench 7")
    assert reader.user_info() == b"bench 7".ljust(32, b"\0")
    reader.set_serial_number(bytes.fromhex("0102030405060708"))
    assert sim.state()["serial"] == "0102030405060708"
    reply = reader.command(0x0A)  # the firmware version by its command code
    assert reply[0] == 0 and reply[1:].decode("latin-1").startswith(reader.version())
