"""Finds and loads libQXAPIV01 and declares the exports the binding calls."""

from __future__ import annotations

import ctypes
import os
from pathlib import Path
from typing import Optional

_LIBRARY_NAME = "libQXAPIV01.so"
_SONAME = "libQXAPIV01.so.3"

i32 = ctypes.c_int32
u8 = ctypes.c_uint8
u16 = ctypes.c_uint16
u32 = ctypes.c_uint32
ptr = ctypes.c_void_p
text = ctypes.c_char_p

# Auto-read callback with the link type and the sender's address (plain C convention on Linux).
ON_AUTO_READ_EX = ctypes.CFUNCTYPE(None, ctypes.c_char_p, i32, ctypes.c_char_p)
# Auto-read callback of a reader object: the host's pointer, the reader's id, text, link type, sender.
ON_AUTO_READ_USER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, i32, ctypes.c_char_p, i32, ctypes.c_char_p)

# name: argument types (every export returns a 32-bit signed result)
_PROTOTYPES: dict[str, list] = {
    # library and links
    "GetVersionAPI": [ptr],
    "QX_SetCommunicationType": [u8],
    "QX_GetCommunicationType": [],
    "OpenComm": [text, i32],
    "CloseComm": [],
    "QX_UDPRun": [u16],
    "QX_UDPStop": [],
    "QX_SetRemoteIPPort": [text, u16],
    "SearchAndOpenUSBPorts": [],
    "UsingUSBPort": [i32],
    "CloseUSBPorts": [],
    "QX_GetLastError": [ptr, i32],
    # reader objects
    "QX_CreateReader": [],
    "QX_DestroyReader": [i32],
    "QX_UseReader": [i32],
    "QX_CurrentReader": [],
    "QX_CancelReader": [i32],
    "QX_OpenTarget": [text],
    # reader services
    "SetDeviceAddress": [i32, ptr, u8, ptr],
    "SetSerialNum": [i32, ptr],
    "GetSerialNum": [i32, ptr, ptr],
    "GetVersionNum": [i32, ptr],
    "SetUserInfo": [i32, ptr],
    "GetUserInfo": [i32, ptr],
    "SetLED": [i32, i32],
    "ActiveLED": [i32, i32, u8, u8],
    "ActiveBuzzer": [i32, u8, ptr],
    "ReaderReset": [i32],
    "RF_Field": [i32, u8],
    "GetWiegandMode": [i32, ptr],
    "WiegandMode": [i32, ptr],
    "SetWiegandStatus": [i32, u8],
    "GenericCMD": [i32, u8, ptr, ptr],
    # auto-read
    "SetOnAutoReadEx": [ptr],
    "QX_SetOnAutoReadUser": [ptr, ptr],
    "AutoRead_Run": [],
    "AutoRead_Stop": [],
    "IsAutoRead": [],
    # MIFARE Classic
    "MF_Request": [i32, u8, ptr],
    "MF_Anticoll": [i32, ptr, ptr],
    "MF_Anticoll2": [i32, ptr, ptr],
    "MF_Anticoll3": [i32, ptr, ptr],
    "MF_Select": [i32, ptr],
    "MF_Select2": [i32, ptr],
    "MF_Select3": [i32, ptr],
    "MF_Halt": [i32, u8],
    "MF_LoadKey": [i32, ptr],
    "MF_StoreKeyToEE": [i32, u8, u8, ptr],
    "MF_LoadKeyFromEE": [i32, u8, u8],
    "MF_Auth": [i32, u8, ptr, u8],
    "MF_Read": [i32, u8, u8, ptr],
    "MF_Write": [i32, u8, u8, ptr],
    "MF_InitValue": [i32, u8, i32],
    "MF_ReadValue": [i32, u8, ptr],
    "MF_Increment": [i32, u8, i32],
    "MF_Decrement": [i32, u8, i32],
    "MF_Restore": [i32, u8],
    "MF_Transfer": [i32, u8],
    "MF_HLRequest": [i32, u8, ptr, ptr],
    "MF_HLRead": [i32, u8, u8, u8, ptr, ptr],
    "MF_HLWrite": [i32, u8, u8, u8, ptr, ptr],
    # Ultralight
    "MF_UL_AnticollL1": [i32, ptr, ptr],
    "MF_UL_AnticollL2": [i32, ptr, ptr],
    "MF_UL_SelectL1": [i32, ptr, u8],
    "MF_UL_SelectL2": [i32, ptr, u8],
    "MF_UL_Read": [i32, u8, ptr],
    "MF_UL_Write": [i32, i32, ptr],
    # ISO 14443-4 and Type B
    "RATS": [i32, i32, u8, ptr, ptr],
    "DESELECT": [i32, i32],
    "RequestType_B": [i32, u8, u8, ptr, ptr],
    "Halt_B": [i32, ptr],
    # ISO 15693 and my-d
    "CMD_ISO15693_Inventory": [i32, u8, u8, u8, ptr, ptr],
    "CMD_ISO15693_Inventory16": [i32, u8, u8, ptr, ptr],
    "CMD_ISO15693_Read": [i32, u8, u8, u8, ptr, ptr],
    "CMD_ISO15693_Write": [i32, u8, u8, u8, ptr, ptr],
    "CMD_ISO15693_Lock_Block": [i32, u8, u8, ptr],
    "CMD_ISO15693_Stay_Quiet": [i32, u8, ptr],
    "CMD_ISO15693_Select": [i32, u8, ptr],
    "CMD_ISO15693_Reset_To_Ready": [i32, u8, ptr],
    "CMD_ISO15693_Write_AFI": [i32, u8, u8, ptr],
    "CMD_ISO15693_GET_System_Information": [i32, u8, ptr, ptr],
    "CMD_Myd_read": [i32, u8, u8, ptr, ptr],
    "CMD_Myd_write": [i32, u8, u8, ptr, ptr],
    # SHC1102
    "SHC1102_Auth": [i32, ptr],
    "SHC1102_Read": [i32, u8, ptr],
    "SHC1102_Write": [i32, u8, ptr],
    "SHC1102_Halt": [i32],
    # DESFire EV1
    "MF_DFEV1_Authenticate": [i32, u8, u8, u8, ptr],
    "MF_DFEV1_GetKeySettings": [i32, u8, ptr, ptr, ptr],
    "MF_DFEV1_ChangeKeySettings": [i32, u8, u8],
    "MF_DFEV1_ChangeKey": [i32, u8, u8, u8, u8, ptr, ptr],
    "MF_DFEV1_GetKeyVersion": [i32, u8, u8, ptr],
    "MF_DFEV1_CreateApplication": [i32, u8, u32, u8, u8, u8],
    "MF_DFEV1_DeleteApplication": [i32, u8, u32],
    "MF_DFEV1_GetApplicationIDs": [i32, u8, ptr, ptr],
    "MF_DFEV1_SelectApplication": [i32, u8, u32],
    "MF_DFEV1_FormatPICC": [i32, u8],
    "MF_DFEV1_GetVersion": [i32, u8, ptr, ptr],
    "MF_DFEV1_GetFreeMem": [i32, u8, ptr],
    "MF_DFEV1_GetCardUID": [i32, u8, ptr, ptr],
    "MF_DFEV1_GetFileIDs": [i32, u8, ptr, ptr],
    "MF_DFEV1_GetFileSettings": [i32, u8, u8, ptr],
    "MF_DFEV1_CreateDataFile": [i32, u8, u8, u8, u8, u16, u32],
    "MF_DFEV1_CreateValueFile": [i32, u8, u8, u8, u16, i32, i32, i32, u8],
    "MF_DFEV1_CreateRecordFile": [i32, u8, u8, u8, u8, u16, u32, u32],
    "MF_DFEV1_DeleteFile": [i32, u8, u8],
    "MF_DFEV1_ReadData": [i32, u8, u8, u8, u32, u32, ptr, ptr],
    "MF_DFEV1_WriteData": [i32, u8, u8, u8, u32, u32, ptr],
    "MF_DFEV1_GetValue": [i32, u8, u8, u8, ptr],
    "MF_DFEV1_Credit": [i32, u8, u8, u8, i32],
    "MF_DFEV1_Debit": [i32, u8, u8, u8, i32],
    "MF_DFEV1_LimitedCredit": [i32, u8, u8, u8, i32],
    "MF_DFEV1_WriteRecord": [i32, u8, u8, u8, u32, u32, ptr],
    "MF_DFEV1_ReadRecord": [i32, u8, u8, u8, u32, u32, u32, ptr, ptr],
    "MF_DFEV1_ClearRecordFile": [i32, u8, u8],
    "MF_DFEV1_CommitTransaction": [i32, u8],
    "MF_DFEV1_AbortTransaction": [i32, u8],
    # MIFARE Plus
    "MF_Plus_WritePerso": [i32, u8, u16, ptr],
    "MF_Plus_CommitPerso": [i32, u8],
    "MF_Plus_FirstAuth": [i32, u8, u16, ptr],
    "MF_Plus_SL3Read": [i32, u8, u8, u16, u8, u8, u8, u8, ptr, ptr],
    "MF_Plus_SL3Write": [i32, u8, u8, u16, u8, u8, ptr],
    # PN532, SAM and ISO 7816
    "PN532_GetFirmwareVersion": [i32, ptr, ptr, ptr, ptr],
    "PN_InListPassiveTarget": [i32, u8, u8, u8, u8, ptr, ptr, ptr, ptr],
    "AnswerToResetSAM": [i32, ptr, ptr],
    "ISO7816_ATR": [i32, u8, ptr, ptr, i32],
    "ISO7816_APDU_Exchange": [i32, u8, ptr, i32, ptr, ptr, i32],
}


