/* qxapi.h - public interface of QXAPIV01, the reader library.
 *
 * Every export returns a 32-bit signed result:
 *     0      success
 *    -1      bad argument, link not open, send failure or nothing received
 *    -2      a multi-part read stopped by QX_CancelReader (the bytes gathered so far stay valid)
 *     2, 3, 4, 5, 7, 8   reply-frame errors (8 also: a reply of unexpected length, or data that
 *            does not fit the caller's buffer)
 *    other   positive values are the reader's status byte (data[0] of the reply)
 * The DESFire EV1, MIFARE Plus and ISO 14443-4 link exports report argument errors as 1 instead of -1.
 *
 * addr, the device address, is the first argument of almost every export: 0 for a single reader,
 * bits 0-7 travel in the frame's address byte, bits 8-11 in its header byte. Most exports refuse an
 * address above 4096 before sending anything.
 *
 * Arguments declared uint8_t / uint16_t are the ones of which the reader sees only the low 8 / 16 bits.
 * All buffers belong to the caller; the library never allocates or frees caller memory. A reply carries
 * at most 254 result bytes, so "room for 254 bytes" is always enough for a copied reply. Text arguments
 * are zero-terminated 8-bit strings.
 *
 * One lock serialises every use of the link, so the exports may be called from any thread; a sequence
 * of calls (request, select, authenticate, read ...) is not atomic. Any command ends auto-read mode.
 *
 * Several readers in one process. Everything the library keeps for a reader - its link and buffers,
 * its command lock, its auto-read worker with callbacks and flags, its last-error text and the name
 * its trace lines carry - lives in a reader object. The flat exports all act on the calling thread's
 * current reader; a thread that never chose one uses the process's default reader (id 0), so a
 * program that knows nothing of reader objects works as it always did. To drive a second reader:
 *
 *     int32_t r = QX_CreateReader();           // a new reader object, with no link open yet
 *     QX_UseReader(r);                         // this thread's exports now act on it
 *     QX_OpenTarget("/dev/ttyUSB1:baud=115200");
 *     GetVersionNum(0, version);               // goes to that reader, and only to it
 *     QX_UseReader(0);                         // back to the default reader
 *     QX_DestroyReader(r);                     // closes its links and frees it
 *
 * Two threads that use two readers never see each other's replies or reports; two threads that use
 * one reader take turns on its lock. A reader cannot be destroyed while another thread has it
 * current (that thread may be inside a call on it): QX_DestroyReader then fails with -1 and the
 * reason in QX_GetLastError, and nothing is freed. Auto-read callbacks run with their reader current
 * on its worker; QX_SetOnAutoReadUser adds a callback that also receives the reader's id and a
 * pointer of the host's choice. Link targets ("COM3", "/dev/ttyUSB0", "udp:10.0.0.7:4000",
 * "usb:1", each with optional ":baud=N" and ":address=N") are read by one parser, QX_ParseTarget,
 * which QX_OpenTarget uses too.
 */
#ifndef QXAPI_H
#define QXAPI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define QXAPI_CALL __stdcall
#else
#define QXAPI_CALL
#endif

#if defined(_WIN32)
#if defined(QXAPI_BUILDING)
#define QXAPI_EXPORT __declspec(dllexport)
#else
#define QXAPI_EXPORT __declspec(dllimport)
#endif
#else
#define QXAPI_EXPORT __attribute__((visibility("default")))
#endif

/* The library's own result codes, by name. */
#define QXAPI_OK 0
#define QXAPI_ERR_FAILED (-1)        /* bad argument, link not open, send failure, nothing received */
#define QXAPI_ERR_ARGUMENT 1         /* argument error of the DESFire EV1, MIFARE Plus, ISO 14443-4 exports */
#define QXAPI_ERR_NO_STX 2           /* reply does not start with STX */
#define QXAPI_ERR_NO_ETX 3           /* reply does not end with ETX */
#define QXAPI_ERR_ZERO_LENGTH 4      /* reply's length byte is 0 */
#define QXAPI_ERR_HEADER 5           /* reply's header byte is not the request's */
#define QXAPI_ERR_CHECK_BYTE 7       /* reply's check byte (BCC) is wrong */
#define QXAPI_ERR_UNEXPECTED_REPLY 8 /* other address, unexpected length, or data too large for the buffer */
#define QXAPI_ERR_CANCELLED (-2)     /* a multi-part read stopped by QX_CancelReader before its next part */

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------------
 * Host callbacks
 * ------------------------------------------------------------------------------------------------- */

/* Auto-read report: text is the received bytes as upper-case hex pairs without separators, valid only
   during the call. Called on the library's worker thread, without the library's lock held. */
typedef void(QXAPI_CALL *OnAutoRead)(const char *text);
/* As OnAutoRead, plus linkType (0 serial, 1 USB, 2 UDP, the link at the time of the receive) and
   source (the sender's dotted IPv4 address on UDP, empty text on the other links). */
typedef void(QXAPI_CALL *OnAutoReadEx)(const char *text, int32_t linkType, const char *source);
/* As OnAutoReadEx, with the pointer given to QX_SetOnAutoReadUser first and the id of the reader
   whose worker received the bytes. */
typedef void(QXAPI_CALL *QXAutoReadUser)(void *user, int32_t reader, const char *text, int32_t linkType,
                                         const char *source);
/* USB reader found: called on the thread of SearchAndOpenUSBPorts, during that call, once per reader
   whose pipes opened. Must not issue commands. Plain C convention. */
typedef void (*QXUsbReaderFound)(int32_t readerIndex);

/* ---------------------------------------------------------------------------------------------------
 * Library and link management
 *
 * Communication type: 0 serial, 1 USB, 2 UDP. Links stay open across type changes. The calls marked
 * "ends auto-read" stop auto-read mode first and, when it was on, wait 200 ms for the worker.
 * ------------------------------------------------------------------------------------------------- */

/* version: at least 41 bytes; receives the 40-character version text and its terminator. Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL GetVersionAPI(char *version);
/* Stores value (kept for compatibility; serial timing does not depend on it). Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL SetRS232BytesTimeOut(uint8_t value);
/* type: 0 serial, 1 USB, 2 UDP. Ends auto-read. Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_SetCommunicationType(uint8_t type);
/* Result: the current communication type. */
QXAPI_EXPORT int32_t QX_GetCommunicationType(void);
/* Opens (or reopens) serial port n and makes it current; does not change the communication type.
   portName: "COMn", "COMnn" (the first three characters are not examined) or \\.\COMnn (written
   "\\\\.\\COMnn" in C source).
   Port n is the device named by the environment variable QXAPI_COM<n> (read at each open), else
   /dev/ttyS<n-1>. baudRate: bit/s. Result 0, or -1 for a malformed name or a port that cannot open. */
