/* read_version: opens a serial port, asks the reader for its firmware version and prints it.
 *
 *   read_version [PORT [BAUD]]      e.g. read_version COM1 115200
 *
 * COMn is the device named by the environment variable QXAPI_COMn (or /dev/ttyS<n-1>). */
#include <stdio.h>
#include <stdlib.h>

#include <qxapi.h>

int main(int argc, char **argv) {
    const char *port = argc > 1 ? argv[1] : "COM1";
    const int32_t baud = argc > 2 ? (int32_t)atoi(argv[2]) : 115200;
    char api[64];
    char version[256];
    int32_t rc;

    GetVersionAPI(api);
    printf("library: %s\n", api);

    QX_SetCommunicationType(0);
    if (OpenComm(port, baud) != 0) {
        fprintf(stderr, "cannot open %s at %d baud\n", port, (int)baud);
        return 2;
    }
    rc = GetVersionNum(0, version);
    if (rc == 0)
        printf("reader:  %s\n", version);
    else
        fprintf(stderr, "GetVersionNum failed with %d\n", (int)rc);
    CloseComm();
    return rc == 0 ? 0 : 1;
}
