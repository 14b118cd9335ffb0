"""Integer arguments outside what the exports carry: ValueError naming the argument, before anything is
sent (they used to be cut to 8 bits: write(260) wrote block 4). One row per integer argument of every
public method, and a check that no method with an integer argument is missing from the table."""

import inspect
import re

import pytest

import qxapi
from qxapi import Reader, desfire, iso15693, mifare_plus, pn532
from qxapi.autoread import AutoRead

I32_HIGH, I32_LOW, U24_HIGH = 1 << 31, -(1 << 31) - 1, 1 << 24
K16, B16 = bytes(16), bytes(16)
CREATE_VALUE = {"file_no": 1, "lower": 0, "upper": 10, "value": 5}
CREATE_RECORD = {"file_no": 1, "record_size": 16, "max_records": 4}

# What the rows call that is not reached from a reader by attribute path: by qualified name.
CALLABLES = {
    "Reader.__init__": lambda r: Reader,
    "Reader.serial": lambda r: Reader.serial,
    "Reader.udp": lambda r: Reader.udp,
    "Reader.usb": lambda r: Reader.usb,
    "Iso15693.__init__": lambda r: lambda **kw: iso15693.Iso15693(r, **kw),
    "MyD.__init__": lambda r: lambda **kw: iso15693.MyD(r, **kw),
    "Desfire.__init__": lambda r: lambda **kw: desfire.Desfire(r, **kw),
    "MifarePlus.__init__": lambda r: lambda **kw: mifare_plus.MifarePlus(r, **kw),
    "Iso7816.__init__": lambda r: lambda **kw: pn532.Iso7816(r, **kw),
    "access": lambda r: desfire.access,
    "sector_key": lambda r: mifare_plus.sector_key,
}

