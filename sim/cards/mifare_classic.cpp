/*
 * Models the sector memory of the card and the reader commands that work on it. Authenticate opens
 * one sector and records it in auth_; reads, writes and value operations then check the block
 * against that sector and look up the key's rights in the two tables, using the access bits that
 * AccessOf takes from the sector's trailer. ValueOp leaves its result in transfer_, and memory
 * changes when Transfer stores it, so the two must run in that order within one authentication.
 * The handlers in the second half check parameter lengths, fetch the card and turn its status into
 * a reply. High-level handlers select and authenticate by themselves through HlOpen, using the
 * reader's key register.
 */
#include "mifare_classic.h"

#include <stdexcept>

#include "../core/codes.h"
#include "../core/frame.h"
#include "type_a.h"

namespace qxsim {

namespace {

// Rights are bit masks, so a table entry is tested by ANDing it with the bit of the key in use:
// kAB (3) & kB (2) is nonzero, kA (1) & kB is 0.
constexpr uint8_t kA = 1, kB = 2, kAB = 3, kNever = 0;

// Data blocks, indexed by C1C2C3: read, write, increment, decrement/transfer/restore.
constexpr uint8_t kDataRights[8][4] = {
    {kAB, kAB, kAB, kAB},           // 000 transport configuration
    {kAB, kNever, kNever, kAB},     // 001 value block, decrement only
    {kAB, kNever, kNever, kNever},  // 010 read only
    {kB, kB, kNever, kNever},       // 011
    {kAB, kB, kNever, kNever},      // 100
    {kB, kNever, kNever, kNever},   // 101
    {kAB, kB, kB, kAB},             // 110 value block, recharge with B
    {kNever, kNever, kNever, kNever},
};

// Sector trailer, indexed by C1C2C3: write key A, read access bits, write access bits, read key B,
// write key B. Key A is never readable.
enum { kWriteA, kReadAcc, kWriteAcc, kReadB, kWriteB };
// The first three rows let key A read key B. KeyBIsData then refuses a session opened with key B
// before this table is consulted, so these rows need to name key A alone. In the rows 011 to 111
// key B is secret and the access bytes can be read with either key.
constexpr uint8_t kTrailerRights[8][5] = {
    {kA, kA, kNever, kA, kA},           // 000
    {kA, kA, kA, kA, kA},               // 001 transport configuration
    {kNever, kA, kNever, kA, kNever},   // 010
    {kB, kAB, kB, kNever, kB},          // 011
    {kB, kAB, kNever, kNever, kB},      // 100
    {kNever, kAB, kB, kNever, kNever},  // 101
    {kNever, kAB, kNever, kNever, kNever},
    {kNever, kAB, kNever, kNever, kNever},
};

// Each access bit is stored twice, once inverted: C1 in the high half of b[1], C2 and C3 in the
// low and high halves of b[2], the inverted copies in b[0] and the low half of b[1]. For FF 07 80,
// the inverted C3 is 7 and C3 itself is 8, which are complements, as are the other two pairs (F
// and 0).
bool AccessBytesValid(const uint8_t *b) {
    return (b[0] & 0x0F) == (~b[1] >> 4 & 0x0F) && (b[0] >> 4) == (~b[2] & 0x0F) &&
           (b[1] & 0x0F) == (~b[2] >> 4 & 0x0F);
}

// Gathers the bits of one group (0-2 data, 3 trailer) into a table index. With FF 07 80, group 3
// gives C1 = 0, C2 = 0, C3 = 1, so index 1, while groups 0 to 2 give 0.
int AccessGroup(const uint8_t *b, int group) {
    if (!AccessBytesValid(b))
        return -1;
    int c1 = b[1] >> (4 + group) & 1, c2 = b[2] >> group & 1, c3 = b[2] >> (4 + group) & 1;
    return c1 << 2 | c2 << 1 | c3;
}

uint8_t KeyBit(bool keyB) {
    return keyB ? kB : kA;
}

}  // namespace

// Leaves a card in the transport configuration: zeroed data blocks, both keys all FF in every
// sector and access bytes FF 07 80. Block 0 is filled first; no trailer overlaps it, since the
// trailer of sector 0 is block 3.
MifareClassicCard::MifareClassicCard(Bytes uid, Size size)
    : Card(std::move(uid)), size_(size), mem_(size_t(size == Size::k1K ? 64 : 256)) {
    for (auto &b : mem_)
        b.fill(0);
    // Manufacturer block: the UID, for a single-size UID its BCC, then SAK and ATQA.
    Block &b0 = mem_[0];
    // For the 4-byte UID A1B2C3D4 on a 1K card, block 0 starts A1 B2 C3 D4 04 08 04 00: UID, the
    // XOR of its bytes, SAK, then the two ATQA bytes. A longer UID has no XOR byte, so the SAK
    // follows it directly.
    const Bytes &u = Uid();
    std::copy(u.begin(), u.end(), b0.begin());
    size_t n = u.size();
    if (n == 4)
        b0[n++] = Xor(u.data(), 4);
    // This class's own SAK and ATQA (no derived class changes them), named so in the constructor.
    b0[n++] = MifareClassicCard::FinalSak();
    auto atqa = MifareClassicCard::Atqa();
    b0[n++] = atqa[0];
    b0[n++] = atqa[1];
    for (int s = 0; s < Sectors(); ++s)
        SetTrailer(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x07, 0x80, 0x69},
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}

// The low byte combines the memory size with the UID length: a 1K card answers 0x04 with a 4-byte
// UID and 0x44 with a 7-byte one, a 4K card 0x02 and 0x42.
std::array<uint8_t, 2> MifareClassicCard::Atqa() const {
    uint8_t low = size_ == Size::k1K ? 0x04 : 0x02;
    // Bits 7-6 give the UID size: 00 single, 01 double (7 bytes), 10 triple (10 bytes).
    if (Uid().size() == 7)
        low |= 0x40;
    if (Uid().size() == 10)
        low |= 0x80;
    return {low, 0x00};
}

// Trailer layout: key A in bytes 0-5, access bytes in 6-9, key B in 10-15. This writes the memory
// directly, without an authentication or a consistency check of the access bytes; a sector beyond
// the card makes at() throw.
void MifareClassicCard::SetTrailer(int sector, const Key &a, const std::array<uint8_t, 4> &access, const Key &b) {
    Block &t = mem_.at(size_t(TrailerOf(sector)));
    std::copy(a.begin(), a.end(), t.begin());
    std::copy(access.begin(), access.end(), t.begin() + 6);
    std::copy(b.begin(), b.end(), t.begin() + 10);
}

// The block must already be known to be on the card, because the trailer is indexed without a
// check.
int MifareClassicCard::AccessOf(int block) const {
    int sector = SectorOf(block);
    int offset = block - FirstBlock(sector);
    // In a sector of 4 blocks each block has its own access bits. In a sector of 16, five data
    // blocks share a group and the last block is the trailer: block 135 is offset 7 of sector 32,
    // so it belongs to group 1.
    int group = BlocksIn(sector) == 4 ? offset : (offset == 15 ? 3 : offset / 5);
    return AccessGroup(mem_[size_t(TrailerOf(sector))].data() + 6, group);
}

// Tests the key A bit because in the trailer table key B is readable with key A or not at all.
// Inconsistent access bytes (-1) count as not readable; callers handle that case through their own
// AccessOf check.
bool MifareClassicCard::KeyBReadable(int sector) const {
    int c = AccessOf(TrailerOf(sector));
    return c >= 0 && (kTrailerRights[c][kReadB] & kA);
}

bool MifareClassicCard::KeyBIsData() const {
    return auth_ && auth_->keyB && KeyBReadable(auth_->sector);
}

// Answers for data blocks only, since it indexes kDataRights; trailers go through kTrailerRights
// in ReadBlock and WriteBlock. The caller must have checked that the block lies in the
// authenticated sector, as this looks only at which key was used. The order of Op must match the
// columns of the table.
bool MifareClassicCard::Allowed(int block, Op op) const {
    int c = AccessOf(block);
    if (c < 0 || !auth_ || KeyBIsData())
        return false;
    return kDataRights[c][int(op)] & KeyBit(auth_->keyB);
}

uint8_t MifareClassicCard::Authenticate(uint8_t keyType, int block, const Key &key, const Bytes &serial4) {
    if (keyType != 0x60 && keyType != 0x61)
        return status::ParamRange;
    if (block < 0 || block >= Blocks())
        return status::ParamRange;
    if (GetState() != State::Active)
        return status::NoCard;
    // The old session ends before the key is compared, so a failed attempt also closes the sector
    // that was open. The parameter and state checks above return earlier and leave the session as
    // it was. Dropping transfer_ as well keeps a value from being carried into another sector.
    auth_.reset();
    transfer_.reset();
    int sector = SectorOf(block);
    bool keyB = keyType == 0x61;
    const Block &t = mem_[size_t(TrailerOf(sector))];
    // Key B authenticates even while the trailer lets it be read; the sector then refuses every
    // access with it (see Allowed).
    bool match = serial4 == ShortSerial() && std::equal(key.begin(), key.end(), t.begin() + (keyB ? 10 : 0));
    if (!match) {
        OnInvalidFrame();  // a failed authentication leaves the card silent until the next request
        return status::NoAuth;
    }
    auth_ = Auth{sector, keyB};
    return status::Ok;
}

// out is written only on success.
uint8_t MifareClassicCard::ReadBlock(int block, Block *out) const {
    if (block < 0 || block >= Blocks())
        return status::ParamRange;
    if (!auth_ || SectorOf(block) != auth_->sector)
        return status::NotAuthenticated;
    const Block &src = mem_[size_t(block)];
    if (IsTrailer(block)) {
        int c = AccessOf(block);
        if (c < 0 || KeyBIsData())
            return status::Locked;  // inconsistent access bytes: the whole sector refuses
        // Parts that the key may not read come back as zeros with status Ok. In the transport
        // configuration key A gets six zeros, the access bytes and key B; under 011 it gets the
        // access bytes alone.
        Block t{};
        uint8_t who = KeyBit(auth_->keyB);
        if (kTrailerRights[c][kReadAcc] & who)
            std::copy(src.begin() + 6, src.begin() + 10, t.begin() + 6);
        if (kTrailerRights[c][kReadB] & who)
            std::copy(src.begin() + 10, src.end(), t.begin() + 10);
        *out = t;  // key A never leaves the card
        return status::Ok;
    }
    if (!Allowed(block, Op::Read))
        return status::Locked;
    *out = src;
    return status::Ok;
}

// data must hold 16 bytes. Rights are looked up afresh on each call, so new access bytes in a
// trailer govern the next operation, even within the same session.
uint8_t MifareClassicCard::WriteBlock(int block, const uint8_t *data) {
    if (block < 0 || block >= Blocks())
        return status::ParamRange;
    if (!auth_ || SectorOf(block) != auth_->sector)
        return status::NotAuthenticated;
    if (block == 0)
        return status::Locked;  // manufacturer block
    Block &dst = mem_[size_t(block)];
    if (!IsTrailer(block)) {
        if (!Allowed(block, Op::Write))
            return status::Locked;
        std::copy(data, data + 16, dst.begin());
        return status::Ok;
    }
    int c = AccessOf(block);
    if (c < 0 || KeyBIsData())
        return status::Locked;
    // A trailer write is split into three parts with separate rights. It succeeds if the key may
    // write at least one of them, and the others silently keep their old content: under 100, key B
    // replaces both keys but leaves the access bytes alone.
    uint8_t who = KeyBit(auth_->keyB);
    bool wa = kTrailerRights[c][kWriteA] & who, wacc = kTrailerRights[c][kWriteAcc] & who,
         wb = kTrailerRights[c][kWriteB] & who;
    if (!wa && !wacc && !wb)
        return status::Locked;
    // Inconsistent access bytes would make the sector unusable for good; refuse them instead.
    if (wacc && !AccessBytesValid(data + 6))
        return status::ParamRange;
    if (wa)
        std::copy(data, data + 6, dst.begin());
    if (wacc)
        std::copy(data + 6, data + 10, dst.begin() + 6);
    if (wb)
        std::copy(data + 10, data + 16, dst.begin() + 10);
    return status::Ok;
}

// Stores the value three times, the middle copy inverted, least significant byte first, then the
// address byte four times with every second one inverted. Value 100 with address 5 gives 64 00 00
// 00, 9B FF FF FF, 64 00 00 00, 05 FA 05 FA.
MifareClassicCard::Block MifareClassicCard::ValueBlock(int32_t value, uint8_t addr) {
    Block b{};
    uint32_t v = uint32_t(value);
    for (size_t i = 0; i < 4; ++i) {
        uint8_t x = uint8_t(v >> (8 * i));
        b[i] = x;
        b[i + 4] = uint8_t(~x);
        b[i + 8] = x;
    }
    b[12] = addr;
    b[13] = uint8_t(~addr);
    b[14] = addr;
    b[15] = uint8_t(~addr);
    return b;
}

// Accepts a block only if all copies agree, and leaves value and addr untouched otherwise. An
// all-zero block is refused, because its inverted copy would have to be FF.
bool MifareClassicCard::ParseValueBlock(const Block &b, int32_t *value, uint8_t *addr) {
    for (size_t i = 0; i < 4; ++i)
        if (b[i] != b[i + 8] || uint8_t(b[i] ^ b[i + 4]) != 0xFF)
            return false;
    if (b[12] != b[14] || uint8_t(b[12] ^ b[13]) != 0xFF || uint8_t(b[12] ^ b[15]) != 0xFF)
        return false;
    *value = int32_t(GetLe32(b.data()));
    *addr = b[12];
    return true;
}

// Computes into the transfer buffer and leaves the memory unchanged. On failure neither *result
// nor an earlier buffer content is altered.
uint8_t MifareClassicCard::ValueOp(uint8_t op, int block, int32_t operand, int32_t *result) {
    if (op < 0xC0 || op > 0xC2)
        return status::ParamRange;
    if (block < 0 || block >= Blocks())
        return status::ParamRange;
    if (!auth_ || SectorOf(block) != auth_->sector)
        return status::NotAuthenticated;
    if (KeyBIsData())
        return status::Locked;
    if (block == 0 || IsTrailer(block))
        return status::ValueError;
    int32_t value;
    uint8_t addr;
    if (!ParseValueBlock(mem_[size_t(block)], &value, &addr))
        return status::ValueError;
    if (!Allowed(block, op == 0xC1 ? Op::Increment : Op::Decrement))
        return status::Locked;
    // The sum is formed in 64 bits so that the range check can see an overflow: 2147483647 plus 1
    // is refused with ValueError. Restore (0xC2) takes neither branch, so it copies the value and
    // ignores the operand.
    int64_t r = value;
    if (op == 0xC1)
        r += operand;
    if (op == 0xC0)
        r -= operand;
    if (r < INT32_MIN || r > INT32_MAX)
        return status::ValueError;  // no silent wrap-around
    transfer_ = Buffer{int32_t(r), addr};
    *result = int32_t(r);
    return status::Ok;
}

// Stores the buffer as a fresh value block that keeps the address byte of the source block, not
// the number of the target. The target need not hold a value block beforehand, and the buffer
// stays filled, so the same result can go to several blocks of the sector.
uint8_t MifareClassicCard::Transfer(int block) {
    if (block < 0 || block >= Blocks())
        return status::ParamRange;
    if (!auth_ || SectorOf(block) != auth_->sector)
        return status::NotAuthenticated;
    if (KeyBIsData())
        return status::Locked;
    if (!transfer_)
        return status::ValueError;
    if (block == 0 || IsTrailer(block))
        return status::ValueError;
    if (!Allowed(block, Op::Decrement))
        return status::Locked;
    mem_[size_t(block)] = ValueBlock(transfer_->value, transfer_->addr);
    return status::Ok;
}

// Writes the blocks as hex strings in block order, the array form that MakeMifareClassic accepts
// under "blocks". The sector entry appears only while a session is open.
void MifareClassicCard::SaveJson(nlohmann::json &j) const {
    nlohmann::json blocks = nlohmann::json::array();
    for (const auto &b : mem_)
        blocks.push_back(ToHex(b.data(), b.size()));
    j["blocks"] = blocks;
    if (auth_)
        j["auth_sector"] = auth_->sector;
}

// Works on raw memory and never calls Authenticate, which would replace the card's session and
// could silence the card on a wrong key.
std::optional<MifareClassicCard::Block> ReadForReport(const ReaderState &st, const MifareClassicCard &card, int block) {
    if (block < 0 || block >= card.Blocks())
        return std::nullopt;
    int sector = MifareClassicCard::SectorOf(block);
    // The key slot has the number of the sector, so a sector beyond the key EEPROM has no key to
    // try and reports nothing. Index 0 of a slot is key A, as KeySlot assigns it.
    if (size_t(sector) >= st.key_eeprom.size())
        return std::nullopt;
    const auto &key = st.key_eeprom[size_t(sector)][0];
    const auto &t = card.Raw(MifareClassicCard::TrailerOf(sector));
    if (!std::equal(key.begin(), key.end(), t.begin()))
        return std::nullopt;
    int c = card.AccessOf(block);
    if (MifareClassicCard::IsTrailer(block) || c < 0 || !(kDataRights[c][0] & kA))
        return std::nullopt;
    return card.Raw(block);
}

std::optional<Bytes> MifareClassicCard::ReportData(const ReaderState &st) const {
    // Setting 0 selects the UID, so the manufacturer block cannot be reported as a block.
    int block = st.Setting(1);
    if (block == 0)
        return ReportedUid(st);
    auto b = ReadForReport(st, *this, block);
    if (!b)
        return std::nullopt;
    return Bytes(b->begin(), b->end());
}

// ---- reader commands ----

namespace {

MifareClassicCard *Classic(Card *c) {
    return dynamic_cast<MifareClassicCard *>(c);
}

// The selected card as a MIFARE Classic card; `status` tells why not.
MifareClassicCard *SelectedClassic(ReaderState &st, uint8_t *why) {
    Card *c = ActiveCard(st);
    if (!c) {
        *why = status::NoCard;
        return nullptr;
    }
    auto *m = Classic(c);
    if (!m)
        *why = status::NotSupported;
    return m;
}

MifareClassicCard::Key KeyFrom(const uint8_t *p) {
    MifareClassicCard::Key k;
    std::copy(p, p + 6, k.begin());
    return k;
}

std::optional<Bytes> DoLoadKey(Context &c) {
    if (c.p().size() != 6)
        return Status(status::ParamRange);
    c.st.key_register = KeyFrom(c.p().data());
    return Status(status::Ok);
}

// Reads p[0] and p[1] without checking the length, so callers test the size first in the same
// condition. Sets which to 0 for key A (0x60) and 1 for key B (0x61).
bool KeySlot(const Bytes &p, size_t *slot, int *which) {
    if (p[0] != 0x60 && p[0] != 0x61)
        return false;
    if (p[1] >= kMifareKeySlots)
        return false;
    *slot = p[1];
    *which = p[0] == 0x61;
    return true;
}

std::optional<Bytes> DoStoreKey(Context &c) {
    size_t slot;
    int which;
    if (c.p().size() != 8 || !KeySlot(c.p(), &slot, &which))
        return Status(status::ParamRange);
    c.st.key_eeprom[slot][size_t(which)] = KeyFrom(c.p().data() + 2);
    return Status(status::Ok);
}

// Copies a stored key into the key register, the one place from which DoAuth and HlOpen take their
// key.
std::optional<Bytes> DoLoadKeyFromEE(Context &c) {
    size_t slot;
    int which;
    if (c.p().size() != 2 || !KeySlot(c.p(), &slot, &which))
        return Status(status::ParamRange);
    c.st.key_register = c.st.key_eeprom[slot][size_t(which)];
    return Status(status::Ok);
}

// Parameters: key type, 4 serial bytes, block. The serial is part of what must match, so a right
// key with the serial of another card fails too.
std::optional<Bytes> DoAuth(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 6)
        return Status(status::ParamRange);
    uint8_t why;
    auto *card = SelectedClassic(c.st, &why);
    if (!card)
        return Status(why);
    return Status(card->Authenticate(p[0], p[5], c.st.key_register, Bytes(p.begin() + 1, p.begin() + 5)));
}

// Reads `count` blocks from `block` into r; returns the status.
uint8_t ReadBlocks(MifareClassicCard &card, int block, int count, Bytes &r) {
    // Rights are checked block by block, so a run that leaves the authenticated sector stops there
    // with NotAuthenticated. Blocks read up to that point stay in r, and the callers leave them
    // out of the reply.
    for (int i = 0; i < count; ++i) {
        MifareClassicCard::Block b;
        uint8_t s = card.ReadBlock(block + i, &b);
        if (s)
            return s;
        r.insert(r.end(), b.begin(), b.end());
    }
    return status::Ok;
}

// Stops at the first block that is refused; the blocks before it stay written. data must hold 16
// bytes per block, which the callers ensure by matching the frame length to the count.
uint8_t WriteBlocks(MifareClassicCard &card, int block, int count, const uint8_t *data) {
    for (int i = 0; i < count; ++i)
        if (uint8_t s = card.WriteBlock(block + i, data + 16 * size_t(i)))
            return s;
    return status::Ok;
}

std::optional<Bytes> DoRead(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 2 || p[1] < 1 || p[1] > 4)
        return Status(status::ParamRange);
    uint8_t why;
    auto *card = SelectedClassic(c.st, &why);
    if (!card)
        return Status(why);
    Bytes r{status::Ok};
    if (uint8_t s = ReadBlocks(*card, p[0], p[1], r))
        return Status(s);
    return r;
}

