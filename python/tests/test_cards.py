"""Card sessions through the binding, checked against the virtual card afterwards."""

import pytest

from qxapi import KEY_A, Comm, Crypto, QXError, access

TRANSPORT_KEY = bytes.fromhex("FFFFFFFFFFFF")


def test_mifare_1k_session(reader_on):
    reader, sim = reader_on("serial", "mifare1k:A1B2C3D4")
    mf = reader.mifare
    card = mf.activate()
    assert card.uid == bytes.fromhex("A1B2C3D4") and card.atqa == bytes.fromhex("0400")
    mf.authenticate(4, card.uid, KEY_A, TRANSPORT_KEY)
    mf.write(4, bytes(range(16)) + bytes(16))
    assert mf.read(4, 2) == bytes(range(16)) + bytes(16)
    mf.init_value(6, 100)
    mf.increment(6, 25)
    mf.transfer(6)
    mf.decrement(6, 5)
    mf.transfer(6)
    assert mf.read_value(6) == 120
    mf.halt()
    blocks = sim.card()["blocks"]
    assert blocks[4] == bytes(range(16)).hex().upper()
    assert blocks[6] == "78000000" + "87FFFFFF" + "78000000" + "06F906F9"


def test_ultralight_pages(reader_on):
    reader, sim = reader_on("udp", "ultralight:04A1B2C3D4E5F6")
    assert reader.ultralight.activate() == bytes.fromhex("04A1B2C3D4E5F6")
    reader.ultralight.write(5, b"\x01\x02\x03\x04")
    assert reader.ultralight.read(5)[:4] == b"\x01\x02\x03\x04"
    assert sim.card()["pages"][5] == "01020304"


def test_desfire_file_round_trip(reader_on):
    reader, sim = reader_on("usb", "desfire:04A1B2C3D4E5F6")
    card = reader.iso14443_4.activate()
    assert card.uid == bytes.fromhex("04A1B2C3D4E5F6") and card.ats[0] == len(card.ats)
    df = reader.desfire
    df.authenticate(0, bytes(16))
    df.format()
    df.create_application(0x00A1B2, key_count=2, crypto=Crypto.AES)
    assert df.application_ids() == [0x00A1B2]
    df.select_application(0x00A1B2)
    df.authenticate(0, bytes(16), Crypto.AES)
    df.create_data_file(1, 600, Comm.PLAIN, access(0, 0, 0, 0))
    payload = bytes(i % 251 for i in range(600))
    df.write_data(1, payload)
    assert df.read_data(1) == payload
    df.create_value_file(2, -100, 1000, 10)
    df.credit(2, 50)
    df.commit()
    assert df.value(2) == 60
    df.create_record_file(3, 4, 5, cyclic=True)
    for n in range(3):
        df.write_record(3, bytes([n]) * 4)
        df.commit()
    assert df.read_records(3, 4) == [b"\x00" * 4, b"\x01" * 4, b"\x02" * 4]
    assert df.file_ids() == [1, 2, 3]


def test_iso15693_inventory_and_blocks(reader_on):
    reader, sim = reader_on("serial", "iso15693:E004010012345678")
    tags = reader.iso15693.inventory()
    assert [t.uid for t in tags] == [bytes.fromhex("E004010012345678")]
    reader.iso15693.write(2, b"ABCDEFGH", uid=tags[0].uid)
    assert reader.iso15693.read(2, 2, uid=tags[0].uid) == b"ABCDEFGH"
