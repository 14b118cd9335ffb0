// Wire constants of the reader family as the virtual reader sees them: frame delimiters, command
// codes and the reader status bytes it answers with. Kept here, apart from the library, on purpose.
#pragma once

#include <cstdint>

namespace qxsim {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;

// Smallest request: STX, header, address, command, length, time byte, BCC, ETX.
inline constexpr size_t kMinRequest = 8;
// Largest request: the length byte counts time byte + payload, so at most 255 of them.
inline constexpr size_t kMaxRequest = 255 + 7;

namespace cmd {
// Reader services.
inline constexpr uint8_t SetDeviceAddress = 0x06;
inline constexpr uint8_t SetFirmwareBaudrate = 0x07;
inline constexpr uint8_t SetSerialNum = 0x08;
inline constexpr uint8_t GetSerialNum = 0x09;
inline constexpr uint8_t GetVersionNum = 0x0A;
inline constexpr uint8_t SetUserInfo = 0x0B;
inline constexpr uint8_t GetUserInfo = 0x0C;
inline constexpr uint8_t LoadProgram = 0x11;
inline constexpr uint8_t SetWiegandStatus = 0x12;
inline constexpr uint8_t ActiveWiegandMode = 0x13;
inline constexpr uint8_t LcdDisplay = 0x14;
inline constexpr uint8_t LcdDisplayLogo = 0x16;
inline constexpr uint8_t GetKey = 0x17;
inline constexpr uint8_t WiegandMode = 0x18;
inline constexpr uint8_t ReaderReset = 0x1B;
inline constexpr uint8_t ReadFormatData = 0x1C;
inline constexpr uint8_t GetWiegandMode = 0x1D;
inline constexpr uint8_t SetExtPort = 0x21;
inline constexpr uint8_t GetPort = 0x22;
inline constexpr uint8_t SetLed = 0x24;
inline constexpr uint8_t ActiveLed = 0x25;
inline constexpr uint8_t ActiveBuzzer = 0x26;
inline constexpr uint8_t RfField = 0x27;
inline constexpr uint8_t AntennaSelect = 0x28;
inline constexpr uint8_t ReaderCExt = 0x29;
inline constexpr uint8_t MfRf = 0xC0;
inline constexpr uint8_t MfAntenna = 0xC5;

// ISO 14443-A and MIFARE.
inline constexpr uint8_t Request = 0x30;
inline constexpr uint8_t Anticoll = 0x31;
inline constexpr uint8_t Select = 0x32;
inline constexpr uint8_t Halt = 0x33;
inline constexpr uint8_t PassThrough = 0x34;
inline constexpr uint8_t ReaderHalt = 0x35;
inline constexpr uint8_t Anticoll2 = 0x38;
inline constexpr uint8_t Select2 = 0x39;
inline constexpr uint8_t Anticoll3 = 0x3A;
inline constexpr uint8_t Select3 = 0x3B;
inline constexpr uint8_t Auth = 0x40;
inline constexpr uint8_t Read = 0x41;
inline constexpr uint8_t Write = 0x42;
inline constexpr uint8_t Transfer = 0x43;
inline constexpr uint8_t Value = 0x44;
inline constexpr uint8_t LoadKey = 0x45;
inline constexpr uint8_t LoadKeyFromEE = 0x46;
inline constexpr uint8_t StoreKeyToEE = 0x47;
inline constexpr uint8_t HLRead = 0x90;
inline constexpr uint8_t HLWrite = 0x91;
inline constexpr uint8_t HLInitVal = 0x92;
inline constexpr uint8_t HLDec = 0x93;
inline constexpr uint8_t HLInc = 0x94;
inline constexpr uint8_t HLRequest = 0x98;

// DESFire EV1 card commands through the ISO 14443-4 link, the settings the reader keeps for them
// and its high-level commands. 0xC0 and 0xC5-0xC7 are shared with other families.
inline constexpr uint8_t DfSaveDesfire4Key = 0x86;
inline constexpr uint8_t DfSaveDesfire4ReadParameter = 0x87;
inline constexpr uint8_t DfAuthenticate = 0xA3;
inline constexpr uint8_t DfChangeKeySettings = 0xA4;
inline constexpr uint8_t DfGetKeySettings = 0xA5;
inline constexpr uint8_t DfChangeKey = 0xA6;
inline constexpr uint8_t DfGetKeyVersion = 0xA7;
inline constexpr uint8_t DfCreateApplication = 0xA8;
inline constexpr uint8_t DfDeleteApplication = 0xA9;
inline constexpr uint8_t DfGetApplicationIds = 0xAA;
inline constexpr uint8_t DfSelectApplication = 0xAB;
inline constexpr uint8_t DfFormatPicc = 0xAC;
inline constexpr uint8_t DfGetVersion = 0xAD;
inline constexpr uint8_t DfGetFreeMem = 0xAE;
inline constexpr uint8_t DfGetCardUid = 0xAF;
inline constexpr uint8_t DfSetConfiguration = 0xB0;
inline constexpr uint8_t DfGetFileIds = 0xB1;
inline constexpr uint8_t DfGetFileSettings = 0xB2;
inline constexpr uint8_t DfChangeFileSettings = 0xB3;
inline constexpr uint8_t DfCreateDataFile = 0xB4;
inline constexpr uint8_t DfCreateValueFile = 0xB5;
inline constexpr uint8_t DfCreateRecordFile = 0xB6;
inline constexpr uint8_t DfDeleteFile = 0xB7;
inline constexpr uint8_t DfReadData = 0xB8;
inline constexpr uint8_t DfWriteData = 0xB9;
inline constexpr uint8_t DfGetValue = 0xBA;
inline constexpr uint8_t DfCredit = 0xBB;
inline constexpr uint8_t DfLimitedCredit = 0xBC;
inline constexpr uint8_t DfDebit = 0xBD;
inline constexpr uint8_t DfWriteRecord = 0xBE;
inline constexpr uint8_t DfReadRecord = 0xBF;
inline constexpr uint8_t DfClearRecordFile = 0xC0;
inline constexpr uint8_t DfCommitTransaction = 0xC1;
inline constexpr uint8_t DfAbortTransaction = 0xC2;
inline constexpr uint8_t DfKeySetting = 0xC3;
inline constexpr uint8_t DfFileSetting = 0xC4;
inline constexpr uint8_t DfHlRead = 0xC5;
inline constexpr uint8_t DfHlWrite = 0xC6;
inline constexpr uint8_t DfHlClearRecordFile = 0xC7;
inline constexpr uint8_t DfHlGetValue = 0xC8;
inline constexpr uint8_t DfHlCredit = 0xC9;
inline constexpr uint8_t DfHlDebit = 0xCA;
inline constexpr uint8_t DfContinue = 0xCF;
}  // namespace cmd

// Reader status bytes (data[0] of a reply).
namespace status {
inline constexpr uint8_t Ok = 0x00;
inline constexpr uint8_t ParamRange = 0x01;        // input parameter value out of range
inline constexpr uint8_t UnknownCommand = 0x06;    // reader received an unknown command
inline constexpr uint8_t NoCard = 0x11;            // no card reply
inline constexpr uint8_t CardError = 0x16;         // card reply error (e.g. a NAK)
inline constexpr uint8_t Locked = 0x17;            // the block has been locked / access refused
inline constexpr uint8_t NotSupported = 0x18;      // the command is not supported by this card
inline constexpr uint8_t NoAuth = 0x20;            // no authentication possible
inline constexpr uint8_t NotAuthenticated = 0x22;  // card is not authenticated
inline constexpr uint8_t ValueError = 0x24;        // problem with a value-related function
}  // namespace status

}  // namespace qxsim