std::optional<Bytes> DoWrite(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 2 || p[1] < 1 || p.size() != 2 + 16 * size_t(p[1]))
        return Status(status::ParamRange);
    uint8_t why;
    auto *card = SelectedClassic(c.st, &why);
    if (!card)
        return Status(why);
    return Status(WriteBlocks(*card, p[0], p[1], p.data() + 2));
}

// Parameters: operation, block, operand (4 bytes, least significant first). The reply gives the
// new value, but the card's memory holds it only after a DoTransfer.
std::optional<Bytes> DoValue(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 6)
        return Status(status::ParamRange);
    uint8_t why;
    auto *card = SelectedClassic(c.st, &why);
    if (!card)
        return Status(why);
    int32_t result = 0;
    // Errors carry the status alone: a value behind a failure status would read as success.
    if (uint8_t s = card->ValueOp(p[0], p[1], int32_t(GetLe32(p.data() + 2)), &result))
        return Status(s);
    Bytes r{status::Ok};
    PutLe32(r, uint32_t(result));
    return r;
}

std::optional<Bytes> DoTransfer(Context &c) {
    if (c.p().size() != 1)
        return Status(status::ParamRange);
    uint8_t why;
    auto *card = SelectedClassic(c.st, &why);
    if (!card)
        return Status(why);
    return Status(card->Transfer(c.p()[0]));
}

