"""PC/SC applications' view of the virtual reader through pcscd and libifdqx.so (pyscard).

Usage: pyscard_check.py PHASE   with PHASE mifare (a MIFARE 1K A1B2C3D4 in the field), desfire (a
DESFire EV1 04112233445566), desfire-session (the same card through a whole EV1 session, and with
QX_READBACK_PORT set read back through the library over UDP), apdu (the scripted ISO 14443-4 card of
run_pcscd_test.sh) or contact (the scripted card in the reader's ISO 7816 slot, the reader's second slot);
       pyscard_check.py removal CONTROL   puts cards into the field and takes them away through the
virtual reader's control FIFO while a client keeps sending;
       pyscard_check.py only NAME UID     the one card among the QX readers is on reader NAME, UID.
"""
import os
import sys
import threading
import time

from smartcard import scard

from smartcard.Exceptions import CardConnectionException, NoCardException
from smartcard.System import readers
from smartcard.util import toBytes, toHexString

import desfire_session_check


def fail(text):
    print("FAIL:", text)
    sys.exit(1)


def card_connection(slot):
    ours = [r for r in readers() if "QX" in str(r) and str(r).endswith(slot)]
    if not ours:
        fail("no QX reader in %s" % readers())
    deadline = time.monotonic() + 10
    while True:
        connection = ours[0].createConnection()
        try:
            connection.connect()
            return connection
        except (CardConnectionException, NoCardException) as e:
            if time.monotonic() > deadline:
                fail("no card on %s: %s" % (ours[0], e))
            time.sleep(0.2)


def send(connection, apdu, expect_sw, expect_data=None):
    data, sw1, sw2 = connection.transmit(toBytes(apdu))
    sw = "%02X %02X" % (sw1, sw2)
    print("%s -> %s %s" % (apdu, toHexString(data), sw))
    if sw != expect_sw:
        fail("%s answered %s, expected %s" % (apdu, sw, expect_sw))
    if expect_data is not None and toHexString(data) != expect_data:
        fail("%s gave %s, expected %s" % (apdu, toHexString(data), expect_data))
    return data


def mifare(c):
    atr = toHexString(c.getATR())
    if atr != "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A":
        fail("ATR " + atr)
    send(c, "FF CA 00 00 00", "90 00", "A1 B2 C3 D4")
    send(c, "FF 82 00 00 06 FF FF FF FF FF FF", "90 00")
    send(c, "FF 86 00 00 05 01 00 04 60 00", "90 00")
    send(c, "FF B0 00 04 10", "90 00")
    block = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"
    send(c, "FF D6 00 04 10 " + block, "90 00")
    send(c, "FF B0 00 04 10", "90 00", block)
    # Refused: a wrong key, historical bytes of a storage card, a block outside the sector.
    send(c, "FF 82 00 01 06 00 00 00 00 00 00", "90 00")
    send(c, "FF 86 00 00 05 01 00 08 60 01", "63 00")
    send(c, "FF CA 01 00 00", "6A 81")
    send(c, "FF 86 00 00 05 01 00 04 60 00", "90 00")
    send(c, "FF B0 00 08 10", "69 82")
    # Key B that the transport trailer (FF 07 80) lets be read: it authenticates, then opens nothing.
    send(c, "FF 86 00 00 05 01 00 04 61 00", "90 00")
    send(c, "FF B0 00 04 10", "69 82")


def desfire(c):
    atr = toHexString(c.getATR())
    if atr != "3B 81 80 01 80 80":
        fail("ATR " + atr)
    send(c, "FF CA 00 00 00", "90 00", "04 11 22 33 44 55 66")
    send(c, "FF CA 01 00 00", "90 00", "80")
    hardware = send(c, "90 60 00 00 00", "91 AF")
    software = send(c, "90 AF 00 00 00", "91 AF")
    rest = send(c, "90 AF 00 00 00", "91 00")
    if len(hardware) != 7 or len(software) != 7 or len(rest) != 14 or toHexString(rest[:7]) != "04 11 22 33 44 55 66":
        fail("GetVersion parts")
    send(c, "FF B0 00 04 10", "6A 81")
    send(c, "FF 86 00 00 05 01 00 04 60 00", "6A 81")


def apdu(c):
    send(c, "00 A4 04 00 07 A0 00 00 00 03 10 10 00", "90 00", "6F 10 84 07 A0 00 00 00 03 10 10 A5 05 50 03 56 49 53")
    long_answer = send(c, "00 B0 00 00 00", "90 00")
    if bytes(long_answer) != bytes(range(256)):
        fail("long answer")
    send(c, "00 CA 00 00 00", "6D 00")


def contact(c):
    atr = toHexString(c.getATR())
    if atr != "3B 02 14 50":
        fail("ATR " + atr)
    send(c, "00 A4 00 00 02 3F 00", "90 00")
    send(c, "80 CA 9F 7F 00", "90 00", "01 02 03")


