"""qxctl end to end: dumps equal the card's memory, restores reproduce it, doctor's findings, JSON."""

import json
import os
import pty
import signal
import subprocess
import threading
import time

import pytest

from qxctl_run import QXCTL, qxctl

# Sector 1 with its own keys and a read-only block 6 (data group 2: 010); sector 5 a value block.
SECTOR1_TRAILER = "A0A1A2A3A4A5" + "3F078C69" + "B0B1B2B3B4B5"


def start(sim_factory, tmp_path, card_type="mifare1k", uid="A1B2C3D4", blocks=None):
    sim = sim_factory("serial")
    sim.control("card remove all")
    sim.control("card add {} uid={} name=c1 blocks:={} sectors:={}".format(
        card_type, uid, json.dumps(blocks or {}).replace(" ", ""),
        json.dumps({"1": {"key_a": "A0A1A2A3A4A5", "access": "3F078C69", "key_b": "B0B1B2B3B4B5"}}).replace(" ", "")))
    return sim


@pytest.mark.parametrize("card_type, blocks_total", [("mifare1k", 64), ("mifare4k", 256)])
def test_dump_equals_the_cards_memory_and_decodes_access(sim_factory, tmp_path, card_type, blocks_total):
    blocks = {"4": "48656C6C6F2066726F6D20717873696D", "5": "00112233445566778899AABBCCDDEEFF",
              str(blocks_total - 2): "0F" * 16}
    sim = start(sim_factory, tmp_path, card_type, "A1B2C3D4", blocks)
    out = tmp_path / "dump.json"
    code, _, err = qxctl("-p", sim.path, "mf", "dump", "-k", "A0A1A2A3A4A5", "-k", "FFFFFFFFFFFF", "-o", str(out))
    assert code == 0, err
    dump = json.loads(out.read_text())
    memory = sim.card()["blocks"]
    dumped = [b for sector in dump["sectors"] for b in sector["blocks"]]
    assert dump["type"] == card_type and len(dumped) == blocks_total
    for n, (got, want) in enumerate(zip(dumped, memory)):
        if n % 4 == 3 and n < 128 or n >= 128 and n % 16 == 15:
            assert got[12:20] == want[12:20]  # access bytes; key A reads as the key that worked
        else:
            assert got == want, f"block {n}"
    sector1 = dump["sectors"][1]
    assert sector1["auth"] == "A" and sector1["key_a"] == "A0A1A2A3A4A5" and sector1["access"] == "3F078C69"
    assert [g["bits"] for g in sector1["conditions"]] == ["000", "000", "010", "011"]
    assert sector1["conditions"][2]["write"] == "never" and sector1["conditions"][3]["key_b_read"] == "never"
    assert dump["sectors"][0]["conditions"][3]["bits"] == "001"


def test_restore_onto_a_blank_card_reproduces_it(sim_factory, tmp_path):
    sim = start(sim_factory, tmp_path, "mifare1k", "A1B2C3D4", {"8": "AB" * 16, "61": "CD" * 16})
    out = tmp_path / "dump.json"
    code, _, err = qxctl("-p", sim.path, "mf", "dump", "-k", "A0A1A2A3A4A5", "-k", "FFFFFFFFFFFF", "-k", "B0B1B2B3B4B5", "-o", str(out))
    assert code == 0, err
    original = sim.card()["blocks"]
    sim.control("card remove all")
    sim.control("card add mifare1k uid=0A0B0C0D name=blank")
    code, stdout, err = qxctl("-p", sim.path, "mf", "restore", str(out), "--write-trailers")
    assert code == 0, err
    copy = sim.card()["blocks"]
    assert copy[1:] == original[1:] and copy[0] != original[0]  # all but the manufacturer block


