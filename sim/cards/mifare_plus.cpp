// MIFARE Plus (S/X, 2K or 4K) as the reader presents it: the reader does the AES work, so keys are
// checked by value. Security level 0 takes personalisation writes (WritePerso) of data blocks, keys
// and configuration blocks until CommitPerso moves the card to level 1. Authenticating with the
// level-2 switch key (0x9002) or level-3 switch key (0x9003) raises the level, never lowers it.
// In level 3, FirstAuth with a sector key (0x4000 + 2·sector, + 1 for key B) opens an
// authentication, FollowAuth changes the key within it, SL3ResetAuth ends it; reads, writes and
// value operations need the authenticated sector (either key grants every operation).
// Reader commands 0x50-0x5B; statuses are the reader's (0x20 wrong key, 0x22 not authenticated,
// 0x18 not in this security level, 0x24 value problem, 0x01 out of range, 0x11 no card).
#include <algorithm>
#include <map>
#include <stdexcept>

#include "iso14443_4.h"

#include "../codes.h"
#include "../reader_state.h"
#include "type_a.h"

namespace qxsim {

namespace {

using Block = std::array<uint8_t, 16>;

class MifarePlusCard : public Layer4Card {
public:
    MifarePlusCard(Bytes uid, bool fourK) : Layer4Card(std::move(uid)), four_k_(fourK) {
        mem_.assign(fourK ? 256 : 128, Block{});
    }
    std::string Type() const override { return four_k_ ? "mifareplus4k" : "mifareplus2k"; }
    std::array<uint8_t, 2> Atqa() const override { return {0x44, 0x00}; }
    uint8_t FinalSak() const override {
        if (level == 1)
            return four_k_ ? 0x18 : 0x08;
        if (level == 2)
            return four_k_ ? 0x11 : 0x10;
        return 0x20;
    }
    Bytes Ats() const override { return Bytes{0x0C, 0x75, 0x77, 0x80, 0x02, 0xC1, 0x05, 0x2F, 0x2F, 0x01, 0xBC, 0xD6}; }

    int Blocks() const { return int(mem_.size()); }
    static int SectorOf(int b) { return b < 128 ? b / 4 : 32 + (b - 128) / 16; }

    // A key of the card (sector keys, level switch keys, card keys); unwritten keys are all 0xFF.
    Block Key(uint16_t bnr) const {
        auto it = keys_.find(bnr);
        if (it != keys_.end())
            return it->second;
        Block b;
        b.fill(0xFF);
        return b;
    }
    static bool IsKey(uint16_t bnr) { return (bnr >= 0x4000 && bnr <= 0x404F) || (bnr >= 0x9000 && bnr <= 0x9004); }

