// The card access interfaces over the library's exports, for a card the reader has activated.
#pragma once

#include <cstdint>
#include <vector>

#include "../tags/card_access.h"
#include "iso_dep.h"

namespace ndef {

class QxType2 : public Type2Access {
public:
    explicit QxType2(int32_t address) : address_(address) {}
    int32_t ReadPages(uint8_t page, uint8_t *out) override;
    int32_t WritePage(uint8_t page, const uint8_t *data) override;

private:
    int32_t address_;
};

class QxClassic : public ClassicAccess {
public:
    QxClassic(int32_t address, std::vector<uint8_t> uid, int sectors)
        : address_(address), uid_(std::move(uid)), sectors_(sectors) {}
    int Sectors() const override { return sectors_; }
    int32_t Authenticate(int sector, uint8_t keyType, const uint8_t *key) override;
    int32_t ReadBlock(int block, uint8_t *out) override;
    int32_t WriteBlock(int block, const uint8_t *data) override;

private:
    int32_t address_;
    std::vector<uint8_t> uid_;
    int sectors_;
    bool idle_ = false;  // a failed authentication leaves the card idle until it is selected again
};

// A DESFire card in the ISO 14443-4 protocol with CID 0; fsc: its frame size (from its ATS).
class QxDesfire : public DesfireAccess {
public:
    QxDesfire(int32_t address, size_t fsc) : address_(address), link_(address, fsc) {}
    int32_t SelectApplication(uint32_t aid) override;
    int32_t Authenticate(uint8_t keyNo, const uint8_t *key) override;
    int32_t ReadData(uint8_t file, uint32_t offset, uint32_t length, std::vector<uint8_t> *out) override;
    int32_t WriteData(uint8_t file, uint32_t offset, const std::vector<uint8_t> &data) override;
    int32_t FreeMemory(int32_t *bytes) override;
    int32_t Transceive(const std::vector<uint8_t> &command, std::vector<uint8_t> *answer) override {
        return link_.Transceive(command, answer);
    }

private:
    int32_t address_;
    IsoDepLink link_;
};

class QxType5 : public Type5Access {
public:
    QxType5(int32_t address, const uint8_t uid[8]);
    int32_t SystemInfo(std::vector<uint8_t> *out) override;
    int32_t ReadBlocks(size_t first, size_t count, uint8_t *out) override;
    int32_t WriteBlock(uint8_t block, const uint8_t *data) override;
    int32_t BlockSecurity(size_t first, size_t count, uint8_t *out) override;

private:
    int32_t address_;
    uint8_t uid_[8] = {};
};

}  // namespace ndef