# (what is called: a qualified name of CALLABLES or an attribute path from the reader; keyword
# arguments with one value out of range; the argument the error names)
ROWS = [
    ("Reader.__init__", {"link": qxapi.SERIAL, "address": 4096}, "address"),
    ("Reader.serial", {"port": "/dev/null", "baud": 0}, "baud"),
    ("Reader.serial", {"port": "/dev/null", "address": -1}, "address"),
    ("Reader.udp", {"host": "127.0.0.1", "port": 70000}, "port"),
    ("Reader.udp", {"host": "127.0.0.1", "port": 0}, "port"),
    ("Reader.udp", {"host": "127.0.0.1", "port": 4001, "local_port": -1}, "local_port"),
    ("Reader.udp", {"host": "127.0.0.1", "port": 4001, "address": 5000}, "address"),
    ("Reader.usb", {"index": -1}, "index"),
    ("Reader.usb", {"address": 4096}, "address"),
    ("set_address", {"new_address": 256}, "new_address"),
    ("set_address", {"new_address": -1}, "new_address"),
    ("beep", {"mode": 256}, "mode"),
    ("set_output_status", {"status": 300}, "status"),
    ("command", {"code": 300}, "code"),
    ("command", {"code": 1, "time_byte": -1}, "time_byte"),
    ("iso7816", {"slot": 256}, "slot"),
    ("mifare.anticollision", {"level": 0}, "level"),
    ("mifare.anticollision", {"level": 4}, "level"),
    ("mifare.select", {"serial": bytes(4), "level": 0}, "level"),
    ("mifare.store_key", {"key_type": 0x160, "sector": 1, "key": bytes(6)}, "key_type"),
    ("mifare.store_key", {"key_type": 0x60, "sector": 256, "key": bytes(6)}, "sector"),
    ("mifare.load_stored_key", {"key_type": -1, "sector": 0}, "key_type"),
    ("mifare.load_stored_key", {"key_type": 0x60, "sector": 256}, "sector"),
    ("mifare.authenticate", {"block": 260, "serial": bytes(4)}, "block"),
    ("mifare.authenticate", {"block": 4, "serial": bytes(4), "key_type": 0x161}, "key_type"),
    ("mifare.read", {"block": 516}, "block"),
    ("mifare.read", {"block": 4, "count": 5}, "count"),
    ("mifare.read", {"block": 4, "count": 0}, "count"),
    ("mifare.write", {"block": 260, "data": B16}, "block"),
    ("mifare.write", {"block": 263, "data": B16}, "block"),
    ("mifare.write", {"block": 4, "data": bytes(16 * 16)}, "data"),
    ("mifare.init_value", {"block": 256, "value": 0}, "block"),
    ("mifare.init_value", {"block": 5, "value": I32_HIGH}, "value"),
    ("mifare.read_value", {"block": -1}, "block"),
    ("mifare.increment", {"block": 256, "amount": 1}, "block"),
    ("mifare.increment", {"block": 5, "amount": I32_HIGH}, "amount"),
    ("mifare.decrement", {"block": 256, "amount": 1}, "block"),
    ("mifare.decrement", {"block": 5, "amount": I32_LOW}, "amount"),
    ("mifare.restore", {"block": 256}, "block"),
    ("mifare.transfer", {"block": 256}, "block"),
    ("mifare.hl_read", {"block": 256}, "block"),
    ("mifare.hl_read", {"block": 4, "count": 16}, "count"),
    ("mifare.hl_read", {"block": 4, "mode": 256}, "mode"),
    ("ultralight.read", {"page": 256}, "page"),
    ("ultralight.write", {"page": I32_HIGH, "data": bytes(4)}, "page"),
    ("iso14443_4.activate", {"cid": I32_HIGH}, "cid"),
    ("iso14443_4.activate", {"fsdi": 256}, "fsdi"),
    ("iso14443_4.rats", {"cid": I32_LOW}, "cid"),
    ("iso14443_4.rats", {"fsdi": -1}, "fsdi"),
    ("iso14443_4.deselect", {"cid": I32_HIGH}, "cid"),
    ("type_b.request", {"afi": 256}, "afi"),
    ("type_b.request", {"slots": 256}, "slots"),
    ("Iso15693.__init__", {"flags": 256}, "flags"),
    ("iso15693.inventory", {"afi": 256}, "afi"),
    ("iso15693.inventory_one", {"afi": -1}, "afi"),
    ("iso15693.read", {"first": 256}, "first"),
    ("iso15693.read", {"first": 0, "count": 64}, "count"),
    ("iso15693.write", {"first": 256, "data": bytes(4)}, "first"),
    ("iso15693.write", {"first": 0, "data": bytes(4 * 256)}, "data blocks"),
    ("iso15693.lock_block", {"block": 256}, "block"),
    ("iso15693.write_afi", {"afi": 256}, "afi"),
    ("MyD.__init__", {"flags": -1}, "flags"),
    ("myd.read", {"block": 256, "uid": bytes(8)}, "block"),
    ("myd.write", {"block": 256, "data": bytes(8), "uid": bytes(8)}, "block"),
    ("shc1102.read", {"page": 256}, "page"),
    ("shc1102.write", {"page": 256, "data": bytes(4)}, "page"),
    ("Desfire.__init__", {"cid": 256}, "cid"),
    ("access", {"read": 16, "write": 0, "read_write": 0, "change": 0}, "read"),
    ("access", {"read": 0, "write": -1, "read_write": 0, "change": 0}, "write"),
    ("access", {"read": 0, "write": 0, "read_write": 17, "change": 0}, "read_write"),
    ("access", {"read": 0, "write": 0, "read_write": 0, "change": 16}, "change"),
    ("desfire.authenticate", {"key_no": 256, "key": K16}, "key_no"),
    ("desfire.authenticate", {"key_no": 0, "key": K16, "crypto": 256}, "crypto"),
    ("desfire.change_key_settings", {"settings": 256}, "settings"),
    ("desfire.change_key", {"key_no": 256, "new_key": K16, "old_key": K16}, "key_no"),
    ("desfire.change_key", {"key_no": 0, "new_key": K16, "old_key": K16, "crypto": 256}, "crypto"),
    ("desfire.change_key", {"key_no": 0, "new_key": K16, "old_key": K16, "version": 256}, "version"),
    ("desfire.key_version", {"key_no": 256}, "key_no"),
    ("desfire.create_application", {"aid": U24_HIGH}, "aid"),
    ("desfire.create_application", {"aid": 1, "key_settings": 256}, "key_settings"),
    ("desfire.create_application", {"aid": 1, "key_count": 256}, "key_count"),
    ("desfire.create_application", {"aid": 1, "crypto": 256}, "crypto"),
    ("desfire.delete_application", {"aid": U24_HIGH}, "aid"),
    ("desfire.select_application", {"aid": -1}, "aid"),
    ("desfire.file_settings", {"file_no": 256}, "file_no"),
    ("desfire.create_data_file", {"file_no": 256, "size": 32}, "file_no"),
    ("desfire.create_data_file", {"file_no": 1, "size": U24_HIGH}, "size"),
    ("desfire.create_data_file", {"file_no": 1, "size": 32, "comm": 256}, "comm"),
    ("desfire.create_data_file", {"file_no": 1, "size": 32, "access_word": 0x10000}, "access_word"),
    ("desfire.create_value_file", {**CREATE_VALUE, "file_no": 256}, "file_no"),
    ("desfire.create_value_file", {**CREATE_VALUE, "lower": I32_LOW}, "lower"),
    ("desfire.create_value_file", {**CREATE_VALUE, "upper": I32_HIGH}, "upper"),
    ("desfire.create_value_file", {**CREATE_VALUE, "value": I32_HIGH}, "value"),
    ("desfire.create_value_file", {**CREATE_VALUE, "comm": 256}, "comm"),
    ("desfire.create_value_file", {**CREATE_VALUE, "access_word": -1}, "access_word"),
    ("desfire.create_record_file", {**CREATE_RECORD, "file_no": 256}, "file_no"),
    ("desfire.create_record_file", {**CREATE_RECORD, "record_size": U24_HIGH}, "record_size"),
    ("desfire.create_record_file", {**CREATE_RECORD, "max_records": U24_HIGH}, "max_records"),
    ("desfire.create_record_file", {**CREATE_RECORD, "comm": 256}, "comm"),
    ("desfire.create_record_file", {**CREATE_RECORD, "access_word": 0x10000}, "access_word"),
    ("desfire.delete_file", {"file_no": 256}, "file_no"),
    ("desfire.read_data", {"file_no": 256}, "file_no"),
    ("desfire.read_data", {"file_no": 1, "offset": U24_HIGH}, "offset"),
    ("desfire.read_data", {"file_no": 1, "length": U24_HIGH}, "length"),
    ("desfire.read_data", {"file_no": 1, "comm": 256}, "comm"),
    ("desfire.write_data", {"file_no": 256, "data": b"x"}, "file_no"),
    ("desfire.write_data", {"file_no": 1, "data": b"x", "offset": U24_HIGH}, "offset"),
    ("desfire.write_data", {"file_no": 1, "data": bytes(2), "offset": U24_HIGH - 1}, "offset + length"),
    ("desfire.write_data", {"file_no": 1, "data": b"x", "comm": 256}, "comm"),
    ("desfire.value", {"file_no": 256}, "file_no"),
    ("desfire.value", {"file_no": 1, "comm": 256}, "comm"),
    ("desfire.credit", {"file_no": 256, "amount": 1}, "file_no"),
    ("desfire.credit", {"file_no": 1, "amount": I32_HIGH}, "amount"),
    ("desfire.credit", {"file_no": 1, "amount": 1, "comm": 256}, "comm"),
    ("desfire.debit", {"file_no": 256, "amount": 1}, "file_no"),
    ("desfire.debit", {"file_no": 1, "amount": I32_LOW}, "amount"),
    ("desfire.debit", {"file_no": 1, "amount": 1, "comm": -1}, "comm"),
    ("desfire.limited_credit", {"file_no": 256, "amount": 1}, "file_no"),
    ("desfire.limited_credit", {"file_no": 1, "amount": I32_HIGH}, "amount"),
    ("desfire.limited_credit", {"file_no": 1, "amount": 1, "comm": 256}, "comm"),
    ("desfire.write_record", {"file_no": 256, "data": b"x"}, "file_no"),
    ("desfire.write_record", {"file_no": 1, "data": b"x", "offset": U24_HIGH}, "offset"),
    ("desfire.write_record", {"file_no": 1, "data": b"x", "comm": 256}, "comm"),
    ("desfire.read_records", {"file_no": 256, "record_size": 16}, "file_no"),
    ("desfire.read_records", {"file_no": 1, "record_size": 0}, "record_size"),
    ("desfire.read_records", {"file_no": 1, "record_size": 16, "offset": U24_HIGH}, "offset"),
    ("desfire.read_records", {"file_no": 1, "record_size": 16, "count": U24_HIGH}, "count"),
    ("desfire.read_records", {"file_no": 1, "record_size": 16, "comm": 256}, "comm"),
    ("desfire.clear_records", {"file_no": 256}, "file_no"),
    ("MifarePlus.__init__", {"cid": 256}, "cid"),
    ("MifarePlus.__init__", {"card_type": 256}, "card_type"),
    ("sector_key", {"sector": 24576}, "sector"),
    ("mifare_plus.write_perso", {"block_number": 0x10000, "data": B16}, "block_number"),
    ("mifare_plus.authenticate", {"block_number": -1, "aes_key": K16}, "block_number"),
    ("mifare_plus.read", {"block_number": 0x10000}, "block_number"),
    ("mifare_plus.read", {"block_number": 0, "count": 16}, "count"),
    ("mifare_plus.write", {"block_number": 0x10000, "data": B16}, "block_number"),
    ("pn532.list_targets", {"max_targets": 256}, "max_targets"),
    ("pn532.list_targets", {"baud_rate": 256}, "baud_rate"),
    ("Iso7816.__init__", {"slot": -1}, "slot"),
]


