// The reader's output settings: the 11-byte record that WiegandMode sends and GetWiegandMode returns,
// the format tables of the model pages' lists, the key-slot rule, and the two routines that several
// pages share: ApplyWiegandMode (controls to record, then WiegandMode) and LoadWiegandMode
// (GetWiegandMode, then record to controls).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

// Settings bytes 0-10 as the tool lays them out (the library adds 55 AA after byte 3).
using OutputSettings = std::array<std::uint8_t, 11>;


// Item lists of the pages' combo boxes.
QStringList KiteFormatItems();     // Kite, Finch, Kite Config Tool (and Raven through Kite)
QStringList HeronFormatItems();    // Heron page and the MIFARE Plus page's auto-read group
QStringList SerialOutputItems();   // "HEX+Protocol", "HEX", "ASCII"
QStringList KeyOutputItems();      // "4-bit Burst", "8-bit Burst", and an empty third item
QStringList DataOutputItems();     // "DEC", "HEX"
QStringList Iso15693BlockItems();  // "0" .. "63", "255"

// Format code of an item text (0 for a text that matches nothing).
int FormatCodeOfText(const QString &text);
// Kite-style lists: the item index for the first seven items, else the text lookup.
int KiteFormatCode(int index, const QString &text);
// The Heron-style item text for a format code; empty when the list has none.
QString HeronFormatText(int code);

// Key EEPROM slot of the sector that holds block: block / 4 up to 126, then 32 + (block - 128) / 16
// (rounding toward zero, so 127 gives 32).
int KeySlotOfBlock(int block);

// SetWiegandStatus byte: 0 when disabled, else 0x10 | 0x02 (beep and LED by the reader) | 0x01 (outside).
int WiegandStatusByte(bool enabled, bool beepInternal, bool external);

// Byte 3: bit 4 reader enable, bit 0 LED/buzzer by external control, bit 1 card indicate / beep and LED.
std::uint8_t ControlByte(bool readerEnable, bool external, bool indicate);
// Byte 5: bit 0 CSN reverse, bit 1 UART out, bit 2 key beep, bits 3-4 serial output index, bit 5 HEX data.
std::uint8_t OutputByte(bool csnReverse, bool uartOut, bool keyBeep, int serialIndex, bool hexData = false);
// Byte 4 for key output list item 0/1/2: 1, 0, then 2 from ApplyWiegandMode and 0 from the other builders.
std::uint8_t KeyOutputByte(int index, bool thirdItemIsTwo);
// Key output list index for a byte 4 read back: 1 -> 0, 0 -> 1, 2 -> 2; -1 for anything else.
int KeyOutputIndex(std::uint8_t value);

// The Kite-style builders' inputs (Kite, Finch, Kite Config Tool "SET", Raven "Set").
struct KiteOutputOptions {
    int formatCode = 0;
    int block = 0;  // MIFARE block read in auto-read mode; 0 = the UID
    std::uint8_t requestCode = 0x26;
    bool readerEnable = true, external = false, indicate = true;
    int keyOutputIndex = 0;
    bool csnReverse = false, uartOut = true, keyBeep = true;
    int serialIndex = 0;
    int iso15693Block = 0;
    std::array<int, 4> dataWindows{};  // Data1 Start, Data1 Len, Data2 Start, Data2 Len
};
OutputSettings BuildKiteSettings(const KiteOutputOptions &options);

// The controls ApplyWiegandMode and LoadWiegandMode work on. Every pointer may be null: a missing
// control contributes 0 (and is left alone when loading). A missing address selector means the
// current device address. The card-type group's buttons carry their item index as id.
struct WiegandControls {
    QComboBox *readerAddress = nullptr;
    QComboBox *serialOutput = nullptr;
    QComboBox *format = nullptr;  // a Heron-style list, looked up by text
    QComboBox *keyOutput = nullptr;
    QComboBox *dataOutput = nullptr;
    QCheckBox *csnReverse = nullptr, *readerEnable = nullptr, *external = nullptr, *uartOut = nullptr;
    QCheckBox *requestIdle = nullptr, *beepLed = nullptr, *keyBeep = nullptr;
    QSpinBox *block = nullptr;
    QLineEdit *keyA = nullptr;  // 12 hex digits without blanks
    QComboBox *iso15693Block = nullptr;
    QButtonGroup *cardType = nullptr;
};

// Stores key A for a non-zero block, then sends the record built from the controls. A key that is not
// 12 hex digits stops it with an error box before anything is sent (result -1). With logLines, the
// key store and the WiegandMode outcome are logged. Returns WiegandMode's result.
int ApplyWiegandMode(Workbench &bench, const WiegandControls &controls, bool logLines);
// Reads the record and sets the controls from it; logs the outcome; empties the key edit on success.
// Returns GetWiegandMode's result.
int LoadWiegandMode(Workbench &bench, const WiegandControls &controls);

}  // namespace qxtool