// High-level commands: request, select and authenticate inside the reader with the key register.
// HL mode: bit 0 request all, bit 1 only the card whose serial is given, bit 2 key B.
struct HlSession {
    MifareClassicCard *card = nullptr;
    // Filled once a card has been selected, so a later failure still tells the host which card it
    // concerns; it stays empty when no card was found.
    Bytes serial;
    uint8_t status = status::Ok;
};

// Mode 6, for example, selects only the card with the given serial and authenticates with key B.
// On any status other than Ok the callers must not use card, which may be null.
HlSession HlOpen(ReaderState &st, uint8_t mode, const uint8_t *serial4, int block) {
    HlSession s;
    Bytes wanted(serial4, serial4 + 4);
    auto card = ActivateCard(st, mode & 1, (mode & 2) ? &wanted : nullptr);
    if (!card) {
        s.status = status::NoCard;
        return s;
    }
    s.serial = card->ShortSerial();
    s.card = Classic(card.get());
    if (!s.card) {
        s.status = status::NotSupported;
        return s;
    }
    // Uses the serial of the card that was found, not serial4: without mode bit 1 the host's
    // serial does not take part in the selection and may differ.
    s.status = s.card->Authenticate((mode & 4) ? 0x61 : 0x60, block, st.key_register, s.serial);
    return s;
}

