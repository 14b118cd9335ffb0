"""A DESFire EV1 session as a PC/SC application runs it (pyscard, ISO 7816-4 wrapped frames): the reader
side of the mutual authentication and secure messaging, written from the standard's descriptions with
the ciphers of python3-cryptography, and a session that formats the card, creates an application with
AES keys, writes and reads files in plain, MACed and enciphered communication, credits a value file,
commits and changes a key. readback() then reads the same card through the library's high-level
DESFire commands (ctypes, QXAPI_LIBRARY) over UDP.
"""
import ctypes
import os
import struct
import zlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

AID = 0x5A1B2C
AES_ZERO = bytes(16)
KEY1 = bytes(range(0x10, 0x20))
FILES = {1: 0x00, 2: 0x01, 3: 0x03}  # file number: communication setting (plain, MACed, enciphered)
VALUE_FILE = 4
ACCESS = 0x1000  # read with key 1, write, read-and-write and change with key 0


class Failure(Exception):
    pass


def crc32(data):
    return struct.pack("<I", zlib.crc32(data) ^ 0xFFFFFFFF)  # DESFire keeps the register uninverted


def rotl(b):
    return b[1:] + b[:1]


class Pcd:
    """The reader side of one DESFire session over a pyscard connection."""

    def __init__(self, connection, log):
        self.connection = connection
        self.log = log
        self.key = None  # session key and its cipher
        self.aes = True
        self.iv = None

    # --- ciphers ---
    def cipher(self, key, aes):
        return algorithms.AES(key) if aes else algorithms.TripleDES(key)

    def block(self):
        return 16 if self.aes else 8

    def encrypt(self, key, aes, iv, data):
        e = Cipher(self.cipher(key, aes), modes.CBC(iv)).encryptor()
        return e.update(data) + e.finalize()

    def decrypt(self, key, aes, iv, data):
        d = Cipher(self.cipher(key, aes), modes.CBC(iv)).decryptor()
        return d.update(data) + d.finalize()

    def cmac(self, message):
        # NIST SP 800-38B, chained from the session IV.
        n = self.block()
        rb = 0x87 if n == 16 else 0x1B

        def shift(b):
            v = int.from_bytes(b, "big") << 1
            if v >> (8 * n):
                v = (v & ((1 << (8 * n)) - 1)) ^ rb
            return v.to_bytes(n, "big")

        k1 = shift(self.encrypt(self.key, self.aes, bytes(n), bytes(n)))
        k2 = shift(k1)
        if message and len(message) % n == 0:
            last = bytes(a ^ b for a, b in zip(message[-n:], k1))
            body = message[:-n]
        else:
            cut = len(message) - len(message) % n
            padded = message[cut:] + b"\x80" + bytes(n - 1 - len(message) % n)
            last = bytes(a ^ b for a, b in zip(padded, k2))
            body = message[:cut]
        return self.encrypt(self.key, self.aes, self.iv, body + last)[-n:]

    def pad(self, data):
        return data + bytes(-len(data) % self.block())

    # --- frames ---
    def frame(self, code, data=b""):
        apdu = [0x90, code, 0, 0] + ([len(data)] + list(data) if data else []) + [0]
        answer, sw1, sw2 = self.connection.transmit(apdu)
        self.log("%02X %s -> %s %02X%02X" % (code, data.hex().upper(), bytes(answer).hex().upper(), sw1, sw2))
        if sw1 != 0x91:
            raise Failure("status word %02X %02X" % (sw1, sw2))
        return bytes(answer), sw2

    def exchange(self, command, first=52):
        """A whole command (long ones in parts); the whole answer and the status."""
        answer, status = self.frame(command[0], command[1:first])
        rest = command[first:]
        while status == 0xAF and rest:
            answer, status = self.frame(0xAF, rest[: first - 1])
            rest = rest[first - 1 :]
        while status == 0xAF:
            more, status = self.frame(0xAF)
            answer += more
        return answer, status

    def expect(self, status, want, what):
        if status != want:
            raise Failure("%s answered %02X, expected %02X" % (what, status, want))

    # --- authentication ---
    def authenticate(self, code, key_no, key, aes):
        challenge, status = self.frame(code, bytes([key_no]))
        self.expect(status, 0xAF, "authentication")
        n = len(challenge)
        rnd_b = self.decrypt(key, aes, bytes(16 if aes else 8), challenge)
        rnd_a = os.urandom(n)
        token = self.encrypt(key, aes, challenge[-(16 if aes else 8):], rnd_a + rotl(rnd_b))
        answer, status = self.frame(0xAF, token)
        self.expect(status, 0x00, "authentication, second step")
        if self.decrypt(key, aes, token[-(16 if aes else 8):], answer) != rotl(rnd_a):
            raise Failure("the card did not prove the key")
        if aes:
            self.key = rnd_a[0:4] + rnd_b[0:4] + rnd_a[12:16] + rnd_b[12:16]
        else:  # a DES key (both halves equal)
            self.key = (rnd_a[0:4] + rnd_b[0:4]) * 2
        self.aes = aes
        self.iv = bytes(self.block())

    # --- secure messaging ---
    def check_mac(self, answer, status):
        data, mac = answer[:-8], answer[-8:]
        self.iv = self.cmac(data + bytes([status]))
        if mac != self.iv[:8]:
            raise Failure("answer CMAC does not match")
        return data

    def plain(self, command, status=0x00):
        """A plain command in the session: its CMAC moves the IV on; the answer carries a CMAC."""
        self.iv = self.cmac(command)
        answer, got = self.exchange(command)
        self.expect(got, status, "%02X" % command[0])
        return self.check_mac(answer, got) if got == 0 else answer

    def maced(self, command):
        self.iv = self.cmac(command)
        answer, status = self.exchange(command + self.iv[:8])
        self.expect(status, 0x00, "MACed %02X" % command[0])
        return self.check_mac(answer, status)

    def enciphered(self, header, data, extra=b""):
        cipher = self.encrypt(self.key, self.aes, self.iv, self.pad(data + crc32(header + data) + extra))
        self.iv = cipher[-self.block():]
        answer, status = self.exchange(header + cipher)
        self.expect(status, 0x00, "enciphered %02X" % header[0])
        return answer, status

    def read_enciphered(self, command, length):
        self.iv = self.cmac(command)
        answer, status = self.exchange(command)
        self.expect(status, 0x00, "%02X" % command[0])
        plain = self.decrypt(self.key, self.aes, self.iv, answer)
        self.iv = answer[-self.block():]
        data = plain[:length]
        if plain[length : length + 4] != crc32(data + b"\x00"):
            raise Failure("enciphered answer: CRC32 does not match")
        return data


