#include "iso15693.h"

#include <map>
#include <stdexcept>

#include "../core/codes.h"
#include "../core/json_number.h"
#include "../core/reader_state.h"

namespace qxsim {

namespace {

// Reader status bytes of this family.
constexpr uint8_t kCollision = 0x12;     // answers overlaid on the air: the CRC fails
constexpr uint8_t kLocked = 0x17;        // the block (or AFI, DSFID) has been locked
constexpr uint8_t kNotSupported = 0x18;  // the tag does not support the command
constexpr uint8_t kFormat = 0x1A;        // the command format is wrong
constexpr uint8_t kUnknown = 0x1B;       // other tag error
constexpr uint8_t kNoBlock = 0x1C;       // the block does not exist

constexpr uint8_t kAddressFlag = 0x20;
constexpr uint8_t kSelectFlag = 0x10;
constexpr uint8_t kOptionFlag = 0x40;
constexpr uint8_t kInventoryFlag = 0x04;

uint64_t Le64(const uint8_t *b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// A request AFI selects by family (high nibble) and sub-family (low nibble); 0 in either stands for
// all of them, so 'X0' reaches every sub-family of family X, '0Y' sub-family Y of every family.
bool AfiSelects(uint8_t request, uint8_t tag) {
    bool family = (request >> 4) == 0 || (request >> 4) == (tag >> 4);
    bool subFamily = (request & 0x0F) == 0 || (request & 0x0F) == (tag & 0x0F);
    return family && subFamily;
}

uint64_t LowBits(int n) {
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

}  // namespace

Iso15693Tag::Iso15693Tag(Bytes uid8, int blocks) : Card(std::move(uid8), OtherAir{}) {
    if (Uid().size() != 8)
        throw std::invalid_argument("an ISO 15693 UID has 8 bytes");
    if (blocks < 1 || blocks > 256)
        throw std::invalid_argument("blocks: 1-256 expected");
    blocks_.assign(size_t(blocks), Block{});
    locked_.assign(size_t(blocks), false);
}

uint64_t Iso15693Tag::UidValue() const {
    return Le64(Uid().data());
}

bool Iso15693Tag::Inventoried(bool afiFlag, uint8_t afi, int maskBits, uint64_t mask) const {
    if (mode_ == Mode::Quiet)
        return false;
    if (afiFlag && !AfiSelects(afi, afi_))
        return false;
    return ((UidValue() ^ mask) & LowBits(maskBits)) == 0;
}

// Commands of the air interface, one member each.
const std::map<uint8_t, Iso15693Tag::AirCommand> &Iso15693Tag::AirCommands() {
    static const std::map<uint8_t, AirCommand> kCommands = {
        {0x02, &Iso15693Tag::AirStayQuiet},        {0x20, &Iso15693Tag::AirReadSingleBlock},
        {0x21, &Iso15693Tag::AirWriteSingleBlock}, {0x22, &Iso15693Tag::AirLockBlock},
        {0x23, &Iso15693Tag::AirReadBlocks},       {0x24, &Iso15693Tag::AirWriteBlocks},
        {0x25, &Iso15693Tag::AirSelect},           {0x26, &Iso15693Tag::AirResetToReady},
        {0x27, &Iso15693Tag::AirWriteAfi},         {0x28, &Iso15693Tag::AirLockAfi},
        {0x29, &Iso15693Tag::AirWriteDsfid},       {0x2A, &Iso15693Tag::AirLockDsfid},
        {0x2B, &Iso15693Tag::AirSystemInfo},       {0x2C, &Iso15693Tag::AirSecurityStatus},
    };
    return kCommands;
}

std::optional<Bytes> Iso15693Tag::Air(const Bytes &f) {
    if (f.size() < 2)
        return std::nullopt;
    const uint8_t flags = f[0], code = f[1];
    if (code == 0x01)
        return AirInventory(f);
    bool custom = code >= 0xA0 && code <= 0xDF;
    size_t pos = 2;
    if (!Addressed(f, custom, pos))
        return std::nullopt;
    AirRequest req{flags, code, Bytes(f.begin() + long(pos), f.end())};
    if (custom)
        return Custom(code, flags, req.p);
    auto it = AirCommands().find(code);
    if (it == AirCommands().end())
        return Error(iso15693err::NotSupported);
    return (this->*(it->second))(req);
}

// Whether the request is meant for this tag: its manufacturer code for a custom command, then its
// UID (address flag), its SELECTED state (select flag) or any tag that is not QUIET. `pos` moves
// past what was read.
bool Iso15693Tag::Addressed(const Bytes &f, bool custom, size_t &pos) const {
    const uint8_t flags = f[0];
    if (custom) {
        if (pos >= f.size() || f[pos] != Manufacturer())
            return false;
        ++pos;
    }
    if (flags & kAddressFlag) {
        if (f.size() - pos < 8 || !std::equal(Uid().begin(), Uid().end(), f.begin() + long(pos)))
            return false;
        pos += 8;
        return true;
    }
    if (flags & kSelectFlag)
        return mode_ == Mode::Selected;
    return mode_ != Mode::Quiet;
}

// Inventory, one slot: [AFI], mask length, mask.
std::optional<Bytes> Iso15693Tag::AirInventory(const Bytes &f) const {
    const uint8_t flags = f[0];
    if (!(flags & kInventoryFlag))
        return std::nullopt;
    size_t pos = 2;
    bool afiFlag = flags & 0x10;
    uint8_t afi = 0;
    if (afiFlag) {
        if (pos >= f.size())
            return std::nullopt;
        afi = f[pos++];
    }
    if (pos >= f.size() || f[pos] > 64)
        return std::nullopt;
    int bits = f[pos++];
    size_t bytes = size_t(bits + 7) / 8;
    if (f.size() - pos < bytes)
        return std::nullopt;
    uint8_t m[8] = {};
    std::copy(f.begin() + long(pos), f.begin() + long(pos + bytes), m);
    if (!Inventoried(afiFlag, afi, bits, Le64(m)))
        return std::nullopt;
    Bytes r{0x00, dsfid_};
    r.insert(r.end(), Uid().begin(), Uid().end());
    return r;
}

bool Iso15693Tag::InRange(size_t first, size_t count) const {
    return first + count <= blocks_.size();
}

Bytes Iso15693Tag::ReadBlocks(size_t first, size_t count, bool security) const {
    Bytes r{0x00};
    for (size_t b = first; b < first + count; ++b) {
        if (security)
            r.push_back(locked_[b] ? 0x01 : 0x00);
        r.insert(r.end(), blocks_[b].begin(), blocks_[b].end());
    }
    return r;
}

// Stay quiet: addressed only, never answered.
std::optional<Bytes> Iso15693Tag::AirStayQuiet(const AirRequest &r) {
    if (r.flags & kAddressFlag)
        mode_ = Mode::Quiet;
    return std::nullopt;
}

std::optional<Bytes> Iso15693Tag::AirReadSingleBlock(const AirRequest &r) {
    if (r.p.size() != 1)
        return Error(iso15693err::NotRecognised);
    if (!InRange(r.p[0], 1))
        return Error(iso15693err::BlockUnavailable);
    return ReadBlocks(r.p[0], 1, r.flags & kOptionFlag);
}

// Read multiple blocks: first, count - 1.
std::optional<Bytes> Iso15693Tag::AirReadBlocks(const AirRequest &r) {
    if (r.p.size() != 2)
        return Error(iso15693err::NotRecognised);
    if (!InRange(r.p[0], size_t(r.p[1]) + 1))
        return Error(iso15693err::BlockUnavailable);
    return ReadBlocks(r.p[0], size_t(r.p[1]) + 1, r.flags & kOptionFlag);
}

// Writes `count` blocks from block p[0]; their data starts at p[head].
std::optional<Bytes> Iso15693Tag::WriteBlocks(const Bytes &p, size_t head, size_t count) {
    if (p.size() < head || p.size() != head + 4 * count)
        return Error(iso15693err::NotRecognised);
    if (!InRange(p[0], count))
        return Error(iso15693err::BlockUnavailable);
    for (size_t b = p[0]; b < p[0] + count; ++b)
        if (locked_[b])
            return Error(iso15693err::Locked);
    for (size_t i = 0; i < count; ++i)
        std::copy(p.begin() + long(head + 4 * i), p.begin() + long(head + 4 * i + 4), blocks_[p[0] + i].begin());
    return Bytes{0x00};
}

std::optional<Bytes> Iso15693Tag::AirWriteSingleBlock(const AirRequest &r) {
    return WriteBlocks(r.p, 1, 1);
}

// Write multiple blocks: first, count - 1, data.
std::optional<Bytes> Iso15693Tag::AirWriteBlocks(const AirRequest &r) {
    return WriteBlocks(r.p, 2, r.p.size() >= 2 ? size_t(r.p[1]) + 1 : 0);
}

std::optional<Bytes> Iso15693Tag::AirLockBlock(const AirRequest &r) {
    if (r.p.size() != 1)
        return Error(iso15693err::NotRecognised);
    if (!InRange(r.p[0], 1))
        return Error(iso15693err::BlockUnavailable);
    if (locked_[r.p[0]])
        return Error(iso15693err::AlreadyLocked);
    locked_[r.p[0]] = true;
    return Bytes{0x00};
}

// Select: addressed only.
std::optional<Bytes> Iso15693Tag::AirSelect(const AirRequest &r) {
    if (!(r.flags & kAddressFlag))
        return Error(iso15693err::NotRecognised);
    mode_ = Mode::Selected;
    return Bytes{0x00};
}

std::optional<Bytes> Iso15693Tag::AirResetToReady(const AirRequest &) {
    mode_ = Mode::Ready;
    return Bytes{0x00};
}

// Write AFI and write DSFID: one byte, refused once locked.
std::optional<Bytes> Iso15693Tag::WriteByte(const Bytes &p, uint8_t &value, bool locked) {
    if (p.size() != 1)
        return Error(iso15693err::NotRecognised);
    if (locked)
        return Error(iso15693err::Locked);
    value = p[0];
    return Bytes{0x00};
}

// Lock AFI and lock DSFID: no parameters, refused a second time.
std::optional<Bytes> Iso15693Tag::LockByte(const Bytes &p, bool &locked) {
    if (!p.empty())
        return Error(iso15693err::NotRecognised);
    if (locked)
        return Error(iso15693err::AlreadyLocked);
    locked = true;
    return Bytes{0x00};
}

std::optional<Bytes> Iso15693Tag::AirWriteAfi(const AirRequest &r) {
    return WriteByte(r.p, afi_, afi_locked_);
}

std::optional<Bytes> Iso15693Tag::AirLockAfi(const AirRequest &r) {
    return LockByte(r.p, afi_locked_);
}

std::optional<Bytes> Iso15693Tag::AirWriteDsfid(const AirRequest &r) {
    return WriteByte(r.p, dsfid_, dsfid_locked_);
}

std::optional<Bytes> Iso15693Tag::AirLockDsfid(const AirRequest &r) {
    return LockByte(r.p, dsfid_locked_);
}

// System information: info flags, UID, DSFID, AFI, memory size, IC reference.
std::optional<Bytes> Iso15693Tag::AirSystemInfo(const AirRequest &r) {
    if (!r.p.empty())
        return Error(iso15693err::NotRecognised);
    Bytes out{0x00, 0x0F};
    out.insert(out.end(), Uid().begin(), Uid().end());
    out.insert(out.end(), {dsfid_, afi_, uint8_t(blocks_.size() - 1), 0x03, ic_ref_});
    return out;
}

// Block security status: first, count - 1.
std::optional<Bytes> Iso15693Tag::AirSecurityStatus(const AirRequest &r) {
    if (r.p.size() != 2)
        return Error(iso15693err::NotRecognised);
    if (!InRange(r.p[0], size_t(r.p[1]) + 1))
        return Error(iso15693err::BlockUnavailable);
    Bytes out{0x00};
    for (size_t b = r.p[0]; b <= size_t(r.p[0]) + r.p[1]; ++b)
        out.push_back(locked_[b] ? 0x01 : 0x00);
    return out;
}

std::optional<Bytes> Iso15693Tag::Custom(uint8_t, uint8_t, const Bytes &) {
    return Error(iso15693err::NotSupported);
}

void Iso15693Tag::SaveJson(nlohmann::json &j) const {
    j["mode"] = mode_ == Mode::Ready ? "ready" : mode_ == Mode::Selected ? "selected" : "quiet";
    j["afi"] = afi_;
    j["dsfid"] = dsfid_;
    Bytes data;
    nlohmann::json locked = nlohmann::json::array();
    for (size_t b = 0; b < blocks_.size(); ++b) {
        data.insert(data.end(), blocks_[b].begin(), blocks_[b].end());
        if (locked_[b])
            locked.push_back(b);
    }
    j["data"] = ToHex(data);
    j["locked"] = locked;
}

// --- The field as the reader sees it ---------------------------------------------------------

namespace {

std::vector<Iso15693Tag *> Tags(ReaderState &st) {
    std::vector<Iso15693Tag *> v;
    if (!st.rf_field)
        return v;
    for (auto &e : st.field)
        if (auto *t = dynamic_cast<Iso15693Tag *>(e.card.get()))
            v.push_back(t);
    return v;
}

struct AirResult {
    int answers = 0;
    Bytes answer;  // the first one
};

// Sends one frame to every tag; each addressed tag acts on it.
AirResult FieldAir(ReaderState &st, const Bytes &frame) {
    AirResult r;
    auto tags = Tags(st);
    // A select moves the tag that was selected before back to READY.
    if (frame.size() >= 10 && frame[1] == 0x25 && (frame[0] & kAddressFlag))
        for (auto *t : tags)
            if (t->GetMode() == Iso15693Tag::Mode::Selected &&
                !std::equal(t->Uid().begin(), t->Uid().end(), frame.begin() + 2))
                t->SetMode(Iso15693Tag::Mode::Ready);
    for (auto *t : tags)
        if (auto a = t->Air(frame)) {
            if (++r.answers == 1)
                r.answer = *a;
        }
    return r;
}

uint8_t StatusOfError(uint8_t e) {
    switch (e) {
        case iso15693err::NotSupported:
        case 0x03:
            return kNotSupported;
        case iso15693err::NotRecognised:
            return kFormat;
        case iso15693err::BlockUnavailable:
            return kNoBlock;
        case iso15693err::AlreadyLocked:
        case iso15693err::Locked:
        case 0x13:
        case 0x14:
            return kLocked;
        default:
            return kUnknown;
    }
}

// The reader's reply for a tag answer: status only on failure, else the answer's data.
Bytes Finish(const AirResult &r, bool silenceIsOk = false) {
    if (r.answers == 0)
        return Status(silenceIsOk ? status::Ok : status::NoCard);
    if (r.answers > 1)
        return Status(kCollision);
    if (r.answer.empty())
        return Status(kUnknown);
    if (r.answer[0] & 0x01)
        return Status(StatusOfError(r.answer.size() > 1 ? r.answer[1] : 0x0F));
    Bytes out{status::Ok};
    out.insert(out.end(), r.answer.begin() + 1, r.answer.end());
    return out;
}

// Reader payload "flags, pre..., [UID], post..." as an air frame "flags, code, [UID], pre..., post...".
// `pre` bytes come before the UID; a count among them (at `countAt`) travels as count - 1.
std::optional<Bytes> AirFrame(const Bytes &p, uint8_t code, size_t pre, int countAt = -1, bool alwaysUid = false) {
    if (p.empty())
        return std::nullopt;
    size_t uid = (alwaysUid || (p[0] & kAddressFlag)) ? 8 : 0;
    if (p.size() < 1 + pre + uid)
        return std::nullopt;
    Bytes f{uint8_t(alwaysUid ? p[0] | kAddressFlag : p[0]), code};
    f.insert(f.end(), p.begin() + long(1 + pre), p.begin() + long(1 + pre + uid));
    for (size_t i = 0; i < pre; ++i) {
        uint8_t b = p[1 + i];
        if (int(i) == countAt) {
            if (b == 0)
                return std::nullopt;
            --b;
        }
        f.push_back(b);
    }
    f.insert(f.end(), p.begin() + long(1 + pre + uid), p.end());
    return f;
}

Handler Simple(uint8_t code, size_t pre, size_t post, bool alwaysUid = false, bool silent = false) {
    return [=](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        size_t uid = !p.empty() && (alwaysUid || (p[0] & kAddressFlag)) ? 8 : 0;
        if (p.size() != 1 + pre + uid + post)
            return Status(status::ParamRange);
        auto f = AirFrame(p, code, pre, -1, alwaysUid);
        if (!f)
            return Status(status::ParamRange);
        return Finish(FieldAir(c.st, *f), silent);
    };
}

// Multi-block commands: flags, first, count, [UID], then `perBlock` data bytes for each block.
Handler Blocks(uint8_t code, size_t perBlock) {
    return [=](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() < 3)
            return Status(status::ParamRange);
        size_t uid = (p[0] & kAddressFlag) ? 8 : 0, count = p[2];
        if (count == 0 || p.size() != 3 + uid + perBlock * count)
            return Status(status::ParamRange);
        // The answer must fit one reply: 4 bytes a block, one more with the security byte.
        size_t answer = code == 0x23 ? count * ((p[0] & kOptionFlag) ? 5 : 4) : count;
        if (answer > 254)
            return Status(status::ParamRange);
        auto f = AirFrame(p, code, 2, 1);
        if (!f)
            return Status(status::ParamRange);
        return Finish(FieldAir(c.st, *f));
    };
}

// One inventory round: flags, AFI, mask length, 8 mask bytes. With 16 slots the reply is
// u, k, 8 collision slot numbers, then u records of response flags, DSFID and UID.
std::optional<Bytes> Inventory(Context &c, bool sixteen) {
    const Bytes &p = c.p();
    if (p.size() != 11)
        return Status(status::ParamRange);
    const uint8_t flags = p[0], afi = p[1], bits = p[2];
    if (bits > (sixteen ? 60 : 64))
        return Status(status::ParamRange);
    uint64_t mask = Le64(&p[3]);
    std::vector<Iso15693Tag *> slots[16];
    int any = 0;
    for (auto *t : Tags(c.st)) {
        if (!t->Inventoried(flags & 0x10, afi, bits, mask))
            continue;
        ++any;
        slots[sixteen ? (t->UidValue() >> bits) & 0x0F : 0].push_back(t);
    }
    if (!any)
        return Status(status::NoCard);
    auto record = [](Bytes &r, const Iso15693Tag &t) {
        r.push_back(0x00);
        r.push_back(t.Dsfid());
        r.insert(r.end(), t.Uid().begin(), t.Uid().end());
    };
    if (!sixteen) {
        if (any > 1)
            return Status(kCollision);
        Bytes r{status::Ok};
        record(r, *slots[0][0]);
        return r;
    }
    Bytes collisions, records;
    uint8_t singles = 0;
    for (uint8_t s = 0; s < 16; ++s) {
        if (slots[s].size() == 1) {
            record(records, *slots[s][0]);
            ++singles;
        } else if (slots[s].size() > 1 && collisions.size() < 8) {
            collisions.push_back(s);  // the reply has room for 8 collision slots
        }
    }
    Bytes r{status::Ok, singles, uint8_t(collisions.size())};
    collisions.resize(8, 0x00);
    r.insert(r.end(), collisions.begin(), collisions.end());
    r.insert(r.end(), records.begin(), records.end());
    return r;
}

std::optional<Bytes> Generic(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 2)
        return Status(status::ParamRange);
    AirResult r = FieldAir(c.st, p);
    if (r.answers == 0)
        return Status(status::NoCard);
    if (r.answers > 1)
        return Status(kCollision);
    // The tag's answer as it came, response flags first.
    Bytes out{status::Ok};
    out.insert(out.end(), r.answer.begin(), r.answer.end());
    return out;
}

}  // namespace

std::optional<Bytes> Iso15693Inventory(Context &c) {
    // The single-slot request (flags bit 0x20) expects one tag; without it 16 slots are used.
    bool one = !c.p().empty() && (c.p()[0] & 0x20);
    return Inventory(c, !one);
}

std::optional<Bytes> Iso15693Read(Context &c) {
    return Blocks(0x23, 0)(c);
}

void RegisterIso15693(CommandTable &t) {
    const std::string f = "iso15693";
    // 0x70 and 0x72 are shared with the SAM slot (see shared_codes.cpp).
    t.Add(0x71, "CMD_ISO15693_Stay_Quiet", f, Simple(0x02, 0, 0, true, true));
    t.Add(0x73, "CMD_ISO15693_Write", f, Blocks(0x24, 4));
    t.Add(0x74, "CMD_ISO15693_Lock_Block", f, Simple(0x22, 1, 0));
    t.Add(0x75, "CMD_ISO15693_Select", f, [](Context &c) -> std::optional<Bytes> {
        // Select is addressed by nature.
        if (!c.p().empty() && !(c.p()[0] & kAddressFlag))
            return Status(kFormat);
        return Simple(0x25, 0, 0)(c);
    });
    t.Add(0x76, "CMD_ISO15693_Reset_To_Ready", f, Simple(0x26, 0, 0));
    t.Add(0x77, "CMD_ISO15693_Write_AFI", f, Simple(0x27, 1, 0));
    t.Add(0x78, "CMD_ISO15693_Lock_AFI", f, Simple(0x28, 0, 0));
    t.Add(0x79, "CMD_ISO15693_Write_DSFID", f, Simple(0x29, 1, 0));
    t.Add(0x7A, "CMD_ISO15693_Lock_DSFID", f, Simple(0x2A, 0, 0));
    t.Add(0x7B, "CMD_ISO15693_GET_System_Information", f, Simple(0x2B, 0, 0));
    t.Add(0x7C, "CMD_ISO15693_GetMultipleBlockSecurity", f, Blocks(0x2C, 0));
    t.Add(0x7D, "CMD_ISO15693_Generic", f, Generic);
    t.Add(0x7E, "CMD_ISO15693_Inventory16", f, [](Context &c) { return Inventory(c, true); });
}

std::optional<Bytes> Iso15693Tag::ReportData(const ReaderState &st) const {
    int block = st.Setting(6);
    if (block == 255)
        return ReportedUid(st);
    if (block >= Blocks())
        return std::nullopt;
    return Bytes(Raw(block).begin(), Raw(block).end());
}

void ConfigureIso15693(Iso15693Tag &tag, const nlohmann::json &cfg) {
    auto byte = [&](const char *name) -> std::optional<uint8_t> {
        if (!cfg.contains(name))
            return std::nullopt;
        return uint8_t(JsonWhole(cfg[name], name, 0, 255));
    };
    if (auto v = byte("afi"))
        tag.SetAfi(*v);
    if (auto v = byte("dsfid"))
        tag.SetDsfid(*v);
    if (auto v = byte("ic_ref"))
        tag.SetIcReference(*v);
    if (cfg.contains("data")) {
        auto d = FromHex(cfg["data"].get<std::string>());
        if (!d || d->size() % 4 || d->size() > size_t(tag.Blocks()) * 4)
            throw std::invalid_argument("data: whole 4-byte blocks of hex, at most the tag's blocks");
        for (size_t i = 0; i < d->size(); ++i)
            tag.Raw(int(i / 4))[i % 4] = (*d)[i];
    }
    if (cfg.contains("locked"))
        for (const auto &b : cfg["locked"]) {
            tag.LockBlock(int(JsonWhole(b, "locked", 0, tag.Blocks() - 1)));
        }
    if (cfg.value("afi_locked", false))
        tag.LockAfi();
    if (cfg.value("dsfid_locked", false))
        tag.LockDsfid();
}

std::shared_ptr<Card> MakeIso15693(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "D4C3B2A1000104E0"));
    if (!uid || uid->size() != 8)
        throw std::invalid_argument("uid: 8 bytes of hex expected (air order)");
    auto tag = std::make_shared<Iso15693Tag>(*uid, JsonWhole<int>(cfg, "blocks", 28, 1, 256));
    ConfigureIso15693(*tag, cfg);
    return tag;
}

}  // namespace qxsim
