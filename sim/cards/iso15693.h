// ISO 15693 vicinity tags: an 8-byte UID (kept in the order the air delivers it, least significant
// byte first, so the last byte is 0xE0 and the one before it the manufacturer code), AFI and DSFID
// with their locks, blocks of 4 bytes with a lock each, and the READY / SELECTED / QUIET states.
// The reader commands 0x70-0x7E reach the tags of the field as a real field would answer: every
// addressed tag acts, and two answers at once collide.
#pragma once

#include <map>
#include <vector>

#include "../core/command_table.h"
#include "card.h"
#include "families.h"

namespace qxsim {

// Raw error codes of the air interface (carried after the error flag of a response).
namespace iso15693err {
inline constexpr uint8_t NotSupported = 0x01;
inline constexpr uint8_t NotRecognised = 0x02;
inline constexpr uint8_t BlockUnavailable = 0x10;
inline constexpr uint8_t AlreadyLocked = 0x11;
inline constexpr uint8_t Locked = 0x12;
}  // namespace iso15693err

class Iso15693Tag : public Card {
public:
    using Block = std::array<uint8_t, 4>;
    enum class Mode { Ready, Selected, Quiet };

    // uid8: air order (least significant byte first).
    Iso15693Tag(Bytes uid8, int blocks);

    std::string Type() const override { return "iso15693"; }
    std::array<uint8_t, 2> Atqa() const override { return {0, 0}; }
    uint8_t FinalSak() const override { return 0; }

    uint64_t UidValue() const;  // the UID as a number (byte 0 least significant)
    uint8_t Manufacturer() const { return Uid()[6]; }
    int Blocks() const { return int(blocks_.size()); }
    Block &Raw(int b) { return blocks_.at(size_t(b)); }
    const Block &Raw(int b) const { return blocks_.at(size_t(b)); }
    bool BlockLocked(int b) const { return locked_.at(size_t(b)); }
    void LockBlock(int b) { locked_.at(size_t(b)) = true; }
    uint8_t Afi() const { return afi_; }
    uint8_t Dsfid() const { return dsfid_; }
    void SetAfi(uint8_t v) { afi_ = v; }
    void SetDsfid(uint8_t v) { dsfid_ = v; }
    bool AfiLocked() const { return afi_locked_; }
    bool DsfidLocked() const { return dsfid_locked_; }
    void LockAfi() { afi_locked_ = true; }
    void LockDsfid() { dsfid_locked_ = true; }
    uint8_t IcReference() const { return ic_ref_; }
    void SetIcReference(uint8_t v) { ic_ref_ = v; }
    Mode GetMode() const { return mode_; }
    void SetMode(Mode m) { mode_ = m; }

    // Auto-read: the block that settings byte 6 names (0-63), or the UID for 255; nothing for a
    // block the tag does not have.
    std::optional<Bytes> ReportData(const ReaderState &st) const override;

    // Whether the tag takes part in an inventory round of this AFI and mask.
    bool Inventoried(bool afiFlag, uint8_t afi, int maskBits, uint64_t mask) const;

    // One request frame of the air interface (flags, command, [manufacturer], [UID], parameters;
    // no CRC). The tag checks whether it is addressed; nullopt = it stays silent. The answer is
    // the response flags followed by its data (or 0x01 and an error code).
    std::optional<Bytes> Air(const Bytes &frame);

protected:
    // One request of the air interface after the addressing part: flags, command, parameters.
    struct AirRequest {
        uint8_t flags;
        uint8_t code;
        Bytes p;
    };
    // Custom commands (0xA0-0xDF) with this tag's manufacturer code; params follow the UID.
    virtual std::optional<Bytes> Custom(uint8_t code, uint8_t flags, const Bytes &params);
    void SaveJson(nlohmann::json &j) const override;
    static Bytes Error(uint8_t code) { return Bytes{0x01, code}; }

private:
    using AirCommand = std::optional<Bytes> (Iso15693Tag::*)(const AirRequest &);
    static const std::map<uint8_t, AirCommand> &AirCommands();
    bool Addressed(const Bytes &frame, bool custom, size_t &pos) const;
    std::optional<Bytes> AirInventory(const Bytes &frame) const;
    std::optional<Bytes> AirStayQuiet(const AirRequest &r);
    std::optional<Bytes> AirReadSingleBlock(const AirRequest &r);
    std::optional<Bytes> AirReadBlocks(const AirRequest &r);
    std::optional<Bytes> AirWriteSingleBlock(const AirRequest &r);
    std::optional<Bytes> AirWriteBlocks(const AirRequest &r);
    std::optional<Bytes> AirLockBlock(const AirRequest &r);
    std::optional<Bytes> AirSelect(const AirRequest &r);
    std::optional<Bytes> AirResetToReady(const AirRequest &r);
    std::optional<Bytes> AirWriteAfi(const AirRequest &r);
    std::optional<Bytes> AirLockAfi(const AirRequest &r);
    std::optional<Bytes> AirWriteDsfid(const AirRequest &r);
    std::optional<Bytes> AirLockDsfid(const AirRequest &r);
    std::optional<Bytes> AirSystemInfo(const AirRequest &r);
    std::optional<Bytes> AirSecurityStatus(const AirRequest &r);
    bool InRange(size_t first, size_t count) const;
    Bytes ReadBlocks(size_t first, size_t count, bool security) const;
    std::optional<Bytes> WriteBlocks(const Bytes &p, size_t head, size_t count);
    static std::optional<Bytes> WriteByte(const Bytes &p, uint8_t &value, bool locked);
    static std::optional<Bytes> LockByte(const Bytes &p, bool &locked);

    std::vector<Block> blocks_;
    std::vector<bool> locked_;
    uint8_t afi_ = 0, dsfid_ = 0, ic_ref_ = 0x01;
    bool afi_locked_ = false, dsfid_locked_ = false;
    Mode mode_ = Mode::Ready;
};

// Fills the common fields of a tag description ("afi", "dsfid", "ic_ref", "data", "locked").
void ConfigureIso15693(Iso15693Tag &tag, const nlohmann::json &cfg);

}  // namespace qxsim
