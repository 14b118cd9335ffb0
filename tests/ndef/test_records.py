"""The Python twin of the record codec against the same example messages as the C++ one."""

import json
from pathlib import Path

import pytest

from qxapi.ndef import TNF, Message, NdefError, Record

VECTORS = json.loads((Path(__file__).parent / "vectors.json").read_text())


def record_of(j):
    return Record(j["tnf"], bytes.fromhex(j["type"]), bytes.fromhex(j["payload"]), bytes.fromhex(j["id"]))


@pytest.mark.parametrize("v", VECTORS["messages"], ids=lambda v: v["name"])
def test_examples_decode_to_their_records_and_encode_back(v):
    message = Message.from_bytes(bytes.fromhex(v["bytes"]))
    assert list(message) == [record_of(r) for r in v["records"]]
    assert message.to_bytes().hex().upper() == v.get("encoded", v["bytes"])
    first = message[0]
    if "uri" in v:
        assert first.as_uri() == v["uri"]
        if "titles" not in v and not first.id:
            assert Record.uri(v["uri"]) == first
    if "text" in v:
        assert first.as_text() == (v["text"], v["lang"])
        assert Record.text(v["text"], v["lang"], v["utf16"]) == first
    if "titles" in v:
        assert Record.smart_poster(v["uri"], [tuple(t) for t in v["titles"]], v["action"]) == first


@pytest.mark.parametrize("v", VECTORS["malformed"], ids=lambda v: v["name"])
def test_malformed_messages_raise(v):
    with pytest.raises(NdefError):
        Message.from_bytes(bytes.fromhex(v["bytes"]))


@pytest.mark.parametrize("v", VECTORS["bad_payloads"], ids=lambda v: v["name"])
def test_bad_payloads_raise_in_their_reader(v):
    record = Message.from_bytes(bytes.fromhex(v["bytes"]))[0]
    with pytest.raises(NdefError):
        record.as_text() if record.type == b"T" else record.as_uri()


def test_every_record_type_round_trips():
    message = Message([
        Record.uri("https://www.example.com/a"), Record.text("Grüße 🙂", "de", utf16=True), Record.text("x", "en-US"),
        Record.smart_poster("tel:+123", [("en", "Call")], action=0), Record.mime("text/plain", b"hi"),
        Record.external("example.com:n", bytes(300)), Record(TNF.EMPTY),
    ])
    back = Message.from_bytes(message.to_bytes())
    assert back == message
    assert back[1].as_text() == ("Grüße 🙂", "de") and back[3].as_uri() == "tel:+123"
    with pytest.raises(NdefError):
        Record.text("x", "")
    with pytest.raises(NdefError):
        Record.mime("plain", b"")