QXAPI_EXPORT int32_t QXAPI_CALL OpenComm(const char *portName, int32_t baudRate);
/* Ends auto-read, closes the current serial port. Result 0. */
QXAPI_EXPORT int32_t CloseComm(void);
/* Multi-port open is not available: the arguments (port count, port list of one byte per port,
   baud rate) are ignored and nothing is opened. Result always -1. */
QXAPI_EXPORT int32_t QXAPI_CALL CreateCommPort(int32_t count, const uint8_t *portList, int32_t baudRate);
/* Starts the UDP link on localPort. Result 0, or -1 (socket or bind failure; no UDP link remains). */
QXAPI_EXPORT int32_t QXAPI_CALL QX_UDPRun(uint16_t localPort);
/* Ends auto-read, stops the UDP link. Result 0. */
QXAPI_EXPORT int32_t QX_UDPStop(void);
/* Ends auto-read, sets the reader's address (dotted IPv4 text) and UDP port. A command reply is
   accepted only from that address. Result 0; -1 when UDP is not running or ip is not a dotted IPv4
   address. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_SetRemoteIPPort(const char *ip, uint16_t remotePort);
/* callback: called for each reader found by SearchAndOpenUSBPorts, or null. Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL SearchUSBReadersCallBack(QXUsbReaderFound callback);
/* Searches and opens every USB reader of the first device class that has any. With the environment
   variable QXAPI_USB_DIR set, readers are simulated from that directory (layout in README).
   Result: number of readers found, 0 if none. */
QXAPI_EXPORT int32_t SearchAndOpenUSBPorts(void);
/* Selects reader readerIndex for the USB link and closes the pipes of all others. Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL UsingUSBPort(int32_t readerIndex);
/* Ends auto-read, closes every USB pipe. Result 0. */
QXAPI_EXPORT int32_t CloseUSBPorts(void);
/* Why the calling thread's reader's last open of a link failed (OpenComm, QX_UDPRun,
   SearchAndOpenUSBPorts, QX_OpenTarget), or why a reader call was refused (QX_DestroyReader...), e.g.
   "/dev/ttyUSB0: permission denied"; empty after a successful open. Copies at most capacity - 1
   characters and a terminator into text. Result: the length of the reason (the whole length when
   text is null or capacity is 0). The results of the opens themselves are unchanged. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_GetLastError(char *text, int32_t capacity);

/* ---------------------------------------------------------------------------------------------------
 * Reader objects and link targets (see the note at the top of this file)
 * ------------------------------------------------------------------------------------------------- */

/* Creates a reader object with no link open. Result: its id (1 or more), or -1. */
QXAPI_EXPORT int32_t QX_CreateReader(void);
/* Ends the reader's auto-read mode, closes its links and frees it; a thread that has it current
   uses the default reader again. Result 0; -1 (nothing changes) for id 0, an unknown id, a reader
   that another thread has current, or a call from the reader's own auto-read callback. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_DestroyReader(int32_t reader);
/* Makes reader (0: the default reader) the calling thread's current reader. Result 0, or -1 for an
   unknown id (the current reader stays). */
QXAPI_EXPORT int32_t QXAPI_CALL QX_UseReader(int32_t reader);
/* Result: the id of the calling thread's current reader (0 for the default reader); on an auto-read
   worker, the id of its reader. */
QXAPI_EXPORT int32_t QX_CurrentReader(void);
/* Asks reader (0: the default reader) to stop the multi-part read it runs (MF_DFEV1_ReadData,
   MF_DFEV1_ReadRecord, MF_DFEV1HL_Read) before that read's next continuation request. Returns at
   once and may be called from any thread, typically while another thread waits in the read. The read
   then ends with QXAPI_ERR_CANCELLED (-2), its count telling the bytes already in its data output;
   the part in flight is received first, so the link stays in step. The request is forgotten when the
   reader's next multi-part read starts, so a cancel that found no read running stops nothing later.
   Result 0, or -1 for an unknown id. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_CancelReader(int32_t reader);

/* A link target, as QX_ParseTarget reads it from its text:
 *     COMn                      serial port n (1-99), the device QXAPI_COM<n> names, else /dev/ttyS<n-1>
 *     /dev/ttyUSB0              a serial device by its path (anything starting with '/')
 *     udp:HOST:PORT[:LOCAL]     the reader at HOST (name or dotted IPv4), UDP port PORT (1-65535),
 *                               from local port LOCAL (0-65535, 0 = any free port, the default)
 *     usb[:N]                   USB reader N (0-126) of a search, 0 by default
 * each followed by any of ":baud=N" (serial only; a rate the serial link supports) and ":address=N"
 * (0-4095, the device address the caller is to use; the library does not keep it). */
#define QXAPI_TARGET_TEXT_MAX 256
typedef struct QXTarget {
    int32_t linkType;                   /* 0 serial, 1 USB, 2 UDP (the communication type) */
    int32_t comPort;                    /* serial COMn: n; 0 for a device path */
    char device[QXAPI_TARGET_TEXT_MAX]; /* serial: the device path */
    char host[QXAPI_TARGET_TEXT_MAX];   /* UDP: the host as written */
    int32_t remotePort;                 /* UDP */
    int32_t localPort;                  /* UDP */
    int32_t usbIndex;                   /* USB */
    int32_t baud;                       /* serial: the rate given, 0 when none (QX_OpenTarget: 9600) */
    int32_t address;                    /* the address given, 0 when none */
} QXTarget;
/* Parses text into *target (zero-filled first; target may be null to check the text only). Result 0;
   -1 for a malformed target, with the reason (e.g. "udp target: the port must be 1-65535") copied
   into error as QX_GetLastError copies it (error may be null). Touches no reader. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_ParseTarget(const char *text, QXTarget *target, char *error, int32_t capacity);
/* Opens the link that text names on the calling thread's reader and sets its communication type:
   serial (opened, or reopened at the new rate, and made current), UDP (QX_UDPRun and
   QX_SetRemoteIPPort, a host name resolved to its IPv4 address) or USB (a search, then reader N
   selected). Ends auto-read. Result 0, or -1 with the reason in QX_GetLastError (a malformed target
   opens nothing). */
QXAPI_EXPORT int32_t QXAPI_CALL QX_OpenTarget(const char *text);

/* ---------------------------------------------------------------------------------------------------
 * Reader services
 *
 * Unless noted: one command with a 500 ms reply wait; a link or frame failure is returned with no
 * output written; otherwise the outputs are filled and the reader status is returned. "Checked" means
 * an address above 4096 gives -1 with nothing sent.
 * ------------------------------------------------------------------------------------------------- */

/* newAddress (in/out): the address to take; on return the address the reader reports. mode: 0 = any
   reader takes it, else only the reader whose 8-byte serial is given (serial is then sent). The reply
   is expected from the new address. */
QXAPI_EXPORT int32_t QXAPI_CALL SetDeviceAddress(int32_t addr, uint8_t *newAddress, uint8_t mode,
                                                 const uint8_t *serial);
/* code: 0-5 (1-5 = 9600, 19200, 38400, 57600, 115200 bit/s); above 5 (or negative) gives -1. Checked.
   Waits 2000 ms. Result -1 also when the reader does not echo the code. */