def _target(reader, what):
    if what in CALLABLES:
        return CALLABLES[what](reader)
    target = reader
    for part in what.split("."):
        target = getattr(target, part)
    return target


def _qualname(reader, what):
    return what if what in CALLABLES else _target(reader, what).__qualname__


def test_integers_out_of_range_name_the_argument_and_send_nothing(reader_on):
    reader, sim = reader_on("serial", "mifare1k:A1B2C3D4")
    before = sim.state()
    failures = []
    for what, arguments, name in ROWS:
        try:
            _target(reader, what)(**arguments)
        except ValueError as error:
            if not str(error).startswith(name + " must be"):
                failures.append(f"{what} {arguments}: {error}")
        except Exception as error:  # noqa: BLE001 - every other outcome is a failure of the row
            failures.append(f"{what} {arguments}: {type(error).__name__}: {error}")
        else:
            failures.append(f"{what} {arguments}: accepted")
    assert failures == []
    assert sim.state() == before  # nothing reached the reader
    assert reader.address == 0
    with pytest.raises(ValueError, match="^address must be 0 to 4095, got 4096$"):
        reader.address = 4096
    with pytest.raises(TypeError, match="^block must be an integer, got float$"):
        reader.mifare.read(4.0)


def _int_parameters(function):
    """The parameters of function annotated as integers."""
    return {
        name for name, p in inspect.signature(function).parameters.items()
        if re.search(r"\bint\b", str(p.annotation)) and "bool" not in str(p.annotation)
    }


def test_the_table_covers_every_integer_argument_of_the_public_api(reader_on):
    reader, _ = reader_on("serial")
    covered = {(_qualname(reader, what), name) for what, _, name in ROWS}
    classes = {type(getattr(reader, attr)) for attr in (
        "mifare", "ultralight", "iso14443_4", "desfire", "mifare_plus", "type_b", "iso15693", "myd", "shc1102",
        "pn532")} | {type(reader.iso7816()), Reader, AutoRead}
    functions = [desfire.access, mifare_plus.sector_key]
    for cls in classes:
        for attr, member in vars(cls).items():
            member = getattr(member, "__func__", member)
            if inspect.isfunction(member) and (not attr.startswith("_") or attr == "__init__"):
                functions.append(member)
    wanted = {(f.__qualname__, p) for f in functions for p in _int_parameters(f)} - {("Reader.__init__", "link")}
    assert wanted - covered == set()