Bytes HlReply(const HlSession &s) {
    Bytes r(1 + s.serial.size());
    r[0] = s.status;
    std::copy(s.serial.begin(), s.serial.end(), r.begin() + 1);
    return r;
}

// The value block that a high-level value command's selector (a sector number) stands for: the
// sector's first data block, block 1 in sector 0. -1 beyond the 40 sectors of a 4K card; the card
// the command picks then checks the block against its own size.
int HlValueBlock(uint8_t selector) {
    // Selector 3 gives block 12, and selector 32, the first sector of 16 blocks, gives 128. Sector
    // 0 uses block 1 because block 0 is the manufacturer block, which cannot be written.
    if (selector >= 40)
        return -1;
    return selector == 0 ? 1 : MifareClassicCard::FirstBlock(selector);
}

// Parameters: mode, block count, first block, serial (4). The data follows status and serial only
// if all blocks could be read.
std::optional<Bytes> DoHLRead(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 7 || p[1] < 1 || p[1] > 4)
        return Status(status::ParamRange);
    HlSession s = HlOpen(c.st, p[0], p.data() + 3, p[2]);
    if (s.status)
        return HlReply(s);
    Bytes data;
    s.status = ReadBlocks(*s.card, p[2], p[1], data);
    Bytes r = HlReply(s);
    if (!s.status)
        r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Same head as DoHLRead, followed by 16 bytes for each block. A failure part way through reports