QXAPI_EXPORT int32_t QXAPI_CALL SetFirmwareBaudrate(int32_t addr, int32_t code);
/* serial: 8 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SetSerialNum(int32_t addr, const uint8_t *serial);
/* readerAddress (out): the reader's address from the last two serial-number bytes (b[L-2] * 16 + b[L-1]),
   0 when the reply carries fewer than two bytes after the status. serial (out): room for 254 bytes
   (the first 8 are the serial number). */
QXAPI_EXPORT int32_t QXAPI_CALL GetSerialNum(int32_t addr, int32_t *readerAddress, uint8_t *serial);
/* version (out): room for 255 bytes; receives the firmware version text and a terminator. */
QXAPI_EXPORT int32_t QXAPI_CALL GetVersionNum(int32_t addr, char *version);
/* info: 32 bytes of user information. */
QXAPI_EXPORT int32_t QXAPI_CALL SetUserInfo(int32_t addr, const uint8_t *info);
/* info (out): room for 254 bytes (32 from a usual reader); no terminator. */
QXAPI_EXPORT int32_t QXAPI_CALL GetUserInfo(int32_t addr, uint8_t *info);
/* Tells the reader to enter its program loader. */
QXAPI_EXPORT int32_t QXAPI_CALL LoadProgram(int32_t addr);
/* status: Wiegand output status byte. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL SetWiegandStatus(int32_t addr, uint8_t status);
/* mode: Wiegand output mode byte. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL ActiveWiegandMode(int32_t addr, uint8_t mode);
/* Shows count characters of text at position (0 first line, 64 second line; 16 characters a line).
   text is read up to its terminator; a shorter text is sent padded with zero bytes. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL LcdDisplay(int32_t addr, uint8_t position, uint8_t count, const char *text);
/* logo: 16 bytes. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL LcdDisplayLogo(int32_t addr, const uint8_t *logo);
/* keyData (out): room for 254 bytes; the keys pressed on the key pad, no terminator. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL GetKey(int32_t addr, uint8_t *keyData);
/* settings: the 11-byte output settings record (Wiegand and serial card reports). Checked.
   WeigandMode is the same routine under its older name. */
QXAPI_EXPORT int32_t QXAPI_CALL WiegandMode(int32_t addr, const uint8_t *settings);
QXAPI_EXPORT int32_t QXAPI_CALL WeigandMode(int32_t addr, const uint8_t *settings);
/* Resets the reader; waits up to 2500 ms for a reply and ignores it. Checked; otherwise always 0. */
QXAPI_EXPORT int32_t QXAPI_CALL ReaderReset(int32_t addr);
/* p1-p5: format parameters, passed through. data (out): room for 254 bytes, no terminator.
   unused: ignored. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL Read_FormatData(int32_t addr, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                                uint8_t p5, uint8_t *data, int32_t unused);
/* mode (out): room for 254 bytes (the 11-byte output settings record); no terminator. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL GetWiegandMode(int32_t addr, uint8_t *mode);
/* value: one bit per external port line in bits 0-2. */
QXAPI_EXPORT int32_t QXAPI_CALL SetExtPort(int32_t addr, uint8_t value);
/* value (out): the port byte. */
QXAPI_EXPORT int32_t QXAPI_CALL GetPort(int32_t addr, uint8_t *value);
/* state: 0-4 (bit 0 LED1, bit 1 LED2); above 4 (or negative) gives -1. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL SetLED(int32_t addr, int32_t state);
/* leds: 0-4 as for SetLED, else -1; onTime: units of 100 ms; cycles: number of flashes. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL ActiveLED(int32_t addr, int32_t leds, uint8_t onTime, uint8_t cycles);
/* mode: buzzer mode; pattern: 5 bytes (first on, first off, second on, second off, cycles). Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL ActiveBuzzer(int32_t addr, uint8_t mode, const uint8_t *pattern);
/* value: RF field setting, passed through. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL RF_Field(int32_t addr, uint8_t value);
/* antenna (in/out): antenna to select; on return the reader's answer. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL AntennaSelect(int32_t addr, uint8_t *antenna);
/* value: passed through. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL ReaderC_EXT(int32_t addr, uint8_t value);
/* Switches the RF field off and on. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_RF(int32_t addr);
/* value: antenna setting, passed through. Checked. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Antenna(int32_t addr, uint8_t value);

/* Raw receives: nothing is sent and auto-read mode is not touched. */

/* Receives whatever arrives within timeoutMs into data. capacity: size of data; 0 or above 255 means
   255; negative gives -1. count (out): bytes received, 0 on failure. Result 0 or the receive's error
   (-1 nothing). */
QXAPI_EXPORT int32_t QXAPI_CALL ReadOriginalData(uint16_t timeoutMs, int32_t capacity, uint8_t *data, int32_t *count);
/* record (out): byte 0 = number of bytes received within 200 ms, bytes 1 onwards the bytes (at most 255;
   a 256-byte record suffices). Result 0 when something arrived, else -1. */
QXAPI_EXPORT int32_t QXAPI_CALL ReadChar(uint8_t *record);
/* As ReadChar with a 100 ms wait. addr is ignored. */
QXAPI_EXPORT int32_t QXAPI_CALL ReadChars(int32_t addr, uint8_t *record);
/* Sends any command. block (in/out, at least 256 bytes): byte 0 command code, byte 1 ignored, byte 2 the
   frame's time byte, bytes 3 onwards the payload; after a reply it holds the reply's data field.
   length (in/out): in, the frame's length byte (payload length + 1), 1-254 so that the payload stays
   within the block's 256 bytes (else -1, nothing sent); out, the reply's data length
   (0 when nothing valid came back; unchanged when no reply was awaited or the send failed).
   waitReply: 0 = send only (result 0), else wait 100 ms for the reply. Result: 0, -1 or a frame
   error (2..8). addr above 4096 gives -1. */
QXAPI_EXPORT int32_t QXAPI_CALL GenericCMD(int32_t addr, uint8_t waitReply, uint8_t *block, int32_t *length);

/* ---------------------------------------------------------------------------------------------------
 * Auto-read mode
 *
 * While on, a worker thread listens on the current link every 15 ms and hands each receive to the
 * callbacks as hex text. No command is sent by it; any command the host issues ends the mode.
 * All results are 0 except IsAutoRead.
 * ------------------------------------------------------------------------------------------------- */

/* callback: or null; may be changed at any time. */
QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoRead(OnAutoRead callback);
/* callback: or null; may be changed at any time. */
QXAPI_EXPORT int32_t QXAPI_CALL SetOnAutoReadEx(OnAutoReadEx callback);
/* Turns auto-read mode on (once; a second call does nothing). */
QXAPI_EXPORT int32_t AutoRead_Run(void);
/* Turns it off at once; a pass (and a callback) under way completes on the worker. */
QXAPI_EXPORT int32_t AutoRead_Stop(void);
/* Result: 1 while auto-read mode is on, else 0. */
QXAPI_EXPORT int32_t IsAutoRead(void);
/* callback: called with user and the reader's id after OnAutoRead and OnAutoReadEx, or null; the
   routine and the pointer change together, at any time. */