    uint8_t WritePerso(uint16_t bnr, const uint8_t *d) {
        if (level != 0)
            return status::NotSupported;
        Block b;
        std::copy(d, d + 16, b.begin());
        if (bnr < mem_.size())
            mem_[bnr] = b;
        else if (IsKey(bnr))
            keys_[bnr] = b;
        else if (bnr >= 0xB000 && bnr <= 0xB003)
            config_[bnr] = b;
        else
            return status::ParamRange;
        return status::Ok;
    }
    uint8_t CommitPerso() {
        if (level != 0)
            return status::NotSupported;
        level = 1;
        return status::Ok;
    }
    uint8_t Auth(uint16_t bnr, const uint8_t *key, bool follow) {
        if (follow && !auth_)
            return status::NotAuthenticated;
        Block want = Key(bnr);
        if (!IsKey(bnr))
            return status::ParamRange;
        if (!std::equal(key, key + 16, want.begin())) {
            auth_.reset();
            return status::NoAuth;
        }
        if (bnr == 0x9002 || bnr == 0x9003) {  // level switch
            int target = bnr == 0x9002 ? 2 : 3;
            if (target <= level)
                return status::NotSupported;
            level = target;
            auth_.reset();
            return status::Ok;
        }
        if (level != 3)
            return status::NotSupported;
        auth_ = bnr;
        return status::Ok;
    }
    void ResetAuth() { auth_.reset(); }
    // Whether the open authentication covers data block b.
    uint8_t CheckBlock(int b) const {
        if (level != 3)
            return status::NotSupported;
        if (b < 0 || b >= Blocks())
            return status::ParamRange;
        if (!auth_ || *auth_ < 0x4000 || *auth_ > 0x404F || (*auth_ - 0x4000) / 2 != SectorOf(b))
            return status::NotAuthenticated;
        return status::Ok;
    }
    uint8_t Read(int b, int n, Bytes *out) const {
        for (int i = b; i < b + n; ++i)
            if (uint8_t s = CheckBlock(i))
                return s;
        for (int i = b; i < b + n; ++i)
            out->insert(out->end(), mem_[size_t(i)].begin(), mem_[size_t(i)].end());
        return status::Ok;
    }
    uint8_t Write(int b, const uint8_t *d) {
        if (uint8_t s = CheckBlock(b))
            return s;
        std::copy(d, d + 16, mem_[size_t(b)].begin());
        return status::Ok;
    }
    static Block ValueBlock(int32_t v, uint8_t addr) {
        Block b{};
        for (int i = 0; i < 4; ++i) {
            b[size_t(i)] = b[size_t(8 + i)] = uint8_t(uint32_t(v) >> (8 * i));
            b[size_t(4 + i)] = uint8_t(~b[size_t(i)]);
        }
        b[12] = b[14] = addr;
        b[13] = b[15] = uint8_t(~addr);
        return b;
    }
    std::optional<int32_t> ValueOf(int b) const {
        const Block &m = mem_[size_t(b)];
        for (int i = 0; i < 4; ++i)
            if (m[size_t(i)] != m[size_t(8 + i)] || uint8_t(~m[size_t(i)]) != m[size_t(4 + i)])
                return std::nullopt;
        return int32_t(GetLe32(m.data()));
    }
    // type 0-7 as the reader command numbers them.
    uint8_t Value(int b, uint8_t type, int32_t operand, int32_t *out) {
        if (uint8_t s = CheckBlock(b))
            return s;
        if (type == 0) {
            mem_[size_t(b)] = ValueBlock(operand, uint8_t(b));
            return status::Ok;
        }
        if (type == 4) {
            if (!buffer_)
                return status::ValueError;
            mem_[size_t(b)] = ValueBlock(*buffer_, uint8_t(b));
            buffer_.reset();
            return status::Ok;
        }
        auto v = ValueOf(b);
        if (!v)
            return status::ValueError;
        switch (type) {
            case 1:
                *out = *v;
                return status::Ok;
            case 5:
                buffer_ = *v;
                return status::Ok;
            case 2:
            case 6:
            case 3:
            case 7: {
                int64_t r = int64_t(*v) + ((type == 2 || type == 6) ? int64_t(operand) : -int64_t(operand));
                if (r > INT32_MAX || r < INT32_MIN)
                    return status::ValueError;
                if (type >= 6)
                    mem_[size_t(b)] = ValueBlock(int32_t(r), uint8_t(b));
                else
                    buffer_ = int32_t(r);
                return status::Ok;
            }
            default:
                return status::ParamRange;
        }
    }
    void SetKey(uint16_t bnr, const Block &k) { keys_[bnr] = k; }

    // Auto-read under the reader's 19-byte MIFARE Plus setting: byte 0 mode (0 the UID, 1 a block
    // read in level 3 with key A of its sector, 2 with key B), bytes 1-2 the block number (least
    // significant byte first), bytes 3-18 the AES sector key. Read on a copy of the card, so that
    // its open authentication stays as it was; nothing when the read fails.
    std::optional<Bytes> ReportData(const ReaderState &st) const override {
        const auto &set = st.parts.plus_auto_read;
        uint8_t mode = set[0];
        if (mode == 0)
            return ReportedUid(st);
        if (mode > 2)
            return std::nullopt;
        int block = set[1] | set[2] << 8;
        if (block >= Blocks())
            return std::nullopt;
        MifarePlusCard copy(*this);
        Bytes data;
        uint16_t keyBnr = uint16_t(0x4000 + 2 * SectorOf(block) + (mode == 2));
        if (copy.Auth(keyBnr, &set[3], false) || copy.Read(block, 1, &data))
            return std::nullopt;
        return data;
    }
    Block &Raw(int b) { return mem_.at(size_t(b)); }

