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


def test_one_reader_at_a_time_and_the_context_manager_frees_the_link(sim_factory):
    sim = sim_factory("udp")
    with Reader.udp("localhost", sim.port) as first:
        with pytest.raises(QXError, match="another Reader"):
            Reader.udp("127.0.0.1", sim.port)
        first.version()
    with Reader.udp("127.0.0.1", sim.port) as again:
        again.version()


def test_reader_services_reach_the_virtual_reader(reader_on):
    reader, sim = reader_on("serial")
    reader.set_user_info(b"bench 7")
    assert reader.user_info() == b"bench 7".ljust(32, b"\0")
    reader.set_serial_number(bytes.fromhex("0102030405060708"))
    assert sim.state()["serial"] == "0102030405060708"
    reply = reader.command(0x0A)  # the firmware version by its command code
    assert reply[0] == 0 and reply[1:].decode("latin-1").startswith(reader.version())
