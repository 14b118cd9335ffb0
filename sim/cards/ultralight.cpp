#include "ultralight.h"

#include <stdexcept>

#include "../core/frame.h"
#include "../core/reader_state.h"

namespace qxsim {

UltralightCard::UltralightCard(Bytes uid7) : Card(std::move(uid7)) {
    const Bytes &u = Uid();
    if (u.size() != 7)
        throw std::invalid_argument("an Ultralight UID has 7 bytes");
    pages_[0] = {u[0], u[1], u[2], uint8_t(0x88 ^ u[0] ^ u[1] ^ u[2])};
    pages_[1] = {u[3], u[4], u[5], u[6]};
    pages_[2] = {uint8_t(u[3] ^ u[4] ^ u[5] ^ u[6]), 0x48, 0x00, 0x00};
}

// Lock byte 0 (page 2, byte 2): bit 0 freezes the OTP lock bit, bit 1 the lock bits of pages 4-9,
// bit 2 those of pages 10-15; bit 3 locks page 3 (OTP), bits 4-7 pages 4-7.
// Lock byte 1 (page 2, byte 3): bits 0-7 lock pages 8-15.
bool UltralightCard::PageLocked(int page) const {
    uint8_t l0 = pages_[2][2], l1 = pages_[2][3];
    if (page == 3)
        return l0 & 0x08;
    if (page >= 4 && page <= 7)
        return l0 >> page & 1;
    if (page >= 8 && page <= 15)
        return l1 >> (page - 8) & 1;
    return page < 3;  // UID pages are read-only; page 2 has its own rules
}

uint8_t UltralightCard::Write(int page, const uint8_t *d) {
    if (page < 2 || page >= kPages)
        return kNak;
    Page &p = pages_[size_t(page)];
    if (page == 2) {
        uint8_t l0 = p[2];
        // Bits whose block-lock bit is set can no longer change.
        uint8_t frozen0 = uint8_t((l0 & 0x01 ? 0x08 : 0) | (l0 & 0x02 ? 0xF0 : 0));
        uint8_t frozen1 = uint8_t((l0 & 0x02 ? 0x03 : 0) | (l0 & 0x04 ? 0xFC : 0));
        p[2] = uint8_t(p[2] | (d[2] & ~frozen0));
        p[3] = uint8_t(p[3] | (d[3] & ~frozen1));
        return kAck;  // bytes 0-1 (BCC1, internal) are not writable
    }
    if (PageLocked(page))
        return kNak;
    if (page == 3) {
        for (int i = 0; i < 4; ++i)
            p[size_t(i)] |= d[i];  // one-time programmable: bits only set
        return kAck;
    }
    std::copy(d, d + 4, p.begin());
    return kAck;
}

std::optional<CardAnswer> UltralightCard::Exchange(const Bytes &f, bool crc) {
    if (!crc)
        return std::nullopt;  // frames of the active card carry a CRC
    if (f.size() == 2 && f[0] == 0x30) {
        if (f[1] >= kPages)
            return CardAnswer::Nibble(kNak);
        Bytes r(4 * sizeof(Page));
        for (size_t i = 0; i < 4; ++i) {
            const Page &p = pages_[(f[1] + i) % kPages];  // reading wraps past the last page
            std::copy(p.begin(), p.end(), r.begin() + long(i * sizeof(Page)));
        }
        return CardAnswer{r};
    }
    if (f.size() == 6 && f[0] == 0xA2)
        return CardAnswer::Nibble(Write(f[1], f.data() + 2));
    return CardAnswer::Nibble(kNak);
}

void UltralightCard::SaveJson(nlohmann::json &j) const {
    nlohmann::json pages = nlohmann::json::array();
    for (const auto &p : pages_)
        pages.push_back(ToHex(p.data(), p.size()));
    j["pages"] = pages;
}

std::optional<Bytes> UltralightCard::ReportData(const ReaderState &st) const {
    if (st.Setting(1) != 0)
        return std::nullopt;
    return ReportedUid(st);
}

std::shared_ptr<Card> MakeUltralight(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "04A1B2C3D4E5F6"));
    if (!uid)
        throw std::invalid_argument("uid is not hex");
    auto card = std::make_shared<UltralightCard>(*uid);
    if (cfg.contains("pages")) {
        const auto &pages = cfg["pages"];
        auto put = [&](int n, const std::string &hex) {
            auto b = FromHex(hex);
            if (!b || b->size() != 4 || n < 0 || n >= UltralightCard::kPages)
                throw std::invalid_argument("page " + std::to_string(n) + ": 4 bytes of hex expected");
            std::copy(b->begin(), b->end(), card->Raw(n).begin());
        };
        if (pages.is_array()) {
            for (size_t i = 0; i < pages.size(); ++i)
                put(int(i), pages[i].get<std::string>());
        } else {
            for (auto it = pages.begin(); it != pages.end(); ++it)
                put(std::stoi(it.key()), it.value().get<std::string>());
        }
    }
    return card;
}

}  // namespace qxsim