QXAPI_EXPORT int32_t QXAPI_CALL QX_SetOnAutoReadUser(QXAutoReadUser callback, void *user);

/* ---------------------------------------------------------------------------------------------------
 * MIFARE Classic and Ultralight
 *
 * serial: the 4-byte card serial (UID); key: 6 bytes; keyType: 0x60 key A, 0x61 key B; block: absolute
 * block number; value blocks hold a 32-bit signed value. Address above 4096: -1 (the Ultralight
 * anticollision and select: 1). Otherwise the result is a link or frame error (no output written) or
 * the reader status (outputs filled from the reply, also for a non-zero status).
 * HL mode byte: bit 0 wake up all cards, bit 1 use the given serial, bit 2 authenticate with key B.
 * ------------------------------------------------------------------------------------------------- */

/* mode: 0 request all, else request idle. atqa (out): the ATQA, 2 bytes; room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Request(int32_t addr, uint8_t mode, uint8_t *atqa);
/* serial (out): 4 bytes; extra (out): 1 byte, the reader's byte after the serial. Cascade level 1. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll(int32_t addr, uint8_t *serial, uint8_t *extra);
/* As MF_Anticoll, cascade level 2. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll2(int32_t addr, uint8_t *serial, uint8_t *extra);
/* The same routine as MF_Anticoll2. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Anticoll2(int32_t addr, uint8_t *serial, uint8_t *extra);
/* As MF_Anticoll, cascade level 3. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Anticoll3(int32_t addr, uint8_t *serial, uint8_t *extra);
/* serial: 4 bytes. Selects on cascade level 1 / 2 / 3. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Select(int32_t addr, const uint8_t *serial);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Select2(int32_t addr, const uint8_t *serial);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Select3(int32_t addr, const uint8_t *serial);
/* value: sent as is (0 usually). Halts the card. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Halt(int32_t addr, uint8_t value);
/* value: sent as is. Halts the reader's card handling. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_ReaderHalt(int32_t addr, uint8_t value);
/* key: 6 bytes, loaded into the reader for the next MF_Auth. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_LoadKey(int32_t addr, const uint8_t *key);
/* Stores key (6 bytes) of keyType for sector in the reader's EEPROM. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_StoreKeyToEE(int32_t addr, uint8_t keyType, uint8_t sector, const uint8_t *key);
/* Loads the stored key of keyType for sector. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_LoadKeyFromEE(int32_t addr, uint8_t keyType, uint8_t sector);
/* serial: the UID followed by a zero byte; 7 or more bytes before the first zero select bytes 3-6
   (double-size UID), otherwise bytes 0-3 are used. Authenticates block's sector with the loaded key. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Auth(int32_t addr, uint8_t keyType, const uint8_t *serial, uint8_t block);
/* count: 1-4 blocks, else -1 (the address is not checked). data (out): 16 bytes per block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Read(int32_t addr, uint8_t block, uint8_t count, uint8_t *data);
/* count: 1-15 blocks, else -1. data: 16 bytes per block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Write(int32_t addr, uint8_t block, uint8_t count, const uint8_t *data);
/* Writes block as a value block holding value (its address byte is the block number). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_InitValue(int32_t addr, uint8_t block, int32_t value);
/* value (out): the value of block. Result 35 (value untouched) when the block is not a well-formed
   value block for that block number. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_ReadValue(int32_t addr, uint8_t block, int32_t *value);
/* Increment / decrement block by value, restore block, into the card's transfer buffer; then
   MF_Transfer stores it. Result 0 when the reader reports a non-zero value, else the status. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Increment(int32_t addr, uint8_t block, int32_t value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Decrement(int32_t addr, uint8_t block, int32_t value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Restore(int32_t addr, uint8_t block);
/* Stores the transfer buffer in block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Transfer(int32_t addr, uint8_t block);
/* mode: request mode, passed through. length (out): serial length (4 or 7). serial (out): room for
   254 bytes (4 or 7 from a card). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLRequest(int32_t addr, uint8_t mode, int32_t *length, uint8_t *serial);
/* One-shot read of count blocks from block. serial (in/out): 4 bytes, on return the card used.
   data (out): 16 bytes per block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLRead(int32_t addr, uint8_t hlMode, uint8_t block, uint8_t count, uint8_t *serial,
                                          uint8_t *data);
/* One-shot write. count: 1-15 blocks, else -1. serial (in/out): 4 bytes. data: 16 bytes per block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLWrite(int32_t addr, uint8_t hlMode, uint8_t block, uint8_t count, uint8_t *serial,
                                           const uint8_t *data);
/* One-shot value operations. selector: block (or sector and key) selector, passed through.
   serial (in/out): 4 bytes. value: initial value / amount (in); for Dec and Inc the new value (out). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLInitVal(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                             int32_t value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLDec(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                         int32_t *value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_HLInc(int32_t addr, uint8_t hlMode, uint8_t selector, uint8_t *serial,
                                         int32_t *value);
/* Ultralight cascade level 1 / 2 anticollision. serial (out): 4 bytes; check (out): the BCC byte.
   Result 1 for an address above 4096, 8 when the card does not answer 5 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_AnticollL1(int32_t addr, uint8_t *serial, uint8_t *check);
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_AnticollL2(int32_t addr, uint8_t *serial, uint8_t *check);
/* Ultralight cascade level 1 / 2 select. serial: 4 bytes; check: the BCC from the anticollision.
   Result 1 for an address above 4096, 8 for a wrong-length answer or an unexpected SAK. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_SelectL1(int32_t addr, const uint8_t *serial, uint8_t check);
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_SelectL2(int32_t addr, const uint8_t *serial, uint8_t check);
/* data (out): 16 bytes, four pages from page on. Result -1 when the card does not answer 16 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Read(int32_t addr, uint8_t page, uint8_t *data);
/* page: 2-15, else -1. data: 4 bytes. Reads the page back: 0 when it took the data (page 2: every
   written lock bit is set), else -1. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_UL_Write(int32_t addr, int32_t page, const uint8_t *data);

/* ---------------------------------------------------------------------------------------------------
 * ISO 14443-4 link, ISO 14443 Type B, ISO 15693, my-d and SHC1102
 *
 * RATS, PPS, DESELECT: cid 0-13; argument errors give 1; status-only replies must be 1 byte, else 8.
 * All others: address above 4096 gives -1. Link and frame errors are returned unchanged; otherwise the
 * reader status, with outputs filled. ISO 15693: flags is the request-flags byte; uid (8 bytes) is
 * sent only when flags has bit 0x20 (Address) set, and is not read otherwise.
 * ------------------------------------------------------------------------------------------------- */

