// MIFARE Ultralight: 16 pages of 4 bytes, a 7-byte UID on two cascade levels, the OTP page and the
// lock bytes. Reached through the reader's transparent exchange (READ 0x30, WRITE 0xA2).
#pragma once

#include "card.h"

namespace qxsim {

class UltralightCard : public Card {
public:
    using Page = std::array<uint8_t, 4>;
    static constexpr int kPages = 16;

    explicit UltralightCard(Bytes uid7);

    std::string Type() const override { return "ultralight"; }
    std::array<uint8_t, 2> Atqa() const override { return {0x44, 0x00}; }
    uint8_t FinalSak() const override { return 0x00; }

    Page &Raw(int page) { return pages_.at(size_t(page)); }
    const Page &Raw(int page) const { return pages_.at(size_t(page)); }
    bool PageLocked(int page) const;

    static constexpr uint8_t kNak = 0x00;

    // Auto-read: the UID; a MIFARE block read (settings byte 1) fails on an Ultralight.
    std::optional<Bytes> ReportData(const ReaderState &st) const override;

protected:
    std::optional<CardAnswer> Exchange(const Bytes &frame, bool crc) override;
    void SaveJson(nlohmann::json &j) const override;

private:
    uint8_t Write(int page, const uint8_t *d);
    std::array<Page, kPages> pages_{};
};

std::shared_ptr<Card> MakeUltralight(const nlohmann::json &cfg);

}  // namespace qxsim
