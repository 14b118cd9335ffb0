"""NDEF on each tag type of the virtual reader: format, write and read back through qxctl and through
Python, and the card's memory afterwards block by block."""

import json

import pytest

from qxctl_run import qxctl
from qxapi import ndef
from virtual_reader import open_reader

URI = "https://example.com/"
URI_MESSAGE = bytes.fromhex("D1010D5504") + b"example.com/"
URI_TLV = (bytes([0x03, len(URI_MESSAGE)]) + URI_MESSAGE + b"\xFE").hex().upper()


def memory(sim):
    """What the card stores, without its session state."""
    session = ("state", "selected", "mode", "selected_aid", "authenticated_key", "auth_sector")
    return {k: v for k, v in sim.card().items() if k not in session}


def mad_crc(data):
    crc = 0xC7
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1D) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def check_ultralight(sim):
    pages = sim.card()["pages"]
    assert pages[3] == "E1100600"
    assert "".join(pages[4:9]).startswith(URI_TLV)


def check_classic(sim):
    blocks = sim.card()["blocks"]
    mad = bytes.fromhex(blocks[1] + blocks[2])
    assert mad[1:] == bytes([0x01]) + bytes([0x03, 0xE1]) * 15 and mad[0] == mad_crc(mad[1:]) == 0x14
    assert blocks[3][12:20] == "787788C1"
    for sector in range(1, 16):
        assert blocks[sector * 4 + 3][12:20] == "7F078840", sector
    assert (blocks[4] + blocks[5]).startswith(URI_TLV)


def check_classic4k(sim):
    blocks = sim.card()["blocks"]
    mad1 = bytes.fromhex(blocks[1] + blocks[2])
    mad2 = bytes.fromhex(blocks[64] + blocks[65] + blocks[66])
    assert mad1[0] == mad_crc(mad1[1:]) and mad2[0] == mad_crc(mad2[1:])
    assert mad2[1:] == bytes([0x00]) + bytes([0x03, 0xE1]) * 23
    assert blocks[3][12:20] == "787788C2" and blocks[67][12:18] == "787788"
    assert blocks[255][12:20] == "7F078840"  # the last sector: 16 blocks, its trailer at 255
    assert (blocks[4] + blocks[5]).startswith(URI_TLV)


def check_desfire(sim):
    apps = sim.card()["applications"]
    assert [(a["aid"], a["iso_fid"], a["df_name"]) for a in apps] == [(1, "E110", "D2760000850101")]
    cc, message = apps[0]["files"]
    assert (cc["no"], cc["iso_id"], cc["data"]) == (1, "E103", "000F20003B00340406E104080000 00".replace(" ", ""))
    assert (message["no"], message["iso_id"], len(message["data"])) == (2, "E104", 2 * 2048)
    assert message["data"].startswith((bytes([0, len(URI_MESSAGE)]) + URI_MESSAGE).hex().upper())


def check_iso15693(sim):
    data = sim.card()["data"]
    assert data[:8] == "E1400D00"  # 28 blocks of 4 bytes: 104 bytes of NDEF area after the CC
    assert data[8:].startswith(URI_TLV)


TAGS = [
    ("ultralight", "Type 2", [], check_ultralight),
    ("mifare1k", "MIFARE Classic", ["--write-trailers"], check_classic),
    ("mifare4k", "MIFARE Classic", ["--write-trailers"], check_classic4k),
    ("desfire", "Type 4", [], check_desfire),
    ("iso15693", "Type 5", [], check_iso15693),
]


@pytest.mark.parametrize("card, tag_type, format_args, check", TAGS, ids=[t[0] for t in TAGS])
def test_format_write_and_read_back_through_qxctl_and_python(sim_factory, tmp_path, card, tag_type, format_args,
                                                              check):
    sim = sim_factory("serial", card)
    blank = memory(sim)
    code, _, err = qxctl("-p", sim.path, "ndef", "write", "--uri", URI)
    assert code == 1 and "qxctl ndef format" in err and tag_type in err
    assert memory(sim) == blank

    code, out, err = qxctl("-p", sim.path, "ndef", "format", *format_args)
    assert code == 0, err
    code, out, err = qxctl("-p", sim.path, "ndef", "read")
    assert code == 0, err
    assert out.splitlines() == [f"{tag_type} tag ({card})", "empty NDEF message"]

    code, out, err = qxctl("-p", sim.path, "ndef", "write", "--uri", URI)
    assert code == 0, err
    check(sim)
    code, out, err = qxctl("-p", sim.path, "ndef", "read", "--json")
    assert code == 0, err
    result = json.loads(out)
    assert result["tag_type"] == tag_type and result["records"][0]["uri"] == URI

    reader = open_reader(sim)
    try:
        message = ndef.read(reader)
        assert message.tag_type == tag_type and message == [ndef.Record.uri(URI)]
        written = ndef.Message([ndef.Record.text("Hello, world", "en"), ndef.Record.uri("tel:+123")])
        assert ndef.write(reader, written) == tag_type
        assert ndef.read(reader) == written
    finally:
        reader.close()
    code, out, err = qxctl("-p", sim.path, "ndef", "read")
    assert code == 0, err
    assert out.splitlines()[1:] == ['record 1: text [en] "Hello, world"', "record 2: URI tel:+123"]

    # A message saved by read goes back with --file; a media record from a file.
    saved = tmp_path / "message.ndef"
    assert qxctl("-p", sim.path, "ndef", "read", "-o", str(saved))[0] == 0
    assert saved.read_bytes() == written.to_bytes()
    (tmp_path / "note.txt").write_text("plain words")
    code, _, err = qxctl("-p", sim.path, "ndef", "write", "--mime", "text/plain", str(tmp_path / "note.txt"))
    assert code == 0, err
    assert qxctl("-p", sim.path, "ndef", "read")[1].splitlines()[1] == 'record 1: media text/plain, 11 bytes: "plain words"'
    code, _, err = qxctl("-p", sim.path, "ndef", "write", "--file", str(saved))
    assert code == 0, err
    assert qxctl("-p", sim.path, "ndef", "read")[1].splitlines()[1] == 'record 1: text [en] "Hello, world"'

    # Too big for the tag: refused before anything is written.
    before = memory(sim)
    code, _, err = qxctl("-p", sim.path, "ndef", "write", "--text", "x" * 5000)
    assert code == 1 and "holds" in err, err
    assert memory(sim) == before