/* ats (out): room for 254 bytes (length byte first); count (out): ATS length. 8 when the ATS is shorter than
   6 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL RATS(int32_t addr, int32_t cid, uint8_t fsdi, uint8_t *ats, int32_t *count);
QXAPI_EXPORT int32_t QXAPI_CALL PPS(int32_t addr, int32_t cid, uint8_t dsi, uint8_t dri);
QXAPI_EXPORT int32_t QXAPI_CALL DESELECT(int32_t addr, int32_t cid);

/* p1, p2: request parameters, sent in this order. atqb (out): room for 254 bytes; count (out). */
QXAPI_EXPORT int32_t QXAPI_CALL RequestType_B(int32_t addr, uint8_t p1, uint8_t p2, uint8_t *atqb, int32_t *count);
/* first (out): 1 byte; rest (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL AntiType_B(int32_t addr, uint8_t *first, uint8_t *rest);
/* pupi: 4 bytes; p1-p4: attribute parameters, sent in this order. */
QXAPI_EXPORT int32_t QXAPI_CALL SelectType_B(int32_t addr, const uint8_t *pupi, uint8_t p1, uint8_t p2, uint8_t p3,
                                             uint8_t p4);
/* pupi: 4 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL Halt_B(int32_t addr, const uint8_t *pupi);
/* Switches the reader to Type B. */
QXAPI_EXPORT int32_t QXAPI_CALL SetTypeB(int32_t addr);
/* type (out): 0-255; data (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL Request_AB(int32_t addr, int32_t *type, uint8_t *data);
/* length (in/out), buffer (in/out, room for 254 bytes): the card frame; on return the answer. A block
   write (09 block d0 d1 d2 d3) is read back after 200 ms: 0 when it matches, else -1. */
QXAPI_EXPORT int32_t QXAPI_CALL Generic_B(int32_t addr, uint8_t *length, uint8_t *buffer);
/* mode: 1 = reader appends and checks the CRC; timeout: handed to the reader. length, buffer as
   Generic_B (room for 254 bytes). */
QXAPI_EXPORT int32_t QXAPI_CALL Generic_BEx(int32_t addr, uint8_t mode, uint8_t timeout, uint8_t *length,
                                            uint8_t *buffer);

/* maskLength: in bits; mask: 8 bytes (always sent). data (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Inventory(int32_t addr, uint8_t flags, uint8_t afi, uint8_t maskLength,
                                                       const uint8_t *mask, uint8_t *data);
/* uid is always sent. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Stay_Quiet(int32_t addr, uint8_t flags, const uint8_t *uid);
/* data (out): 4 bytes per block (room for 254 bytes). */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Read(int32_t addr, uint8_t flags, uint8_t firstBlock, uint8_t count,
                                                  const uint8_t *uid, uint8_t *data);
/* data: 4 bytes per block. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write(int32_t addr, uint8_t flags, uint8_t firstBlock, uint8_t count,
                                                   const uint8_t *uid, const uint8_t *data);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_Block(int32_t addr, uint8_t flags, uint8_t block, const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Select(int32_t addr, uint8_t flags, const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Reset_To_Ready(int32_t addr, uint8_t flags, const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write_AFI(int32_t addr, uint8_t flags, uint8_t afi, const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_AFI(int32_t addr, uint8_t flags, const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Write_DSFID(int32_t addr, uint8_t flags, uint8_t dsfid,
                                                         const uint8_t *uid);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Lock_DSFID(int32_t addr, uint8_t flags, const uint8_t *uid);
/* data (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_GET_System_Information(int32_t addr, uint8_t flags, const uint8_t *uid,
                                                                    uint8_t *data);
/* data (out): one security byte per block (room for 254 bytes). */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_GetMultipleBlockSecurity(int32_t addr, uint8_t flags, uint8_t firstBlock,
                                                                      uint8_t count, const uint8_t *uid, uint8_t *data);
/* buffer (in/out, room for 255 bytes): in, the first length bytes are sent; out, byte 0 = answer
   length, bytes 1 onwards the answer. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Generic(int32_t addr, uint8_t length, uint8_t *buffer);
/* 16-slot inventory search over the whole UID space. count (out): UIDs found, at most 16;
   uids (out): 128 bytes, 16 entries of 8 bytes, zero-filled beyond count. Result 0 once the search ran
   (failed steps only shorten the list). */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Inventory16(int32_t addr, uint8_t flags, uint8_t afi, int32_t *count,
                                                         uint8_t *uids);

/* my-d: data (out): room for 254 bytes. 17 when the card reports an error or answers too short. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_Myd_read(int32_t addr, uint8_t flags, uint8_t block, const uint8_t *uid,
                                             uint8_t *data);
/* data (in/out): 8 bytes to write; overwritten by the card's answer (room for 254 bytes). 17 as above. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_Myd_write(int32_t addr, uint8_t flags, uint8_t block, const uint8_t *uid,
                                              uint8_t *data);

/* SHC1102: 22 when the card does not give the expected answer. key: 4 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Auth(int32_t addr, const uint8_t *key);
/* data (out): 4 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Read(int32_t addr, uint8_t page, uint8_t *data);
/* data: 4 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Write(int32_t addr, uint8_t page, const uint8_t *data);
QXAPI_EXPORT int32_t QXAPI_CALL SHC1102_Halt(int32_t addr);

/* ---------------------------------------------------------------------------------------------------
 * MIFARE DESFire EV1
 *
 * Argument errors give 1 with nothing sent: an address above 4096 always, plus the checks listed per
 * export ("checks:" cid 0-13, fileNo 0-31, comm 0-3, crypto 0-2; pointer arguments are never null).
 * Link and frame errors are returned unchanged unless noted.
 * cid: ISO 14443-4 card identifier; crypto: 0 DES/2K3DES (16-byte key), 1 3K3DES (24-byte key), 2 AES
 * (16-byte key); aid: 24-bit application identifier; comm: 0 plain, 1 MAC, 3 enciphered; access: read
 * key bits 15-12, write 11-8, read-and-write 7-4, change 3-0; fileType: 0 standard, 1 backup, 2 value,
 * 3 linear record, 4 cyclic record; offsets, lengths and sizes are 24-bit.
 * Status-only commands return 8 when the reply is not exactly the status byte.
 * Multi-part reads (ReadData, ReadRecord, HL Read) need a data output of 8192 bytes; they stop there and
 * return 8 when the reader would send more. QX_CancelReader stops one between two parts: the result is
 * then QXAPI_ERR_CANCELLED (-2) and count tells the bytes gathered.
 * ------------------------------------------------------------------------------------------------- */