class RemovalWatch(threading.Thread):
    """A second client, as pcsc_scan is one: notes when the reader's slot turns empty."""

    def __init__(self, reader):
        super().__init__(daemon=True)
        self.reader = reader
        self.present = threading.Event()
        self.empty_at = None

    def run(self):
        _, context = scard.SCardEstablishContext(scard.SCARD_SCOPE_USER)
        states = [(self.reader, scard.SCARD_STATE_UNAWARE)]
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            hresult, changed = scard.SCardGetStatusChange(context, 100, states)
            if hresult == scard.SCARD_S_SUCCESS:
                state = changed[0][1]
                if state & scard.SCARD_STATE_PRESENT:
                    self.present.set()
                elif state & scard.SCARD_STATE_EMPTY and self.present.is_set():
                    self.empty_at = time.monotonic()
                    break
                states = [(self.reader, state & ~scard.SCARD_STATE_CHANGED)]
        scard.SCardReleaseContext(context)


def removal(control_path):
    """While a client keeps sending, the card leaves: the client's next APDU fails as removed, and
    another client sees the removal within a second."""
    loops = [
        ("get data once a second", ["FF CA 00 00 00"], 1.0),
        ("authenticate and read", ["FF 86 00 00 05 01 00 04 60 00", "FF B0 00 04 10"], 0.0),
    ]
    with open(control_path, "w") as control:
        for what, apdus, pause in loops:
            control.write("card add mifare1k name=r uid=A1B2C3D4\n")
            control.flush()
            connection = card_connection(" 00")
            watch = RemovalWatch(str(connection.getReader()))
            watch.start()
            if not watch.present.wait(5):
                fail("%s: the watching client never saw the card" % what)
            send(connection, "FF 82 00 00 06 FF FF FF FF FF FF", "90 00")
            for apdu in apdus:
                send(connection, apdu, "90 00")
            control.write("card remove r\n")
            control.flush()
            removed_at = time.monotonic()
            time.sleep(0.1)  # the virtual reader takes the card away
            pcsc = connection.component  # the raw handle, for the raw result codes
            pci = scard.SCARD_PCI_T1 if pcsc.getProtocol() == scard.SCARD_PROTOCOL_T1 else scard.SCARD_PCI_T0
            answered, first_failure = 0, None
            # The client keeps sending, failures or not, until the other client has seen the removal.
            while watch.empty_at is None and time.monotonic() - removed_at < 3:
                for apdu in apdus:
                    hresult, _ = scard.SCardTransmit(pcsc.hcard, pci, toBytes(apdu))
                    if hresult != scard.SCARD_S_SUCCESS and first_failure is None:
                        first_failure = hresult
                    elif first_failure is None:
                        answered += 1
                time.sleep(pause)
            if answered:
                fail("%s: %d APDUs answered after the card left" % (what, answered))
            # pcscd tells "removed" once it has seen the slot empty, "no card" when the driver tells it.
            if first_failure not in (scard.SCARD_W_REMOVED_CARD, scard.SCARD_E_NO_SMARTCARD):
                fail("%s: the APDU after the removal gave %s, not a removed card" % (what, first_failure))
            watch.join(5)
            if watch.empty_at is None or watch.empty_at - removed_at > 1.0:
                seen = "never" if watch.empty_at is None else "after %.2f s" % (watch.empty_at - removed_at)
                fail("%s: the other client saw the removal %s" % (what, seen))
            print("%s: %s; removal seen after %.2f s" % (what, scard.SCardGetErrorMessage(first_failure).strip(),
                                                         watch.empty_at - removed_at))
            try:
                connection.disconnect()
            except CardConnectionException:
                pass


def desfire_session(c):
    try:
        desfire_session_check.session(c, print)
        if os.environ.get("QX_READBACK_PORT"):
            desfire_session_check.readback(int(os.environ["QX_READBACK_PORT"]), print)
    except desfire_session_check.Failure as e:
        fail("DESFire session: %s" % e)


def only(name, uid):
    """A card in one reader's field: that reader shows it, with its UID, and every other QX reader is empty."""
    ours = [r for r in readers() if "QX" in str(r)]
    deadline = time.monotonic() + 10
    while True:
        holding = []
        for r in ours:
            connection = r.createConnection()
            try:
                connection.connect()
                holding.append((str(r), connection))
            except (CardConnectionException, NoCardException):
                pass
        if len(holding) == 1 and holding[0][0].startswith(name + " "):
            break
        for _, connection in holding:
            connection.disconnect()
        if time.monotonic() > deadline:
            fail("a card on %s, expected one on %s only" % ([n for n, _ in holding], name))
        time.sleep(0.2)
    send(holding[0][1], "FF CA 00 00 00", "90 00", uid)
    holding[0][1].disconnect()


PHASES = {"mifare": mifare, "desfire": desfire, "desfire-session": desfire_session, "apdu": apdu, "contact": contact}

if __name__ == "__main__":
    if sys.argv[1] == "removal":
        removal(sys.argv[2])
        print("OK removal")
        sys.exit(0)
    if sys.argv[1] == "only":
        only(sys.argv[2], sys.argv[3])
        print("OK only", sys.argv[2])
        sys.exit(0)
    connection = card_connection(" 01" if sys.argv[1] == "contact" else " 00")
    PHASES[sys.argv[1]](connection)
    connection.disconnect()
    print("OK", sys.argv[1])
