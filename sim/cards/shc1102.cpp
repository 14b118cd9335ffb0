// SHC1102 memory cards: an ISO 14443-A card with 18 pages of 4 bytes reached through the reader's
// transparent exchange. Pages 0-1 hold CID, MID and UID (read only), 2-11 free data, page 8 the
// 4-byte key (reads as zeros, written only after authentication), 12-17 data that needs the key.
// Frames: 80 08 key (authenticate), 30 page (read 4 bytes), A0 page then the 4 data bytes (write,
// each acknowledged), 50 00 (halt, acknowledged). Acknowledge 0x0A, refusal 0x00 (4-bit answers).
#include <stdexcept>

#include "families.h"

namespace qxsim {

namespace {

class Shc1102Card : public Card {
public:
    static constexpr int kPages = 18;
    static constexpr int kKeyPage = 8;

    explicit Shc1102Card(Bytes uid4) : Card(std::move(uid4)) {
        for (int i = 0; i < 4; ++i)
            pages_[1][size_t(i)] = Uid()[size_t(i)];
        pages_[0] = {0x11, 0x02, 0x00, 0x01};  // CID and MID
    }
    std::string Type() const override { return "shc1102"; }
    std::array<uint8_t, 2> Atqa() const override { return {0x04, 0x00}; }
    uint8_t FinalSak() const override { return 0x00; }
    std::array<uint8_t, 4> &Page(int n) { return pages_.at(size_t(n)); }

protected:
    std::optional<Bytes> HaltAnswer() const override { return Bytes{kAck}; }
    // The card takes its commands right after a request: it has no anticollision of its own.
    bool TakesCommandsWhenReady() const override { return true; }
    void OnSessionEnd() override {
        auth_ = false;
        write_page_ = -1;
    }
    std::optional<CardAnswer> Exchange(const Bytes &f, bool crc) override {
        if (!crc)
            return std::nullopt;
        if (write_page_ >= 0) {  // second frame of a write: the data
            int page = write_page_;
            write_page_ = -1;
            if (f.size() != 4)
                return CardAnswer::Nibble(kNak);
            std::copy(f.begin(), f.end(), pages_[size_t(page)].begin());
            return CardAnswer::Nibble(kAck);
        }
        if (f.size() == 6 && f[0] == 0x80 && f[1] == 0x08) {
            auth_ = std::equal(f.begin() + 2, f.end(), pages_[kKeyPage].begin());
            return CardAnswer::Nibble(auth_ ? kAck : kNak);
        }
        if (f.size() == 2 && f[0] == 0x30) {
            if (f[1] >= kPages || (f[1] >= 12 && !auth_))
                return CardAnswer::Nibble(kNak);
            if (f[1] == kKeyPage)
                return CardAnswer{Bytes(4, 0x00)};
            return CardAnswer{Bytes(pages_[f[1]].begin(), pages_[f[1]].end())};
        }
        if (f.size() == 2 && f[0] == 0xA0) {
            int page = f[1];
            if (page < 2 || page >= kPages || ((page == kKeyPage || page >= 12) && !auth_))
                return CardAnswer::Nibble(kNak);
            write_page_ = page;
            return CardAnswer::Nibble(kAck);
        }
        return CardAnswer::Nibble(kNak);
    }
    void SaveJson(nlohmann::json &j) const override {
        Bytes all;
        for (const auto &p : pages_)
            all.insert(all.end(), p.begin(), p.end());
        j["pages"] = ToHex(all);
        j["authenticated"] = auth_;
    }

private:
    static constexpr uint8_t kNak = 0x00;
    std::array<std::array<uint8_t, 4>, kPages> pages_{};
    bool auth_ = false;
    int write_page_ = -1;
};

}  // namespace

std::shared_ptr<Card> MakeShc1102(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "5A6B7C8D"));
    if (!uid || uid->size() != 4)
        throw std::invalid_argument("uid: 4 bytes of hex expected");
    auto card = std::make_shared<Shc1102Card>(*uid);
    auto key = FromHex(cfg.value("key", "A0A1A2A3"));
    if (!key || key->size() != 4)
        throw std::invalid_argument("key: 4 bytes of hex expected");
    std::copy(key->begin(), key->end(), card->Page(Shc1102Card::kKeyPage).begin());
    return card;
}

}  // namespace qxsim