def le24(v):
    return struct.pack("<I", v)[:3]


def session(connection, log):
    pcd = Pcd(connection, log)
    answer, status = pcd.frame(0x5A, le24(0))
    pcd.expect(status, 0x00, "select the card level")
    # The card level's master key: DES, all zeros, through the ISO authentication.
    pcd.authenticate(0x1A, 0, bytes(16), aes=False)
    pcd.plain(b"\xFC")  # FormatPICC
    pcd.plain(b"\xCA" + le24(AID) + b"\x0F\x82")  # two AES keys
    if pcd.plain(b"\x6A") != le24(AID):
        raise Failure("application IDs")
    answer, status = pcd.frame(0x5A, le24(AID))
    pcd.expect(status, 0x00, "select the application")
    pcd.authenticate(0xAA, 0, AES_ZERO, aes=True)
    access = struct.pack("<H", ACCESS)
    for no, comm in FILES.items():
        pcd.plain(bytes([0xCD, no, comm]) + access + le24(64))
    pcd.plain(bytes([0xCC, VALUE_FILE, 0x03]) + access + struct.pack("<iiiB", 0, 1000, 10, 0))
    for no, comm in FILES.items():
        data = bytes((no * 16 + i) & 0xFF for i in range(64))
        header = bytes([0x3D, no]) + le24(0) + le24(len(data))
        if comm == 0x00:
            pcd.plain(header + data)
        elif comm == 0x01:
            pcd.maced(header + data)
        else:
            answer, status = pcd.enciphered(header, data)
            pcd.check_mac(answer, status)
        read = bytes([0xBD, no]) + le24(0) + le24(0)
        got = pcd.read_enciphered(read, 64) if comm == 0x03 else pcd.plain(read)
        if got != data:
            raise Failure("file %d read back %s" % (no, got.hex()))
    # Credit 5 (enciphered), then the value: unchanged before the commit, 15 after it.
    answer, status = pcd.enciphered(bytes([0x0C, VALUE_FILE]), struct.pack("<i", 5))
    pcd.check_mac(answer, status)
    if pcd.read_enciphered(bytes([0x6C, VALUE_FILE]), 4) != struct.pack("<i", 10):
        raise Failure("value before the commit")
    pcd.plain(b"\xC7")
    if pcd.read_enciphered(bytes([0x6C, VALUE_FILE]), 4) != struct.pack("<i", 15):
        raise Failure("value after the commit")
    # Key 1 (not the session's) becomes KEY1, version 1: XORed with the old key, two checksums.
    header = b"\xC4\x01"
    xored = bytes(a ^ b for a, b in zip(KEY1, AES_ZERO)) + b"\x01"
    answer, status = pcd.enciphered(header, xored, crc32(KEY1))
    pcd.check_mac(answer, status)
    if pcd.plain(b"\x64\x01") != b"\x01":
        raise Failure("key version")
    # A wrong key 1 is refused; the new one opens a session.
    pcd.key = None
    challenge, status = pcd.frame(0xAA, b"\x01")
    pcd.expect(status, 0xAF, "authentication with key 1")
    answer, status = pcd.frame(0xAF, bytes(32))
    pcd.expect(status, 0xAE, "authentication with a wrong key 1")
    pcd.authenticate(0xAA, 1, KEY1, aes=True)
    log("DESFire session OK")


