// The few Win32 calls the USB provider makes, behind one table so that tests can stand in for the
// system: SetupAPI's device-interface enumeration, and overlapped transfers on the pipe files.
#pragma once

// In this order: winsock2.h before windows.h, setupapi.h after it.
#include <winsock2.h>

#include <windows.h>

#include <setupapi.h>

namespace qx::win32 {

struct UsbCalls {
    HDEVINFO(WINAPI *getClassDevs)(const GUID *, PCSTR, HWND, DWORD);
    BOOL(WINAPI *enumInterfaces)(HDEVINFO, PSP_DEVINFO_DATA, const GUID *, DWORD, PSP_DEVICE_INTERFACE_DATA);
    BOOL(WINAPI *interfaceDetail)
    (HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, PDWORD, PSP_DEVINFO_DATA);
    BOOL(WINAPI *destroyList)(HDEVINFO);
    HANDLE(WINAPI *createFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI *writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *overlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
    DWORD(WINAPI *wait)(HANDLE, DWORD);
    BOOL(WINAPI *cancelIo)(HANDLE);
    BOOL(WINAPI *closeHandle)(HANDLE);
};

// The system's own functions.
const UsbCalls &SystemUsbCalls();
// The table the provider uses from now on (null: the system's); returns the one used before.
const UsbCalls *UseUsbCalls(const UsbCalls *calls);

// An interface class identifier "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case) as a GUID.
bool ParseGuid(const char *text, GUID *guid);

}  // namespace qx::win32
