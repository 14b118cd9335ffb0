// Reader-service buttons that several model pages carry: "GetKey", "Active C_Ext" and "Get Firmware
// Version". Each writes its own log lines; the page stops its loop before calling them.
#pragma once

class QLineEdit;

namespace qxtool {

class Workbench;

// GetKey: up to 50 key characters, each followed by a blank, into keyEdit; logs both lines.
void GetKeyInto(Workbench &bench, QLineEdit *keyEdit);
// ReaderC_EXT with the delay value.
void ActiveCExt(Workbench &bench, int delay);
// Takes the device address from the reader-address selector again, then GetVersionNum into edit.
void GetFirmwareVersionInto(Workbench &bench, QLineEdit *edit);

}  // namespace qxtool