// its status, with the earlier blocks already written.
std::optional<Bytes> DoHLWrite(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 7 || p[1] < 1 || p.size() != 7 + 16 * size_t(p[1]))
        return Status(status::ParamRange);
    HlSession s = HlOpen(c.st, p[0], p.data() + 3, p[2]);
    if (!s.status)
        s.status = WriteBlocks(*s.card, p[2], p[1], p.data() + 7);
    return HlReply(s);
}

// 0x92 init, 0x93 decrement, 0x94 increment: mode, 0, selector, serial (4), value (4).
Handler HlValue(uint8_t code) {
    return [code](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() != 11)
            return Status(status::ParamRange);
        int block = HlValueBlock(p[2]);
        if (block < 0)
            return Status(status::ParamRange);
        HlSession s = HlOpen(c.st, p[0], p.data() + 3, block);
        if (!s.status && block >= s.card->Blocks())
            s.status = status::ParamRange;
        if (s.status)
            return HlReply(s);
        int32_t v = int32_t(GetLe32(p.data() + 7));
        if (code == cmd::HLInitVal) {
            // Initialising is a plain block write and needs the write right; the block's own
            // number becomes the address byte. It does not matter what the block held before.
            auto vb = MifareClassicCard::ValueBlock(v, uint8_t(block));
            s.status = s.card->WriteBlock(block, vb.data());
            return HlReply(s);
        }
        int32_t result = 0;
        // Computes and stores in one command, so an increment needs both the increment right and,
        // for Transfer, the decrement right. Under 110 key A can therefore decrement but not
        // increment.
        s.status = s.card->ValueOp(code == cmd::HLInc ? 0xC1 : 0xC0, block, v, &result);
        if (!s.status)
            s.status = s.card->Transfer(block);
        Bytes r = HlReply(s);
        if (!s.status)
            PutLe32(r, uint32_t(result));
        return r;
    };
}

}  // namespace