def test_restore_refuses_inconsistent_access_bits_before_writing(sim_factory, tmp_path):
    sim = start(sim_factory, tmp_path)
    image = bytearray(1024)
    image[3 * 16 : 4 * 16] = bytes.fromhex("FFFFFFFFFFFF" + "FF0781" + "69" + "FFFFFFFFFFFF")
    image[2 * 16] = 0x55
    path = tmp_path / "bad.bin"
    path.write_bytes(bytes(image))
    before = sim.card()["blocks"]
    code, _, err = qxctl("-p", sim.path, "mf", "restore", str(path), "--write-trailers")
    assert code == 2 and "inconsistent access bits" in err
    assert sim.card()["blocks"] == before


@pytest.mark.parametrize("text, valid", [("FF0780", True), ("3F078C69", True), ("FF0781", False)])
def test_acl_decode(text, valid):
    code, stdout, _ = qxctl("--json", "mf", "acl", "decode", text)
    result = json.loads(stdout)
    assert result["access_valid"] is valid and (code == 0) is valid


def test_acl_encode_round_trips():
    code, stdout, _ = qxctl("mf", "acl", "encode", "--block2", "010", "--trailer", "011")
    assert code == 0 and stdout.strip() == "3F078C69"


def test_doctor_findings(sim_factory, tmp_path):
    code, out, _ = qxctl("-p", str(tmp_path / "missing"), "--json", "doctor")
    findings = json.loads(out)["findings"]
    assert code == 1 and findings[0]["step"] == "device" and not findings[0]["ok"]

    master, slave = pty.openpty()  # a port with nobody answering
    try:
        code, out, _ = qxctl("-p", os.ttyname(slave), "--json", "doctor")
        result = json.loads(out)
        assert code == 1 and result["findings"][-1]["step"] == "other baud rates"
        assert any(f["step"] == "reader answers" and not f["ok"] for f in result["findings"])
    finally:
        os.close(master)
        os.close(slave)

    sim = sim_factory("serial")
    code, out, _ = qxctl("-p", sim.path, "doctor")
    assert code == 0 and "ok    reader answers: QXSIM" in out

    holder = threading.Thread(target=qxctl, args=("-p", sim.path, "watch", "--seconds", "2"))
    holder.start()
    try:
        import time

        time.sleep(0.5)
        code, out, _ = qxctl("-p", sim.path, "--json", "doctor")
        busy = [f for f in json.loads(out)["findings"] if f["step"] == "port free"]
        assert code == 1 and not busy[0]["ok"] and "qxctl" in busy[0]["detail"]
    finally:
        holder.join()


def test_json_output_and_raw_round_trip(sim_factory):
    sim = sim_factory("udp", "mifare1k:A1B2C3D4")
    port = f"udp:127.0.0.1:{sim.port}"
    code, out, _ = qxctl("-p", port, "--json", "info")
    assert code == 0 and json.loads(out)["firmware"] == sim.state()["version"]
    code, out, _ = qxctl("-p", port, "--json", "scan")
    assert code == 0 and json.loads(out)["cards"][0]["uid"] == "A1B2C3D4"
    code, out, _ = qxctl("-p", port, "--json", "raw", "0A")
    reply = json.loads(out)["reply"]
    assert code == 0 and bytes.fromhex(reply)[1:].decode().startswith(sim.state()["version"])
    code, out, _ = qxctl("-p", port, "raw", "ZZ")
    assert code == 2


def test_iso15693_and_desfire_from_the_shell(sim_factory):
    sim = sim_factory("serial", "iso15693:E004010012345678", "desfire:04A1B2C3D4E5F6")
    code, out, _ = qxctl("-p", sim.path, "iso15693", "write", "--block", "3", "--data", "0102030405060708")
    assert code == 0
    code, out, _ = qxctl("-p", sim.path, "--json", "iso15693", "read", "--block", "3", "--count", "2")
    assert json.loads(out)["blocks"] == ["01020304", "05060708"]
    code, out, _ = qxctl("-p", sim.path, "--json", "desfire", "ls")
    assert code == 0 and json.loads(out)["applications"] == []


LONG_FILE = bytes(i % 251 for i in range(8192))


