/* A plain C host of QXAPIV01 (linked through its import library, so on 32-bit Windows through the
 * decorated __stdcall names) that checks links, reader services and one card family of each card
 * section against qxsim with tests/windows/wine_reader.json. Each check compares the call's result and
 * outputs, and the request frames the library sent, read back from its trace (QXAPI_TRACE, with
 * QXAPI_TRACE_KEYS=1 so that nothing is masked).
 *
 *     wine_host udp:PORT | com:N        exit status 0 when every check passed
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qxapi.h"

/* Runs a fixed series of library calls against a simulated reader and compares each call's result,
   chosen outputs and request frames with recorded values. Expect reads what the trace gained since
   the last look, so each library call belongs to the check it is written in. The second byte of
   the expected frames steps by hex 10 from 80 to F0 and then starts again at 80, across function
   borders. Adding, dropping or moving a call that sends a frame therefore changes the expected
   text of the later ones. */
static int failures;
static const char *tracePath;
/* Byte position in the trace up to which frames have been handed out. It starts at 0, so frames
   already in the file at the first check count as sent by that call. */
static long traceOffset;

/* The request frames sent since the last call, as "HEX HEX ..." (each frame's hex text). The trace is
   opened afresh each time: a C library may keep the end of file it saw once. */
static void SentFrames(char *out, size_t capacity) {
    char line[1200];
    size_t used = 0;
    out[0] = '\0';
    /* Binary mode keeps byte offsets exact for fseek and ftell; line ends may then show as CR LF,
       which is why the frame text is cut at either character. If the file can't be opened, out
       stays empty and traceOffset is unchanged. */
    FILE *trace = fopen(tracePath, "rb");
    if (trace == NULL || fseek(trace, traceOffset, SEEK_SET) != 0) {
        if (trace != NULL)
            fclose(trace);
        return;
    }
    while (fgets(line, sizeof line, trace) != NULL) {
        const char *arrow = strstr(line, " -> ");
        if (arrow == NULL)
            continue;
        arrow += 4;
        const size_t n = strcspn(arrow, "\r\n");
        /* The 2 leaves room for the separating space and the closing zero. A frame that doesn't
           fit is left out, but its line has been read, so the next call starts after it. */
        if (used + n + 2 > capacity)
            break;
        if (used > 0)
            out[used++] = ' ';
        memcpy(out + used, arrow, n);
        used += n;
        out[used] = '\0';
    }
    traceOffset = ftell(trace);
    fclose(trace);
}

/* A failed check is counted and the run goes on, so one run reports the later failures too. detail
   is printed on failure and must not be NULL. */
static void Check(const char *what, int ok, const char *detail) {
    printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail[0] ? ": " : "", ok ? "" : detail);
    if (!ok)
        ++failures;
}

/* result: what the call returned; frames: the request frames it must have sent. */
static void Expect(const char *what, int32_t result, int32_t expected, const char *frames) {
    char sent[4096], detail[4400];
    /* The frames are collected before the result is judged. If this were skipped for a wrong
       result, they would be credited to the next call. An empty frames text demands that nothing
       was sent; NULL leaves the frames unchecked. */
    SentFrames(sent, sizeof sent);
    if (result != expected) {
        snprintf(detail, sizeof detail, "result %d, expected %d", (int)result, (int)expected);
        Check(what, 0, detail);
    } else if (frames != NULL && strcmp(sent, frames) != 0) {
        snprintf(detail, sizeof detail, "sent \"%s\", expected \"%s\"", sent, frames);
        Check(what, 0, detail);
    } else {
        Check(what, 1, "");
    }
}

/* hex must be upper case without spaces, as "%02X" writes it: bytes 04 00 compare with "0400". n
   must be at most 299, because the closing zero is written at text[2 * n] in a buffer of 600. */
static void ExpectBytes(const char *what, const uint8_t *bytes, size_t n, const char *hex) {
    char text[600], detail[1300];
    for (size_t i = 0; i < n && 2 * i + 2 < sizeof text; ++i)
        snprintf(text + 2 * i, 3, "%02X", bytes[i]);
    text[2 * n] = '\0';
    snprintf(detail, sizeof detail, "got %s, expected %s", text, hex);
    Check(what, strcmp(text, hex) == 0, detail);
}