def test_classic_format_writes_no_trailer_without_leave(sim_factory):
    sim = sim_factory("serial", "mifare1k")
    blank = sim.card()
    code, _, err = qxctl("-p", sim.path, "ndef", "format")
    assert code == 1 and "--write-trailers" in err
    assert sim.card()["blocks"] == blank["blocks"]
    reader = open_reader(sim)
    try:
        with pytest.raises(ndef.NdefError) as refused:
            ndef.format(reader)
        assert refused.value.tag_type == "MIFARE Classic"
        notes = ndef.format(reader, write_trailers=True)
        assert len(notes) == 16 and notes[0].startswith("wrote the trailer of sector 0")
        assert ndef.read(reader) == ndef.Message()
    finally:
        reader.close()


@pytest.mark.parametrize("config, expected", [
    ("ndef-ultralight.json", "record 1: URI https://example.com/"),
    ("ndef-mifare1k.json", 'record 1: text [en] "Hello, world"'),
    ("ndef-desfire.json", "record 1: URI https://example.com/"),
    ("ndef-iso15693.json", "record 1: URI https://example.com/"),
])
def test_example_configs_start_cards_with_ndef_content(sim_factory, config, expected):
    from pathlib import Path
    cards = json.loads((Path(__file__).resolve().parents[2] / "sim" / "examples" / config).read_text())["cards"]
    sim = sim_factory("serial")
    sim.control("card remove all")
    sim.control("card add {} {}".format(cards[0]["type"], " ".join(
        f"{k}:={json.dumps(v, separators=(',', ':'))}" for k, v in cards[0].items() if k != "type")))
    code, out, err = qxctl("-p", sim.path, "ndef", "read")
    assert code == 0, err
    assert out.splitlines()[1] == expected


def add_desfire(sim, applications):
    sim.control("card remove all")
    sim.control("card add desfire applications:=" + json.dumps(applications, separators=(",", ":")))


def test_desfire_of_earlier_versions_and_long_apdus(sim_factory):
    sim = sim_factory("serial")
    # The layout of earlier versions: native AID EEEE10, files 1 and 2 without ISO names.
    add_desfire(sim, [{"aid": 0xEEEE10, "files": [
        {"no": 1, "size": 15, "access": "E000", "data": "000F20003B00340406E10401000000"},
        {"no": 2, "size": 256, "access": "EEE0", "data": "0011D1010D55046578616D706C652E636F6D2F"}]}])
    code, out, err = qxctl("-p", sim.path, "ndef", "write", "--text", "still here")
    assert code == 0, err
    assert qxctl("-p", sim.path, "ndef", "read")[1].splitlines()[1] == 'record 1: text [en] "still here"'

    # MLe and MLc of 255: READ and UPDATE BINARY that take several chained blocks each way.
    add_desfire(sim, [{"aid": 1, "iso_fid": "E110", "df_name": "D2760000850101", "files": [
        {"no": 1, "iso_id": "E103", "size": 15, "access": "E000", "data": "000F2000FF00FF0406E10404000000"},
        {"no": 2, "iso_id": "E104", "size": 1024, "access": "EEE0"}]}])
    text = "".join(chr(0x41 + i % 26) for i in range(600))
    code, out, err = qxctl("-p", sim.path, "ndef", "write", "--text", text)
    assert code == 0, err
    stored = bytes.fromhex(sim.card()["applications"][0]["files"][1]["data"])
    assert stored[:2] == (610).to_bytes(2, "big") and stored[12:612] == text.encode()  # a long text record
    assert qxctl("-p", sim.path, "ndef", "read")[1].splitlines()[1] == f'record 1: text [en] "{text}"'


def test_each_python_reader_reads_the_tag_on_its_own_link(sim_factory):
    sims = [sim_factory("serial", "ultralight"), sim_factory("serial", "desfire")]
    for sim in sims:
        assert qxctl("-p", sim.path, "ndef", "format")[0] == 0
    readers = [open_reader(sim) for sim in sims]
    try:
        for i, reader in enumerate(readers):
            assert ndef.write(reader, ndef.Message([ndef.Record.text(f"reader {i}", "en")])) in ("Type 2", "Type 4")
        assert [ndef.read(r).tag_type for r in readers] == ["Type 2", "Type 4"]
        assert [ndef.read(r)[0] for r in readers] == [ndef.Record.text(f"reader {i}", "en") for i in range(2)]
    finally:
        for reader in readers:
            reader.close()