void RegisterMifareClassic(CommandTable &t) {
    const std::string f = "mifare-classic";
    t.Add(cmd::LoadKey, "MF_LoadKey", f, DoLoadKey);
    t.Add(cmd::StoreKeyToEE, "MF_StoreKeyToEE", f, DoStoreKey);
    t.Add(cmd::LoadKeyFromEE, "MF_LoadKeyFromEE", f, DoLoadKeyFromEE);
    t.Add(cmd::Auth, "MF_Auth", f, DoAuth);
    t.Add(cmd::Read, "MF_Read", f, DoRead);
    t.Add(cmd::Write, "MF_Write", f, DoWrite);
    t.Add(cmd::Value, "MF_Increment/Decrement/Restore", f, DoValue);
    t.Add(cmd::Transfer, "MF_Transfer", f, DoTransfer);
    t.Add(cmd::HLRead, "MF_HLRead", f, DoHLRead);
    t.Add(cmd::HLWrite, "MF_HLWrite", f, DoHLWrite);
    t.Add(cmd::HLInitVal, "MF_HLInitVal", f, HlValue(cmd::HLInitVal));
    t.Add(cmd::HLDec, "MF_HLDec", f, HlValue(cmd::HLDec));
    t.Add(cmd::HLInc, "MF_HLInc", f, HlValue(cmd::HLInc));
}