    int level = 0;

protected:
    void OnLayer4End() override {
        auth_.reset();
        buffer_.reset();
    }
    void SaveJson(nlohmann::json &j) const override {
        j["level"] = level;
        j["authenticated"] = auth_ ? int(*auth_) : -1;
        // Data blocks that hold anything, in the layout of a card description ({"4": "32 hex digits"}).
        nlohmann::json blocks = nlohmann::json::object();
        for (size_t b = 0; b < mem_.size(); ++b)
            if (std::any_of(mem_[b].begin(), mem_[b].end(), [](uint8_t v) { return v != 0; }))
                blocks[std::to_string(b)] = ToHex(Bytes(mem_[b].begin(), mem_[b].end()));
        j["blocks"] = blocks;
    }

private:
    bool four_k_;
    std::vector<Block> mem_;
    std::map<uint16_t, Block> keys_, config_;
    std::optional<uint16_t> auth_;
    std::optional<int32_t> buffer_;
};

uint16_t Bnr(const Bytes &p, size_t at) {
    return uint16_t(p[at] | p[at + 1] << 8);
}

MifarePlusCard *Plus(Context &c, uint8_t cid) {
    return dynamic_cast<MifarePlusCard *>(Layer4(c.st, cid));
}

// A card command with a payload of exactly `size` bytes on the card of the CID in byte 0.
Handler PlusCommand(size_t size, std::function<Bytes(Context &, MifarePlusCard &)> op) {
    return [size, op](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != size)
            return Status(status::ParamRange);
        MifarePlusCard *card = Plus(c, c.p()[0]);
        if (!card)
            return Status(status::NoCard);
        return op(c, *card);
    };
}

}  // namespace

