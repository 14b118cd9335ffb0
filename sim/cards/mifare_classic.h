// MIFARE Classic 1K and 4K: sector memory with trailers, authentication with key A or B, the access
// conditions of each sector trailer, value blocks with a transfer buffer; plus the reader's key
// register, key EEPROM and high-level commands (codes 0x40-0x47, 0x90-0x94).
#pragma once

#include <array>

#include "../core/command_table.h"
#include "card.h"

namespace qxsim {

class MifareClassicCard : public Card {
public:
    using Block = std::array<uint8_t, 16>;
    using Key = std::array<uint8_t, 6>;
    enum class Size { k1K, k4K };
    enum class Op { Read, Write, Increment, Decrement };  // Decrement also stands for transfer/restore

    MifareClassicCard(Bytes uid, Size size);

    std::string Type() const override { return size_ == Size::k1K ? "mifare1k" : "mifare4k"; }
    std::array<uint8_t, 2> Atqa() const override;
    uint8_t FinalSak() const override { return size_ == Size::k1K ? 0x08 : 0x18; }

    int Blocks() const { return size_ == Size::k1K ? 64 : 256; }
    int Sectors() const { return size_ == Size::k1K ? 16 : 40; }
    static int SectorOf(int block) { return block < 128 ? block / 4 : 32 + (block - 128) / 16; }
    static int FirstBlock(int sector) { return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16; }
    static int BlocksIn(int sector) { return sector < 32 ? 4 : 16; }
    static int TrailerOf(int sector) { return FirstBlock(sector) + BlocksIn(sector) - 1; }
    static bool IsTrailer(int block) { return TrailerOf(SectorOf(block)) == block; }

    // Raw memory, for tests and config files (no access checks).
    Block &Raw(int block) { return mem_.at(size_t(block)); }
    const Block &Raw(int block) const { return mem_.at(size_t(block)); }
    void SetTrailer(int sector, const Key &a, const std::array<uint8_t, 4> &access, const Key &b);

    // Access bits C1C2C3 (0-7) of a block, or -1 when the trailer's access bytes are inconsistent.
    int AccessOf(int block) const;
    bool KeyBReadable(int sector) const;

    // Card operations as the reader drives them; each returns a reader status byte.
    uint8_t Authenticate(uint8_t keyType, int block, const Key &key, const Bytes &serial4);
    uint8_t ReadBlock(int block, Block *out) const;
    uint8_t WriteBlock(int block, const uint8_t *data);
    // op 0xC0 decrement, 0xC1 increment, 0xC2 restore: result goes to the transfer buffer.
    uint8_t ValueOp(uint8_t op, int block, int32_t operand, int32_t *result);
    uint8_t Transfer(int block);

    // Authenticated sector, or -1.
    int AuthSector() const { return auth_ ? auth_->sector : -1; }

    static Block ValueBlock(int32_t value, uint8_t addr);
    static bool ParseValueBlock(const Block &b, int32_t *value, uint8_t *addr);

    // Auto-read: the UID, or the block that settings byte 1 names (see ReadForReport).
    std::optional<Bytes> ReportData(const ReaderState &st) const override;

protected:
    void SaveJson(nlohmann::json &j) const override;
    void OnSessionEnd() override {
        auth_.reset();
        transfer_.reset();
    }

private:
    bool Allowed(int block, Op op) const;
    // Authenticated with key B while the trailer lets key B be read: it is data then, and opens nothing.
    bool KeyBIsData() const;
    struct Auth {
        int sector;
        bool keyB;
    };
    struct Buffer {
        int32_t value;
        uint8_t addr;
    };
    Size size_;
    std::vector<Block> mem_;
    std::optional<Auth> auth_;
    std::optional<Buffer> transfer_;
};

void RegisterMifareClassic(CommandTable &t);
std::shared_ptr<Card> MakeMifareClassic(const nlohmann::json &cfg);

// The auto-read view of a block: authenticate the block's sector with key A from the reader's key
// EEPROM and read the block, without disturbing the card's session. nullopt when that fails.
std::optional<MifareClassicCard::Block> ReadForReport(const ReaderState &st, const MifareClassicCard &card, int block);

}  // namespace qxsim
