// What the tag mappings need of a card, one small interface per card family: the reader's exports
// stand behind them in use (reader/qxapi_access.h), an in-memory card in tests. Every call returns 0 or
// the library's result code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ndef {

// Ultralight and the other pages-of-four-bytes cards.
class Type2Access {
public:
    virtual ~Type2Access() = default;
    // Four pages from page on: out holds 16 bytes.
    virtual int32_t ReadPages(uint8_t page, uint8_t *out) = 0;
    // data: 4 bytes.
    virtual int32_t WritePage(uint8_t page, const uint8_t *data) = 0;
};

// MIFARE Classic 1K and 4K.
class ClassicAccess {
public:
    virtual ~ClassicAccess() = default;
    virtual int Sectors() const = 0;  // 16 or 40
    // keyType 0x60 (key A) or 0x61 (key B); key: 6 bytes. A failed try leaves the card ready for the next.
    virtual int32_t Authenticate(int sector, uint8_t keyType, const uint8_t *key) = 0;
    // Blocks of the authenticated sector; 16 bytes each.
    virtual int32_t ReadBlock(int block, uint8_t *out) = 0;
    virtual int32_t WriteBlock(int block, const uint8_t *data) = 0;
};

// DESFire EV1: the reader's DESFire commands (native command set, plain communication) for what they
// can do, and the card's ISO 14443-4 link for the rest (ISO 7816-4 commands, native frames wrapped).
class DesfireAccess {
public:
    virtual ~DesfireAccess() = default;
    virtual int32_t SelectApplication(uint32_t aid) = 0;
    // key: 16 bytes (DES).
    virtual int32_t Authenticate(uint8_t keyNo, const uint8_t *key) = 0;
    virtual int32_t ReadData(uint8_t file, uint32_t offset, uint32_t length, std::vector<uint8_t> *out) = 0;
    virtual int32_t WriteData(uint8_t file, uint32_t offset, const std::vector<uint8_t> &data) = 0;
    virtual int32_t FreeMemory(int32_t *bytes) = 0;
    // One command APDU to the card; answer: its response, status word last.
    virtual int32_t Transceive(const std::vector<uint8_t> &command, std::vector<uint8_t> *answer) = 0;
};

// ISO 15693 vicinity tags.
class Type5Access {
public:
    virtual ~Type5Access() = default;
    // The tag's system information as it answers it: info flags, UID, then the fields the flags name.
    virtual int32_t SystemInfo(std::vector<uint8_t> *out) = 0;
    // count 4-byte blocks from first on (block numbers 0-255).
    virtual int32_t ReadBlocks(size_t first, size_t count, uint8_t *out) = 0;
    virtual int32_t WriteBlock(uint8_t block, const uint8_t *data) = 0;
    // One security byte per block (bit 0: locked).
    virtual int32_t BlockSecurity(size_t first, size_t count, uint8_t *out) = 0;
};

}  // namespace ndef