/* checks: cid, crypto, key. key: 24 bytes for crypto 1, else 16. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Authenticate(int32_t addr, uint8_t cid, uint8_t crypto, uint8_t keyNo,
                                                      const uint8_t *key);
/* checks: address only. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeKeySettings(int32_t addr, uint8_t cid, uint8_t keySettings);
/* checks: cid, outputs. Each output 1 byte. 8 unless the reply holds 3 bytes after the status. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetKeySettings(int32_t addr, uint8_t cid, uint8_t *keySettings,
                                                        uint8_t *maxKeys, uint8_t *crypto);
/* checks: cid, crypto, keys. newKey, oldKey: 24 bytes each (the unused tail is sent too). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeKey(int32_t addr, uint8_t cid, uint8_t keyNo, uint8_t crypto,
                                                   uint8_t keyVersion, const uint8_t *newKey, const uint8_t *oldKey);
/* checks: cid, output. version (out): 1 byte. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetKeyVersion(int32_t addr, uint8_t cid, uint8_t keyNo, uint8_t *version);
/* checks: cid, aid not 0, crypto. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateApplication(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keySettings,
                                                           uint8_t keyCount, uint8_t crypto);
/* checks: cid, aid not 0. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_DeleteApplication(int32_t addr, uint8_t cid, uint32_t aid);
/* checks: cid, outputs. aids (out): 64 entries; count (out): at most 64. Any link or frame failure gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetApplicationIDs(int32_t addr, uint8_t cid, uint32_t *aids, int32_t *count);
/* checks: cid. aid 0 selects the card level. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_SelectApplication(int32_t addr, uint8_t cid, uint32_t aid);
/* checks: cid. Waits 2000 ms. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_FormatPICC(int32_t addr, uint8_t cid);
/* checks: cid, outputs. version (out): room for 254 bytes (28 from an EV1 card); count (out).
   8 for fewer than 28 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetVersion(int32_t addr, uint8_t cid, uint8_t *version, int32_t *count);
/* checks: cid, output. freeBytes (out): free memory, set to 0 first. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFreeMem(int32_t addr, uint8_t cid, int32_t *freeBytes);
/* checks: cid, outputs. uid (out): room for 254 bytes (7 from an EV1 card); count (out), set to 0
   first. 8 for fewer than 7 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetCardUID(int32_t addr, uint8_t cid, uint8_t *uid, int32_t *count);
/* checks: cid, option 0-2, data, length 0-251. data: length bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_SetConfiguration(int32_t addr, uint8_t cid, uint8_t option,
                                                          const uint8_t *data, int32_t length);
/* checks: cid, outputs. fileIds (out): 32 bytes; count (out): at most 32, set to 0 first.
   Any link or frame failure gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFileIDs(int32_t addr, uint8_t cid, uint8_t *fileIds, int32_t *count);
/* checks: cid, fileNo, output. settings (out): room for 254 bytes (7 to 17 from a card).
   Any link or frame failure gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetFileSettings(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t *settings);
/* checks: cid, fileNo, comm. plain: flag byte, passed through. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ChangeFileSettings(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                            uint16_t access, uint8_t plain);
/* checks: cid, fileNo, comm (also for the two exports below). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateDataFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t fileType,
                                                        uint8_t comm, uint16_t access, uint32_t fileSize);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateValueFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                         uint16_t access, int32_t lowerLimit, int32_t upperLimit,
                                                         int32_t value, uint8_t limitedCredit);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CreateRecordFile(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t recordType,
                                                          uint8_t comm, uint16_t access, uint32_t recordSize,
                                                          uint32_t maxRecords);
/* checks: cid, fileNo. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_DeleteFile(int32_t addr, uint8_t cid, uint8_t fileNo);
/* checks: cid, fileNo, comm, outputs. data (out): 8192 bytes; count (out): bytes gathered (kept when
   a later part fails). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ReadData(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                  uint32_t offset, uint32_t length, uint8_t *data, int32_t *count);
/* checks: cid, fileNo, comm, data, length at most 245. data: length bytes, in one request; length 0
   sends nothing and gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_WriteData(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                   uint32_t offset, uint32_t length, const uint8_t *data);
/* checks: cid, fileNo, comm, output. value (out): untouched when the reply holds only the status. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_GetValue(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                  int32_t *value);
/* checks: cid, fileNo, comm (also for LimitedCredit and Debit). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Credit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_LimitedCredit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                       int32_t value);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_Debit(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm, int32_t value);
/* checks: cid, fileNo 1-31, comm, data, length at most 245. data: length bytes, in one request;
   length 0 sends nothing and gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_WriteRecord(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                     uint32_t offset, uint32_t length, const uint8_t *data);
/* checks: cid, comm, outputs (not fileNo). recordCount 0 = all records. data (out): 8192 bytes;
   count (out). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ReadRecord(int32_t addr, uint8_t cid, uint8_t fileNo, uint8_t comm,
                                                    uint32_t offset, uint32_t recordCount, uint32_t recordSize,
                                                    uint8_t *data, int32_t *count);
/* checks: cid (not fileNo). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_ClearRecordFile(int32_t addr, uint8_t cid, uint8_t fileNo);
/* checks: cid. Commit waits 400 ms. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_CommitTransaction(int32_t addr, uint8_t cid);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_AbortTransaction(int32_t addr, uint8_t cid);

/* Settings kept by the reader for its high-level commands and auto-read mode. */

/* checks: keyIndex 0-13, key. key: 24 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_KeySetting(int32_t addr, uint8_t keyIndex, uint8_t crypto, const uint8_t *key);
/* checks: address only. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1_FileSetting(int32_t addr, uint32_t aid, uint8_t keyNo, uint8_t fileNo,
                                                     uint8_t fileType, uint8_t comm, uint32_t offset, uint32_t length,
                                                     uint32_t recordSize);
/* checks: cid, fileNo, fileType 0-4, outputs. The reader selects aid and authenticates with its
   stored key keyIndex.
   data (out): 8192 bytes; count (out): bytes gathered, set to 0 when a part carries a continuation
   marker other than 0 (last part) or 0xFF (more follow); that read ends with 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Read(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                uint8_t fileNo, uint8_t fileType, uint8_t comm, uint32_t offset,
                                                uint32_t length, uint32_t recordSize, uint8_t *data, int32_t *count);
/* checks: cid, aid not 0, fileNo, fileType 0-4, data. data: length bytes, sent 16 at a time; the
   first failing part ends the write and gives its result. length 0 gives 8. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Write(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                 uint8_t fileNo, uint8_t fileType, uint8_t comm, uint32_t offset,
                                                 uint32_t length, const uint8_t *data);
/* checks: cid, fileNo. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_ClearReads(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                      uint8_t fileNo);
/* checks: cid, aid not 0, fileNo, output. value (out): written when the status is 0. 8 unless the
   reply holds 4 bytes after it. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_GetValue(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                    uint8_t fileNo, uint8_t comm, int32_t *value);
/* checks: cid, aid not 0, fileNo, value not 0 (also for HL Debit). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Credit(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                  uint8_t fileNo, uint8_t comm, int32_t value, uint8_t limitedCredit);
QXAPI_EXPORT int32_t QXAPI_CALL MF_DFEV1HL_Debit(int32_t addr, uint8_t cid, uint32_t aid, uint8_t keyIndex,
                                                 uint8_t fileNo, uint8_t comm, int32_t value);
/* Older settings. checks: key. key: 16 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DF_SaveDESFire4Key(int32_t addr, uint8_t keyIndex, uint8_t keyNo,
                                                      const uint8_t *key);
/* checks: address only. application, offset: 24-bit; readLength and keyIndex are sent in this
   order. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_DF_SaveDESFire4ParameterForRead(int32_t addr, uint32_t application, uint8_t fileNo,
                                                                   uint32_t offset, uint8_t readLength,
                                                                   uint8_t keyIndex);

/* ---------------------------------------------------------------------------------------------------
 * MIFARE Plus
 *
 * Argument errors (address above 4096, null buffers where noted) give 1. Status-only replies must be
 * exactly the status byte, other lengths give 8. cid: passed through; bnr: block number (0x9000 card
 * master key ... 0x4000 + 2s sector keys); cardType: 0 Plus S, 1 Plus X; aesKey: 16 bytes; flags are
 * 0 or 1 (macCmd MAC on command, plain plaintext, macResp MAC on response).
 * ------------------------------------------------------------------------------------------------- */