def wait_until_taken(pid, number):
    """Waits while the signal is pending for the process (its handler has not been entered yet)."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
        except (FileNotFoundError, ProcessLookupError):
            return
        if not int(fields.get("ShdPnd", "0"), 16) >> (number - 1) & 1:
            return
        time.sleep(0.001)


@pytest.mark.parametrize("signals", [1, 2])
def test_ctrl_c_stops_a_long_desfire_read_with_the_bytes_so_far(sim_factory, signals):
    """One Ctrl-C stops the read at its next part: what arrived, the message, 130. A second one ends
    qxctl at once, by SIGINT."""
    sim = sim_factory("serial")
    sim.add_desfire_file(0xA1B2C3, LONG_FILE)
    sim.fault("delay:50")  # 140 parts of 50 ms: a read of about 7 s
    run = subprocess.Popen([QXCTL, "-p", sim.path, "desfire", "read", "--aid", "A1B2C3", "--file", "1"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 10
    while len(sim.requests()) < 10 and run.poll() is None and time.monotonic() < deadline:
        time.sleep(0.005)
    for _ in range(signals):
        run.send_signal(signal.SIGINT)
        wait_until_taken(run.pid, signal.SIGINT)  # else two signals in a row make one
    out, err = run.communicate(timeout=10)
    sim.fault("clear")
    if signals == 2:
        assert run.returncode == -signal.SIGINT and out == ""
        return
    received = bytes.fromhex(out.strip())
    assert run.returncode == 130, err
    assert err == f"qxctl: read file 1 stopped: {len(received)} bytes received\n"
    assert 0 < len(received) < len(LONG_FILE) and len(received) % 59 == 0
    assert received == LONG_FILE[: len(received)]
    code, out, _ = qxctl("-p", sim.path, "desfire", "read", "--aid", "A1B2C3", "--file", "1")
    assert code == 0 and out == LONG_FILE.hex().upper() + "\n"


def test_a_link_that_cannot_open_exits_3():
    code, _, err = qxctl("-p", "COM42", "info", env={"QXAPI_COM42": "/nonexistent"})
    assert code == 3 and "no such device" in err


def test_trace_shows_frames_with_the_keys_masked(sim_factory, tmp_path):
    sim = start(sim_factory, tmp_path)
    trace = tmp_path / "trace.txt"
    code, _, err = qxctl("-p", sim.path, "mf", "dump", "-k", "A0A1A2A3A4A5", env={"QXAPI_TRACE": str(trace)})
    lines = trace.read_text().splitlines()
    assert any(" serial -> " in l for l in lines) and any(" serial <- " in l for l in lines)
    assert any(" serial !! open " in l for l in lines)
    assert not any("A0A1A2A3A4A5" in l for l in lines)  # the key loads are masked
    assert any("************" in l for l in lines)


def test_a_busy_port_names_its_holder(sim_factory):
    sim = sim_factory("serial")
    holder = threading.Thread(target=qxctl, args=("-p", sim.path, "watch", "--seconds", "2"))
    holder.start()
    try:
        import time

        time.sleep(0.5)
        code, _, err = qxctl("-p", sim.path, "info")
        assert code == 3 and "busy" in err and "qxctl" in err
    finally:
        holder.join()


@pytest.mark.parametrize("name, extra, binary", [
    ("dump.json", [], False), ("dump.bin", [], True), ("dump.mfd", [], True), ("dump.bin", ["--format", "json"], False),
    ("dump.txt", ["--format", "bin"], True), ("dump", [], False)])
def test_dump_files_hold_keys_so_only_their_owner_reads_them(sim_factory, tmp_path, name, extra, binary):
    sim = start(sim_factory, tmp_path)
    out = tmp_path / name
    out.write_text("old")
    out.chmod(0o644)  # an existing file is narrowed too
    code, _, err = qxctl("-p", sim.path, "mf", "dump", "-k", "A0A1A2A3A4A5", "-k", "FFFFFFFFFFFF", "-o", str(out),
                         *extra)
    assert code == 0, err
    assert out.stat().st_mode & 0o777 == 0o600
    data = out.read_bytes()
    if binary:
        assert len(data) == 1024 and data[16 * 7 : 16 * 7 + 6] == bytes.fromhex("A0A1A2A3A4A5")
    else:
        assert json.loads(data)["sectors"][1]["key_a"] == "A0A1A2A3A4A5"


def test_keys_from_a_key_file_and_the_environment_stay_out_of_the_command_line(sim_factory, tmp_path):
    sim = start(sim_factory, tmp_path)
    keys = tmp_path / "keys.txt"
    keys.write_text("# sector 1\nA0 A1 A2 A3 A4 A5\nFFFFFFFFFFFF  # the others\n")
    for args, env in [(["--key-file", str(keys)], None), ([], {"QXCTL_KEYS": "112233445566, A0A1A2A3A4A5,FFFFFFFFFFFF"})]:
        code, out, err = qxctl("-p", sim.path, "--json", "mf", "dump", *args, env=env)
        assert code == 0, err
        assert json.loads(out)["sectors"][1]["key_a"] == "A0A1A2A3A4A5"
    code, _, err = qxctl("-p", sim.path, "mf", "dump", env={"QXCTL_KEYS": "A0A1"})
    assert code == 2 and "a key is 12 hex digits: 'A0A1'" in err
    code, out, _ = qxctl("mf", "dump", "--help")
    assert "ps" in out and "--key-file" in out and "QXCTL_KEYS" in out


def dump_json(**changes):
    dump = {"uid": "A1B2C3D4", "type": "mifare1k", "sectors": [
        {"sector": 1, "first_block": 4, "readable": True, "blocks": ["11" * 16, "22" * 16, "33" * 16, "FF" * 6 + "FF078069" + "FF" * 6]}]}
    dump.update(changes)
    return json.dumps(dump)


@pytest.mark.parametrize("content, message", [
    (dump_json(type=5, sectors=[]), "type: mifare1k or mifare4k expected"),
    (dump_json(sectors=[]), "sectors: a list of sectors expected"),
    (dump_json().replace('"first_block": 4', '"first_block": 1e20'), "first_block: a whole number 0-255 expected"),
    (dump_json().replace('"first_block": 4', '"first_block": -4'), "first_block: a whole number 0-255 expected"),
    (dump_json().replace('"first_block": 4', '"first_block": 8'), "sector 1: first_block 8, the sector starts at block 4"),
    (dump_json().replace('"sector": 1', '"sector": 16'), "sector: a whole number 0-15 expected"),
    (dump_json().replace('"sector": 1', '"sector": 1.5'), "sector: a whole number 0-15 expected"),
    (dump_json().replace('"readable": true', '"readable": 1'), "readable: true or false expected"),
    (dump_json().replace('"33333333333333333333333333333333", ', ''), "blocks: a list of 4 blocks expected"),
    (dump_json().replace('"3333', '"33ZZ'), "block 6: 32 hex digits expected"),
    ("[1, 2]", "not a dump object"),
])
def test_restore_refuses_a_bad_dump_whole_and_touches_no_card(sim_factory, tmp_path, content, message):
    sim = start(sim_factory, tmp_path)
    path = tmp_path / "bad.json"
    path.write_text(content)
    before = sim.card()["blocks"]
    code, _, err = qxctl("-p", sim.path, "mf", "restore", str(path))
    assert code == 2 and message in err, err
    assert sim.card()["blocks"] == before


def test_restore_reads_no_more_than_a_dump_can_be(tmp_path):
    code, _, err = qxctl("mf", "restore", "/dev/zero")
    assert code == 2 and "/dev/zero is larger than 1024 KiB: not a dump" in err
    short = tmp_path / "short.bin"
    short.write_bytes(bytes(1000))
    code, _, err = qxctl("mf", "restore", str(short))
    assert code == 2 and "a binary image is 1024 or 4096 bytes, not 1000" in err


@pytest.mark.parametrize("cards", [
    [("mifare1k", "A1B2C3D4", "08"), ("desfire", "04A1B2C3D4E5F6", "20")],
    [("mifare4k", "0A0B0C0D", "18"), ("ultralight", "04112233445566", "00"), ("mifare1k", "A1B2C3D4", "08")],
    [("iso14443a", "5A6B7C8D", "00"), ("mifare4k", "0A0B0C0D", "18")],  # an SHC1102: SAK 00, but no Ultralight
])
def test_scan_types_each_card_by_its_own_sak_and_lists_them_all(sim_factory, cards):
    made = {"iso14443a": "shc1102"}
    sim = sim_factory("serial", *(f"{made.get(kind, kind)}:{uid}" for kind, uid, _ in cards))
    for _ in range(2):  # a second scan finds the cards the first one halted
        code, out, err = qxctl("-p", sim.path, "scan")
        assert code == 0, err
        assert [line.split()[0:3] + [line.split()[6]] for line in out.splitlines()] == [
            [kind, "UID", uid, sak] for kind, uid, sak in cards]
        code, out, err = qxctl("-p", sim.path, "--json", "scan")
        listed = json.loads(out)["cards"]
        assert [(c["type"], c["uid"], c["sak"]) for c in listed] == cards


@pytest.mark.parametrize("link", ["serial", "udp"])
def test_watch_turns_auto_read_on_shows_the_reports_and_turns_it_off(sim_factory, link):
    sim = sim_factory(link)
    before = sim.state()
    port = sim.path if link == "serial" else f"udp:127.0.0.1:{sim.port}"
    result = {}

    def watch():
        result["run"] = qxctl("-p", port, "watch", "--seconds", "3")

    watcher = threading.Thread(target=watch)
    watcher.start()
    import time

    time.sleep(1.5)
    sim.control("card add mifare1k uid=A1B2C3D4 name=w")
    watcher.join()
    code, out, err = result["run"]
    assert code == 0, err
    assert len(out.splitlines()) == 1 and "A1B2C3D4" in out, out + err
    assert "1 reports; auto-read mode off" in err
    after = sim.state()
    assert after["wiegand_status"] == 0 and after["output_settings"] == before["output_settings"]


def test_sim_ends_at_the_end_of_its_input_and_takes_its_link_away(tmp_path):
    link = tmp_path / "com1"
    code, out, err = qxctl("sim", "--serial-link", str(link), input="card list\n")  # then end of input, as Ctrl-D
    assert code == 0, err
    assert "Ctrl-D or quit ends it" in err and "A1B2C3D4" in out
    assert not os.path.lexists(link)


def test_messages_name_what_went_wrong_once(sim_factory, tmp_path):
    code, _, err = qxctl("--port", "COM1", "frobnicate")
    assert code == 2 and err.startswith("qxctl: unknown command 'frobnicate' for qxctl (commands: ports, doctor,")
    code, _, err = qxctl("mf", "frob")
    assert code == 2 and err.startswith("qxctl: unknown command 'frob' for qxctl mf (commands: dump, restore, acl")

    empty = tmp_path / "usb"
    empty.mkdir()
    code, _, err = qxctl("--port", "usb", "info", env={"QXAPI_USB_DIR": str(empty)})
    assert code == 3 and err.count("doctor") == 1 and "try: qxctl --port usb doctor" in err

    master, slave = pty.openpty()  # a port with nobody answering
    try:
        device = os.ttyname(slave)
        code, _, err = qxctl("-p", device, "info")
        assert code == 1 and err == (f"qxctl: GetVersionNum: result -1 (no reply from the reader on {device} at "
                                     f"115200 baud; try: qxctl --port {device} doctor)\n")
        code, _, err = qxctl("-p", device, "--json", "doctor", env={"QXAPI_TRACE": "stderr"})
        opened = [line.split(" at ")[1].split()[0] for line in err.splitlines() if " !! open " in line]
        assert opened == ["115200", "115200", "57600", "38400", "19200", "9600"]  # the port check, then each rate once
    finally:
        os.close(master)
        os.close(slave)

    sim = sim_factory("serial")
    code, out, _ = qxctl("ports", env={"QXAPI_COM1": sim.path})
    com1 = [line for line in out.splitlines() if line.startswith("COM1 ")]
    assert com1 == [f"COM1  {sim.path}"]  # the virtual reader providing the port does not hold it