def _candidates() -> list[str]:
    """Where the library is looked for, in order."""
    found = []
    explicit = os.environ.get("QXAPI_LIBRARY")
    if explicit:
        found.append(explicit)
    here = Path(__file__).resolve().parent
    for name in (_LIBRARY_NAME, _SONAME):
        if (here / name).exists():
            found.append(str(here / name))
    found += [_SONAME, _LIBRARY_NAME]  # the system's loader
    return found


def _declare(lib: ctypes.CDLL) -> None:
    for name, argtypes in _PROTOTYPES.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = i32


_library: Optional[ctypes.CDLL] = None


def library() -> ctypes.CDLL:
    """The loaded library (loaded on first use)."""
    global _library
    if _library is None:
        errors = []
        for candidate in _candidates():
            try:
                lib = ctypes.CDLL(candidate)
            except OSError as error:
                errors.append(f"{candidate}: {error}")
                continue
            _declare(lib)
            _library = lib
            break
        else:
            raise OSError(
                "libQXAPIV01 not found; install it, or set QXAPI_LIBRARY to its path (" + "; ".join(errors) + ")"
            )
    return _library


def buffer(size: int) -> ctypes.Array:
    """A zero-filled byte buffer for an output argument."""
    return (ctypes.c_uint8 * size)()


def bytes_in(data: bytes, size: int | None = None) -> ctypes.Array:
    """A byte buffer holding data (zero-padded to size) for an input argument."""
    data = bytes(data)
    out = (ctypes.c_uint8 * max(size or len(data), 1))()
    ctypes.memmove(out, data, len(data))
    return out