// Builds a card from its description. Anything other than "mifare4k" gives a 1K card, and
// malformed fields throw. Contents go straight into raw memory, so no access conditions apply
// here.
std::shared_ptr<Card> MakeMifareClassic(const nlohmann::json &cfg) {
    std::string type = cfg.value("type", "mifare1k");
    auto size = type == "mifare4k" ? MifareClassicCard::Size::k4K : MifareClassicCard::Size::k1K;
    auto uid = FromHex(cfg.value("uid", "A1B2C3D4"));
    if (!uid)
        throw std::invalid_argument("uid is not hex");
    auto card = std::make_shared<MifareClassicCard>(*uid, size);
    if (cfg.contains("blocks")) {
        const auto &blocks = cfg["blocks"];
        auto put = [&](int n, const std::string &hex) {
            auto b = FromHex(hex);
            if (!b || b->size() != 16 || n < 0 || n >= card->Blocks())
                throw std::invalid_argument("block " + std::to_string(n) + ": 16 bytes of hex expected");
            std::copy(b->begin(), b->end(), card->Raw(n).begin());
        };
        // An array fills blocks from 0 upward and may be shorter than the card; an object names
        // single blocks by decimal number. Blocks not mentioned keep what the constructor gave
        // them.
        if (blocks.is_array()) {
            for (size_t i = 0; i < blocks.size(); ++i)
                put(int(i), blocks[i].get<std::string>());
        } else {
            for (auto it = blocks.begin(); it != blocks.end(); ++it)
                put(std::stoi(it.key()), it.value().get<std::string>());
        }
    }
    // "sectors": {"3": {"key_a": "...", "access": "FF078069", "key_b": "..."}} sets trailers.
    if (cfg.contains("sectors")) {
        // Runs after "blocks", so a field given here replaces that part of a trailer set there.
        // Absent fields keep their bytes, which lets a description change one key alone.
        for (auto it = cfg["sectors"].begin(); it != cfg["sectors"].end(); ++it) {
            int s = std::stoi(it.key());
            if (s < 0 || s >= card->Sectors())
                throw std::invalid_argument("sector out of range");
            auto &t = card->Raw(MifareClassicCard::TrailerOf(s));
            auto field = [&](const char *name, size_t off, size_t len) {
                if (!it.value().contains(name))
                    return;
                auto b = FromHex(it.value()[name].get<std::string>());
                if (!b || b->size() != len)
                    throw std::invalid_argument(std::string(name) + ": wrong length");
                std::copy(b->begin(), b->end(), t.begin() + long(off));
            };
            field("key_a", 0, 6);
            field("access", 6, 4);
            field("key_b", 10, 6);
        }
    }
    return card;
}

}  // namespace qxsim