def readback(port, log):
    """The same card through the library's high-level commands, over UDP to the same virtual reader."""
    lib = ctypes.CDLL(os.environ["QXAPI_LIBRARY"])
    lib.QX_SetRemoteIPPort.argtypes = [ctypes.c_char_p, ctypes.c_uint16]
    lib.MF_DFEV1HL_Read.argtypes = [ctypes.c_int32, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint8, ctypes.c_uint8,
                                    ctypes.c_uint8, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                    ctypes.c_void_p, ctypes.c_void_p]
    lib.MF_DFEV1HL_GetValue.argtypes = [ctypes.c_int32, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint8,
                                        ctypes.c_uint8, ctypes.c_uint8, ctypes.c_void_p]
    lib.QX_SetCommunicationType(2)
    if lib.QX_UDPRun(0) != 0 or lib.QX_SetRemoteIPPort(b"127.0.0.1", port) != 0:
        raise Failure("the library cannot reach the reader over UDP")
    key = (ctypes.c_uint8 * 24)(*KEY1.ljust(24, b"\0"))
    if lib.MF_DFEV1_KeySetting(0, 1, 2, key) != 0:
        raise Failure("MF_DFEV1_KeySetting")
    for no, comm in FILES.items():
        data, count = (ctypes.c_uint8 * 8192)(), ctypes.c_int32()
        r = lib.MF_DFEV1HL_Read(0, 0, AID, 1, no, 0, comm, 0, 64, 0, data, ctypes.byref(count))
        want = bytes((no * 16 + i) & 0xFF for i in range(64))
        if r != 0 or bytes(data[: count.value]) != want:
            raise Failure("MF_DFEV1HL_Read of file %d: %d, %s" % (no, r, bytes(data[: count.value]).hex()))
    value = ctypes.c_int32()
    r = lib.MF_DFEV1HL_GetValue(0, 0, AID, 1, VALUE_FILE, 0x03, ctypes.byref(value))
    if r != 0 or value.value != 15:
        raise Failure("MF_DFEV1HL_GetValue: %d, %d" % (r, value.value))
    lib.QX_UDPStop()
    log("high-level read-back OK")