/* Opens the link and returns 1 when it is ready, 0 for an unknown prefix or a failed open. The
   calls that must be refused come first, while no link is open, and each has to return -1 without
   sending a frame. */
static int OpenLink(const char *link) {
    if (strncmp(link, "udp:", 4) == 0) {
        Expect("QX_SetRemoteIPPort before QX_UDPRun", QX_SetRemoteIPPort("127.0.0.1", 2000), -1, "");
        QX_SetCommunicationType(2);
        Expect("QX_UDPRun", QX_UDPRun(0), 0, "");
        /* A second run with the same argument must also succeed, so the call can be repeated. */
        Expect("QX_UDPRun on the same port", QX_UDPRun(0), 0, "");
        return QX_SetRemoteIPPort("127.0.0.1", (uint16_t)atoi(link + 4)) == 0;
    }
    if (strncmp(link, "com:", 4) == 0) {
        char name[8];
        /* "com:7" becomes "COM7". The buffer of 8 holds "COM", up to four digits and the closing
           zero. */
        snprintf(name, sizeof name, "COM%d", atoi(link + 4));
        QX_SetCommunicationType(0);
        Expect("OpenComm with a malformed name", OpenComm("COM123", 115200), -1, "");
        Expect("OpenComm at an unsupported rate", OpenComm(name, 1234), -1, "");
        return OpenComm(name, 115200) == 0;
    }
    return 0;
}

static void ReaderServices(void) {
    char version[256] = {0};
    int32_t address = -1;
    uint8_t serial[8] = {0}, info[64] = {0};

    Expect("GetVersionAPI", GetVersionAPI(version), 0, "");
    Check("version text", strcmp(version, "Ver3.79 for RS232, USB and UDP Interface") == 0, version);
    /* Cleared so that text from GetVersionAPI can't be mistaken for the reader's answer. */
    memset(version, 0, sizeof version);
    /* The frame reads 02, a running byte 80, address 01, command 0A, length 01, data 00, check
       byte 8A, 03. The check byte is the XOR of the bytes between the leading 02 and itself: 80 ^
       01 ^ 0A ^ 01 ^ 00 = 8A. */
    Expect("GetVersionNum", GetVersionNum(1, version), 0, "0280010A01008A03");
    Check("firmware version", strcmp(version, "QXSIM-1.0 wine reader") == 0, version);
    Expect("GetSerialNum", GetSerialNum(1, &address, serial), 0, "0290010901009903");
    ExpectBytes("serial number", serial, 8, "5158534D30303031");
    Check("reader address", address == 1, "");
    Expect("GetUserInfo", GetUserInfo(1, info), 0, "02A0010C0100AC03");
    Check("user info", strncmp((const char *)info, "reader one", 10) == 0, (const char *)info);
    /* Address 9 has no reader behind it. The request must still go out, and the call must then
       return -1. */
    Expect("a reader that is not there", GetVersionNum(9, version), -1, "02B0090A0100B203");
}

/* The calls build on each other: the UID that MF_Anticoll stores in serial goes into MF_Select and
   MF_Auth, and the read of block 4 follows the authentication for block 4. An early failure
   therefore tends to bring later ones with it. */