void RegisterMifarePlus(CommandTable &t) {
    const std::string f = "mifare-plus";
    t.Add(0x50, "MF_Plus_WritePerso", f, PlusCommand(19, [](Context &c, MifarePlusCard &m) {
              return Status(m.WritePerso(Bnr(c.p(), 1), &c.p()[3]));
          }));
    t.Add(0x51, "MF_Plus_CommitPerso", f,
          PlusCommand(1, [](Context &, MifarePlusCard &m) { return Status(m.CommitPerso()); }));
    t.Add(0x52, "MF_Plus_SL1AESAuth", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 16)
            return Status(status::ParamRange);
        auto *m = dynamic_cast<MifarePlusCard *>(ActiveCard(c.st));
        if (!m)
            return Status(status::NoCard);
        if (m->level != 1)
            return Status(status::NotSupported);
        Block k = m->Key(0x9004);
        return Status(std::equal(k.begin(), k.end(), c.p().begin()) ? status::Ok : status::NoAuth);
    });
    t.Add(0x53, "MF_Plus_SL2AESAuth", f, [](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() != 24)
            return Status(status::ParamRange);
        auto *m = dynamic_cast<MifarePlusCard *>(ActiveCard(c.st));
        if (!m)
            return Status(status::NoCard);
        if (m->level != 2)
            return Status(status::NotSupported);
        uint16_t bnr = Bnr(p, 0);
        Block k = m->Key(bnr);
        if (!MifarePlusCard::IsKey(bnr) || !std::equal(k.begin(), k.end(), p.begin() + 2))
            return Status(status::NoAuth);
        // The MIFARE key for the following Classic authentication, as the reader derives it.
        Bytes r{status::Ok};
        for (int i = 0; i < 6; ++i)
            r.push_back(uint8_t(p[size_t(18 + i)] ^ k[size_t(i)]));
        return r;
    });
    t.Add(0x54, "MF_Plus_FirstAuth", f, PlusCommand(19, [](Context &c, MifarePlusCard &m) {
              return Status(m.Auth(Bnr(c.p(), 1), &c.p()[3], false));
          }));
    t.Add(0x55, "MF_Plus_FollowAuth", f, PlusCommand(20, [](Context &c, MifarePlusCard &m) {
              return Status(m.Auth(Bnr(c.p(), 2), &c.p()[4], true));
          }));
    t.Add(0x56, "MF_Plus_SL3ResetAuth", f, PlusCommand(1, [](Context &, MifarePlusCard &m) {
              m.ResetAuth();
              return Status(status::Ok);
          }));
    t.Add(0x57, "MF_Plus_SL3Read", f, PlusCommand(8, [](Context &c, MifarePlusCard &m) {
              const Bytes &p = c.p();
              if (p[4] == 0 || p[4] > 15)
                  return Status(status::ParamRange);
              Bytes data;
              if (uint8_t s = m.Read(Bnr(p, 2), p[4], &data))
                  return Status(s);
              Bytes r{status::Ok};
              r.insert(r.end(), data.begin(), data.end());
              return r;
          }));
    t.Add(0x58, "MF_Plus_SL3Write", f,
          PlusCommand(22, [](Context &c, MifarePlusCard &m) { return Status(m.Write(Bnr(c.p(), 2), &c.p()[6])); }));
    t.Add(0x59, "MF_Plus_SL3Value", f, [](Context &c) -> std::optional<Bytes> {
        const Bytes &p = c.p();
        if (p.size() < 5)
            return Status(status::ParamRange);
        uint8_t type = p[3];
        bool operand = type == 0 || type == 2 || type == 3 || type == 6 || type == 7;
        if (type > 7 || p.size() != (operand ? 9u : 5u))
            return Status(status::ParamRange);
        MifarePlusCard *m = Plus(c, p[0]);
        if (!m)
            return Status(status::NoCard);
        int32_t v = operand ? int32_t(GetLe32(p, 5)) : 0, out = 0;
        if (uint8_t s = m->Value(Bnr(p, 1), type, v, &out))
            return Status(s);
        if (type != 1)
            return Status(status::Ok);
        return Bytes{status::Ok, uint8_t(out), uint8_t(out >> 8), uint8_t(out >> 16), uint8_t(uint32_t(out) >> 24)};
    });
    t.Add(0x5A, "MF_Plus_AutoReadSetting", f, [](Context &c) -> std::optional<Bytes> {
        if (c.p().size() != 19)
            return Status(status::ParamRange);
        std::copy(c.p().begin(), c.p().end(), c.st.parts.plus_auto_read.begin());
        return Status(status::Ok);
    });
    t.Add(0x5B, "MF_Plus_GetAutoReadSetting", f, [](Context &c) -> std::optional<Bytes> {
        if (!c.p().empty())
            return Status(status::ParamRange);
        Bytes r{status::Ok};
        r.insert(r.end(), c.st.parts.plus_auto_read.begin(), c.st.parts.plus_auto_read.end());
        return r;
    });
}

std::shared_ptr<Card> MakeMifarePlus(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "04C1C2C3C4C5C6"));
    if (!uid || (uid->size() != 4 && uid->size() != 7))
        throw std::invalid_argument("uid: 4 or 7 bytes of hex expected");
    bool fourK = cfg.value("type", "") == "mifareplus4k";
    auto card = std::make_shared<MifarePlusCard>(*uid, fourK);
    int level = cfg.value("level", 0);
    if (level < 0 || level > 3)
        throw std::invalid_argument("level: 0-3 expected");
    card->level = level;
    if (cfg.contains("blocks"))
        for (auto it = cfg["blocks"].begin(); it != cfg["blocks"].end(); ++it) {
            int b = std::stoi(it.key());
            auto d = FromHex(it.value().get<std::string>());
            if (b < 0 || b >= card->Blocks() || !d || d->size() != 16)
                throw std::invalid_argument("blocks: block number -> 16 bytes of hex");
            std::copy(d->begin(), d->end(), card->Raw(b).begin());
        }
    if (cfg.contains("keys"))
        for (auto it = cfg["keys"].begin(); it != cfg["keys"].end(); ++it) {
            unsigned long bnr = std::stoul(it.key(), nullptr, 16);
            auto k = FromHex(it.value().get<std::string>());
            if (!MifarePlusCard::IsKey(uint16_t(bnr)) || !k || k->size() != 16)
                throw std::invalid_argument("keys: block number in hex (4000-404F, 9000-9004) -> 16 bytes of hex");
            Block b;
            std::copy(k->begin(), k->end(), b.begin());
            card->SetKey(uint16_t(bnr), b);
        }
    return card;
}

}  // namespace qxsim