/* data: 16 bytes (security level 0 personalisation). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_WritePerso(int32_t addr, uint8_t cid, uint16_t bnr, const uint8_t *data);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_CommitPerso(int32_t addr, uint8_t cid);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL1AESAuth(int32_t addr, const uint8_t *aesKey);
/* mifareKey: 6 bytes; authKey (out): 6 bytes, the key for the following MIFARE Classic authentication.
   8 unless the reply holds 6 bytes after the status. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL2AESAuth(int32_t addr, uint16_t bnr, const uint8_t *aesKey,
                                                   const uint8_t *mifareKey, uint8_t *authKey);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_FirstAuth(int32_t addr, uint8_t cid, uint16_t bnr, const uint8_t *aesKey);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_FollowAuth(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                   const uint8_t *aesKey);
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3ResetAuth(int32_t addr, uint8_t cid);
/* data (out): 16 bytes per block (room for 254 bytes); count (out): bytes read. 8 for a status-only
   reply. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Read(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                uint8_t blockCount, uint8_t macCmd, uint8_t plain, uint8_t macResp,
                                                uint8_t *data, uint8_t *count);
/* data: one 16-byte block. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Write(int32_t addr, uint8_t cid, uint8_t cardType, uint16_t bnr,
                                                 uint8_t plain, uint8_t macResp, const uint8_t *data);
/* operation: 0 init, 1 read, 2 increment, 3 decrement, 4 transfer, 5 restore, 6 increment and transfer,
   7 decrement and transfer; above 7 gives 1. value (in/out): the amount, for 1 the value read; may be
   null only for 4 and 5 (else 1). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_SL3Value(int32_t addr, uint8_t cid, uint8_t operation, uint16_t bnr,
                                                 uint8_t macResp, int32_t *value);
/* setting: 19 bytes (not null, else 1). */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_AutoReadSetting(int32_t addr, const uint8_t *setting);
/* setting (out): 19 bytes (not null, else 1). 8 unless the reply holds 19 bytes after the status. */
QXAPI_EXPORT int32_t QXAPI_CALL MF_Plus_GetAutoReadSetting(int32_t addr, uint8_t *setting);

/* ---------------------------------------------------------------------------------------------------
 * PN532, NFC, SAM, ISO 7816 and transparent exchange
 *
 * PN532 exports send one PN532 command block (command code and parameters, no frame header or
 * checksum) and get its response parameters back. Unless noted they return -1 for an address above
 * 4096, a link or frame error unchanged, or the reader status; several return the PN532 error code
 * (status byte AND 0x3F), and -1 when the response lacks the PN532 status byte. Out counts are the
 * response bytes copied.
 * ------------------------------------------------------------------------------------------------- */

/* Outputs 1 byte each. -1 unless the controller answers exactly 4 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_GetFirmwareVersion(int32_t addr, uint8_t *ic, uint8_t *version, uint8_t *revision,
                                                         uint8_t *support);
/* data (out): room for 254 bytes; count (out). -1 for any failure or an empty response. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_GetGeneralStatus(int32_t addr, uint8_t *data, uint8_t *count);
QXAPI_EXPORT int32_t QXAPI_CALL PN532_SetParameters(int32_t addr, uint8_t flags);
/* timeout and irq are accepted and not sent. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_SAMConfiguration(int32_t addr, uint8_t mode, uint8_t timeout, uint8_t irq);
/* itemData: 1 byte for items 1 and 4, 3 for 2, 5 and 12, 11 for 10, 8 for 11, 9 for 13, none otherwise. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_RFConfiguration(int32_t addr, uint8_t item, const uint8_t *itemData);
/* initiatorData: may be null. targetCount (out): 1 byte; targetData (out): room for 254 bytes;
   targetDataLength (out). */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InListPassiveTarget(int32_t addr, uint8_t maxTargets, uint8_t baudRate,
                                                          const uint8_t *initiatorData, uint8_t initiatorLength,
                                                          uint8_t *targetCount, uint8_t *targetData,
                                                          uint8_t *targetDataLength);
/* Each input is sent only when its length is not 0. data (out): room for 254 bytes; count (out, may
   be null). Result: PN532 error code. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InJumpForDEP(int32_t addr, uint8_t activePassive, uint8_t baudRate,
                                                   const uint8_t *passiveInitiatorData, uint8_t passiveInitiatorLength,
                                                   const uint8_t *nfcid3i, uint8_t nfcid3iLength,
                                                   const uint8_t *generalBytes, uint8_t generalBytesLength,
                                                   uint8_t *data, uint8_t *count);
/* As PN532_InJumpForDEP. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InJumpForPSL(int32_t addr, uint8_t activePassive, uint8_t baudRate,
                                                   const uint8_t *passiveInitiatorData, uint8_t passiveInitiatorLength,
                                                   const uint8_t *nfcid3i, uint8_t nfcid3iLength,
                                                   const uint8_t *generalBytes, uint8_t generalBytesLength,
                                                   uint8_t *data, uint8_t *count);
/* response (out): room for 254 bytes; count (out). Result: PN532 error code. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InDataExchange(int32_t addr, uint8_t target, const uint8_t *data, uint8_t length,
                                                     uint8_t *response, uint8_t *count);
/* Result: PN532 error code; -1 for a response that is not 1 byte. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InSelect(int32_t addr, uint8_t target);
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InDeselect(int32_t addr, uint8_t target);
QXAPI_EXPORT int32_t QXAPI_CALL PN532_InRelease(int32_t addr, uint8_t target);
/* mode (in/out): on return the activation mode. mifareParams 6, felicaParams 18, nfcid3t 10 bytes.
   data (out): room for 254 bytes; count (out). -1 for an empty response, else 0. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgInitAsTarget(int32_t addr, uint8_t *mode, const uint8_t *mifareParams,
                                                     const uint8_t *felicaParams, const uint8_t *nfcid3t,
                                                     uint8_t generalBytesLength, const uint8_t *generalBytes,
                                                     uint8_t historicalBytesLength, const uint8_t *historicalBytes,
                                                     uint8_t *data, uint8_t *count);
/* data (out): room for 254 bytes; count (out). Result: PN532 error code. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgGetData(int32_t addr, uint8_t *data, uint8_t *count);
/* Result: PN532 error code; -1 for a response that is not 1 byte. */
QXAPI_EXPORT int32_t QXAPI_CALL PN532_TgSetData(int32_t addr, const uint8_t *data, uint8_t length);
/* Any PN532 command. length (in/out, not 0), buffer (in/out, 254 bytes): the block; on return the
   response. -1 for a null or empty block. */
QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic_PN532(int32_t addr, uint8_t *length, uint8_t *buffer);
/* As SLE_Generic_PN532 for a command to the SAM. buffer: 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic_SAM(int32_t addr, uint8_t *length, uint8_t *buffer);

/* state: passed through. */
QXAPI_EXPORT int32_t QXAPI_CALL SetNFCState(int32_t addr, uint8_t state);
/* cardMode: 0 normal, 1 MIFARE Plus in security level 0; baudRate: 0 106, 1 212, 2 424 kbit/s, 3 Type B.
   targetCount, dataLength (out): 1 byte each, set to 0 first; data (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL PN_InListPassiveTarget(int32_t addr, uint8_t cardMode, uint8_t maxTargets,
                                                       uint8_t baudRate, uint8_t initiatorLength,
                                                       const uint8_t *initiatorData, uint8_t *targetCount,
                                                       uint8_t *dataLength, uint8_t *data);
/* target: from 1. */
QXAPI_EXPORT int32_t QXAPI_CALL PN_SelectTarget(int32_t addr, uint8_t target);
/* Peer-to-peer exchange. mode: 0 sender, 1 receiver; timeout: units of 10 ms (the reply wait is
   timeout * 10 + 110 ms). id (in/out): 10 bytes, on return the peer's. data (in/out): room for 254
   bytes; length (in/out). */
QXAPI_EXPORT int32_t QXAPI_CALL PN_ExchangeData(int32_t addr, uint8_t mode, uint8_t baudRate, uint8_t timeout,
                                                uint8_t *id, uint8_t *data, uint8_t *length);
/* atr (out): room for 254 bytes; count (out). */
QXAPI_EXPORT int32_t QXAPI_CALL AnswerToResetSAM(int32_t addr, uint8_t *atr, int32_t *count);
/* unused: ignored. length (in/out), buffer (in/out, room for 254 bytes): the SAM command; on return
   the answer. */
QXAPI_EXPORT int32_t QXAPI_CALL SAM_Generic(int32_t addr, uint8_t unused, uint8_t *length, uint8_t *buffer);
/* selector: slot selector, passed through. length (in/out): out, the ATR length; capacity: size of atr.
   8 when the ATR does not fit (length already tells its size). */
QXAPI_EXPORT int32_t QXAPI_CALL ISO7816_ATR(int32_t addr, uint8_t selector, uint8_t *atr, int32_t *length,
                                            int32_t capacity);
/* apdu: apduLength bytes, at most 253 (else 8, nothing sent). response (out): capacity bytes;
   responseLength (out). 8 when the response does not fit (responseLength already tells its size). */
QXAPI_EXPORT int32_t QXAPI_CALL ISO7816_APDU_Exchange(int32_t addr, uint8_t selector, const uint8_t *apdu,
                                                      int32_t apduLength, uint8_t *response, int32_t *responseLength,
                                                      int32_t capacity);

/* Transparent card exchange. mode: 0 without CRC, 1 with CRC. length (in/out), buffer (in/out, room for
   254 bytes): the card frame; on return the card's answer. */
QXAPI_EXPORT int32_t QXAPI_CALL SLE_Generic(int32_t addr, uint8_t mode, uint8_t *length, uint8_t *buffer);
/* As SLE_Generic; timeout is handed to the reader. */
QXAPI_EXPORT int32_t QXAPI_CALL SLE_GenericEx(int32_t addr, uint8_t mode, uint8_t timeout, uint8_t *length,
                                              uint8_t *buffer);

/* ---------------------------------------------------------------------------------------------------
 * Reader model services: Kite reader keys, reader memory, RC500 EEPROM, fingerprint module
 *
 * Address above 4096 gives -1; a link or frame error is returned unchanged; otherwise the reader status.
 * Kite blocks are 8 bytes; the library does no cryptography.
 * ------------------------------------------------------------------------------------------------- */

/* key: 8 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SetKiteReaderKey(int32_t addr, const uint8_t *key);
/* random (out): the reader's 8-byte random block; room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL GetKiteReaderRandomNUM(int32_t addr, uint8_t *random);
/* block: 8 bytes, the random block encrypted under the key. result (out): 8 when accepted. */
QXAPI_EXPORT int32_t QXAPI_CALL AuthenticationKiteDESKey(int32_t addr, const uint8_t *block, int32_t *result);
/* key: 8 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL SetKiteReaderKey1(int32_t addr, const uint8_t *key);
/* block: 8-byte host random block. result (out): the reader's encryption of it; room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL GetKiteDesKey(int32_t addr, const uint8_t *block, uint8_t *result);
/* count (out): 1 byte, the reader's authentication count. */
QXAPI_EXPORT int32_t QXAPI_CALL GetKiteAuthTimeCount(int32_t addr, uint8_t *count);
/* value (out): the first byte read, whatever length. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_ReadRC500E2(int32_t addr, uint16_t eepromAddress, uint8_t length, uint8_t *value);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_WriteRC500E2(int32_t addr, uint16_t eepromAddress, uint8_t length, uint8_t value);
/* mode: 0 write value, else read into value. memoryAddress: its low 16 bits are used. value (in/out). */
QXAPI_EXPORT int32_t QXAPI_CALL ReadWriteXdata(int32_t addr, uint8_t mode, int32_t memoryAddress, uint8_t *value);
/* Sends the first length bytes of data (length 0-254, else -1) to the fingerprint module.
   result (out): room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_DataConverter(int32_t addr, const uint8_t *data, int32_t length,
                                                      uint8_t *result);
/* info (out): module information, room for 254 bytes. */
QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_Connection(int32_t addr, uint8_t *info);
QXAPI_EXPORT int32_t QXAPI_CALL CMD_TFM_Disconnection(int32_t addr);
/* Kept for compatibility: nothing is sent, nothing is written, even with no link open. Result 0. */
QXAPI_EXPORT int32_t QXAPI_CALL WriteCommandCode(int32_t addr, uint8_t *buffer, int32_t *count);
QXAPI_EXPORT int32_t QXAPI_CALL ReadCommandCode(int32_t addr, uint8_t *buffer, int32_t *count);

#ifdef __cplusplus
}
#endif

#endif