static void MifareClassic(void) {
    static const uint8_t kKey[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t atqa[2] = {0}, serial[5] = {0}, extra = 0, block[16] = {0};

    Expect("MF_Request", MF_Request(1, 1, atqa), 0, "02C00130020026D503");
    ExpectBytes("ATQA", atqa, 2, "0400");
    Expect("MF_Anticoll", MF_Anticoll(1, serial, &extra), 0, "02D001310100E103");
    ExpectBytes("UID", serial, 4, "A1B2C3D4");
    Expect("MF_Select", MF_Select(1, serial), 0, "02E001320500A1B2C3D4D203");
    Expect("MF_LoadKey", MF_LoadKey(1, kKey), 0, "02F001450700FFFFFFFFFFFFB303");
    Expect("MF_Auth", MF_Auth(1, 0x60, serial, 4), 0, "02800140070060A1B2C3D404A603");
    Expect("MF_Read", MF_Read(1, 4, 1, block), 0, "0290014103000401D603");
    ExpectBytes("block 4", block, 16, "48656C6C6F2066726F6D20717873696D");
}

static void Vicinity(void) {
    static const uint8_t kMask[8] = {0};
    uint8_t data[254] = {0};
    /* The mask length is 0, yet the frame still carries all eight mask bytes, giving a data length
       of 0C: four leading bytes plus eight. The returned data is not compared. */
    Expect("CMD_ISO15693_Inventory", CMD_ISO15693_Inventory(1, 0x26, 0, 0, kMask, data), 0,
           "02A001700C002600000000000000000000FB03");
}

/* This card has a seven-byte UID, so it is selected in two rounds. The first yields 88 04 11 22,
   where 88 is the cascade tag, and the second 33 44 55 66. Reusing serial works because each
   select runs before the next anticollision overwrites it. */
static void Desfire(void) {
    uint8_t atqa[2], serial[5], extra, ats[254] = {0}, version[254] = {0};
    int32_t count = 0;
    Expect("MF_Request (DESFire)", MF_Request(2, 1, atqa), 0, "02B00230020026A603");
    Expect("MF_Anticoll (DESFire)", MF_Anticoll(2, serial, &extra), 0, "02C002310100F203");
    Expect("MF_Select (DESFire)", MF_Select(2, serial), 0, "02D002320500880411225A03");
    Expect("MF_Anticoll2 (DESFire)", MF_Anticoll2(2, serial, &extra), 0, "02E002380100DB03");
    Expect("MF_Select2 (DESFire)", MF_Select2(2, serial), 0, "02F002390500334455668A03");
    Expect("RATS", RATS(2, 0, 5, ats, &count), 0, "028002A0030000052403");
    Expect("MF_DFEV1_GetVersion", MF_DFEV1_GetVersion(2, 0, version, &count), 0, "029002AD0200003D03");
    /* The version answer joins three parts of 7, 7 and 14 bytes, 28 together. The UID opens the
       third part, hence offset 14 below. */
    Check("DESFire version length", count == 28, "");
    ExpectBytes("DESFire UID in the version", version + 14, 7, "04112233445566");
}

static void MifarePlus(void) {
    uint8_t setting[19] = {0};
    Expect("MF_Plus_GetAutoReadSetting", MF_Plus_GetAutoReadSetting(3, setting), 0, "02A0035B0100F903");
}

static void SamAndModule(void) {
    uint8_t atr[254] = {0}, info[254] = {0};
    int32_t count = 0;
    /* Here the frame, the result and a length above 0 are checked; the ATR bytes themselves are
       not compared. */
    Expect("AnswerToResetSAM", AnswerToResetSAM(1, atr, &count), 0, "02B001700100C003");
    Check("SAM ATR length", count > 0, "");
    Expect("CMD_TFM_Connection", CMD_TFM_Connection(1, info), 0, "02C001E101002103");
}

int main(int argc, char **argv) {
    /* The library writes its trace to the file named by the same variable, so host and library
       agree on the path. Exit status 2 means wrong usage; 1 means the link didn't open or a check
       failed. */
    tracePath = getenv("QXAPI_TRACE");
    if (argc != 2 || tracePath == NULL) {
        fprintf(stderr, "usage: QXAPI_TRACE=FILE QXAPI_TRACE_KEYS=1 wine_host udp:PORT|com:N\n");
        return 2;
    }
    if (!OpenLink(argv[1])) {
        fprintf(stderr, "wine_host: cannot open %s\n", argv[1]);
        return 1;
    }
    /* Called for its effect on traceOffset, with the text thrown away. A frame sent while opening
       the link would otherwise be counted against the first reader check. */
    SentFrames((char[8]){0}, 8);
    ReaderServices();
    MifareClassic();
    Vicinity();
    Desfire();
    MifarePlus();
    SamAndModule();
    printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
