/*
 * Reads, writes and formats the NDEF area spread over a Classic card's sectors. Read and Write
 * first ask NdefSectors which sectors the MAD assigns to NDEF, then treat their data blocks, in
 * that order and without the trailers, as one run of TLV bytes. Format uses the same lookup to
 * recognise a card that is already laid out. Block access works on the sector authenticated last,
 * so each sector is opened before its blocks are touched.
 */
#include "classic.h"

#include <algorithm>

#include "../tlv.h"
#include "mad.h"

namespace ndef {

namespace {

constexpr uint8_t kKeyA = 0x60;
constexpr uint8_t kTransportKey[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kMadAvailable = 0x80;  // general purpose byte: DA, the card has a MAD
constexpr int kMad2Sector = 16;
// Access bits of the MAD sectors (data: read with A or B, write with B) and of the NDEF sectors
// (data: read and write with A or B); in both, key B alone changes the trailer.
constexpr uint8_t kMadAccess[3] = {0x78, 0x77, 0x88};
// The chip stores each access bit twice, once inverted, and blocks a sector for good when the
// copies disagree; change the three bytes only as a set.
constexpr uint8_t kNdefAccess[3] = {0x7F, 0x07, 0x88};
constexpr uint8_t kNdefGpb = 0x40;  // mapping version 1.0, read and write granted

using Block = std::array<uint8_t, 16>;

// A trailer is key A in bytes 0-5, access bits in 6-8, the general purpose byte in 9 and key B in
// 10-15. Key B stays the transport key, and with the access bits used here it is the key that can
// change the trailer later.
Block Trailer(const uint8_t *keyA, const uint8_t *access, uint8_t gpb) {
    Block t{};
    std::copy(keyA, keyA + 6, t.begin());
    std::copy(access, access + 3, t.begin() + 6);
    t[9] = gpb;
    std::copy(kTransportKey, kTransportKey + 6, t.begin() + 10);
    return t;
}

std::string SectorText(int sector) {
    return "sector " + std::to_string(sector);
}

}  // namespace

Status ClassicMapping::Open(int sector, const uint8_t *key, const char *keyName) {
    if (int32_t r = card_.Authenticate(sector, kKeyA, key); r != 0)
        return CardFailed(SectorText(sector) + " does not open with " + keyName, r);
    return Status{};
}

// The NDEF sectors that the MAD lists, in order.
Result<std::vector<int>> ClassicMapping::NdefSectors() {
    using R = Result<std::vector<int>>;
    auto noMad = [](const std::string &why) { return R::Fail(Code::kNoNdef, "no MAD: " + why); };
    if (Status s = Open(0, mad::kKeyA, "the public MAD key"); !s)
        return noMad(s.error);
    Bytes mad1(32);
    Block trailer{};
    if (int32_t r = card_.ReadBlock(3, trailer.data()); r != 0)
        return FailWith<std::vector<int>>(CardFailed("read the trailer of sector 0", r));
    if (!(trailer[9] & kMadAvailable))
        return noMad("the general purpose byte of sector 0 does not announce one");
    for (int b = 0; b < 2; ++b) {
        if (int32_t r = card_.ReadBlock(1 + b, mad1.data() + size_t(b) * 16); r != 0)
            return FailWith<std::vector<int>>(CardFailed("read the MAD", r));
    }
    auto aids = mad::Parse(mad1);
    if (!aids)
        return noMad(aids.error);
    std::vector<int> sectors;
    // An entry's position gives its sector: the 15 entries of the first MAD stand for sectors
    // 1-15, the 23 of the second for 17-39. Sector 16 holds the second MAD and has no entry.
    auto collect = [&](const auto &list, int firstSector) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i][0] == mad::kNdefAid[0] && list[i][1] == mad::kNdefAid[1])
                sectors.push_back(firstSector + int(i));
        }
    };
    collect(aids.value, 1);
    // The low two bits of the general purpose byte give the MAD version; a 4K card at version 1 is
    // searched in sectors 1-15 alone.
    if (card_.Sectors() > kMad2Sector && (trailer[9] & 3) == 2) {
        if (Status s = Open(kMad2Sector, mad::kKeyA, "the public MAD key"); !s)
            return noMad(s.error);
        Bytes mad2(48);
        for (int b = 0; b < 3; ++b) {
            if (int32_t r = card_.ReadBlock(64 + b, mad2.data() + size_t(b) * 16); r != 0)
                return FailWith<std::vector<int>>(CardFailed("read the MAD of sector 16", r));
        }
        auto more = mad::Parse(mad2);
        if (!more)
            return noMad(more.error);
        collect(more.value, kMad2Sector + 1);
    }
    if (sectors.empty())
        return R::Fail(Code::kNoNdef, "the MAD lists no NDEF sector");
    R r;
    r.value = std::move(sectors);
    return r;
}

Result<Bytes> ClassicMapping::Read() {
    auto sectors = NdefSectors();
    if (!sectors)
        return FailWith<Bytes>(StatusOf(sectors));
    Bytes area;
    for (int sector : sectors.value) {
        if (Status s = Open(sector, mad::kNdefKeyA, "the public NDEF key"); !s)
            return FailWith<Bytes>(s);
        for (int b = 0; b + 1 < Blocks(sector); ++b) {
            Block block{};
            if (int32_t r = card_.ReadBlock(FirstBlock(sector) + b, block.data()); r != 0)
                return FailWith<Bytes>(CardFailed("read block " + std::to_string(FirstBlock(sector) + b), r));
            area.insert(area.end(), block.begin(), block.end());
        }
        // Tried after each sector, so a short message needs no further authentication. kMalformed
        // is taken to mean that the TLV may run on into the next sector.
        auto message = FindMessage(area);
        if (message || message.code != Code::kMalformed)
            return message;  // complete, or no NDEF TLV before a terminator
    }
    return FindMessage(area);
}

Status ClassicMapping::Write(const Bytes &message) {
    auto sectors = NdefSectors();
    if (!sectors)
        return StatusOf(sectors);
    size_t capacity = 0;
    // The trailer does not count: a 1K card with sectors 1-15 for NDEF offers 15 * 48 = 720 bytes.
    for (int sector : sectors.value)
        capacity += size_t(Blocks(sector) - 1) * 16;
    auto area = BuildArea({}, message, capacity);
    if (!area)
        return StatusOf(area);
    Bytes &bytes = area.value;
    // Blocks are written whole, so 50 bytes grow to 64 with zeros. The capacity is a multiple of
    // 16, so rounding up does not take a fitting area past it.
    bytes.resize((bytes.size() + 15) / 16 * 16, 0);
    size_t at = 0;
    for (size_t i = 0; i < sectors.value.size() && at < bytes.size(); ++i) {
        const int sector = sectors.value[i];
        if (Status s = Open(sector, mad::kNdefKeyA, "the public NDEF key"); !s)
            return s;
        Block trailer{};
        if (int32_t r = card_.ReadBlock(FirstBlock(sector) + Blocks(sector) - 1, trailer.data()); r != 0)
            return CardFailed("read the trailer of " + SectorText(sector), r);
        // The low two bits are the write access; zero, as in kNdefGpb, grants it.
        if ((trailer[9] & 0x03) != 0)
            return Status::Fail(Code::kReadOnly, SectorText(sector) + " is marked read-only for NDEF");
        for (int b = 0; b + 1 < Blocks(sector) && at < bytes.size(); ++b, at += 16) {
            if (int32_t r = card_.WriteBlock(FirstBlock(sector) + b, bytes.data() + at); r != 0)
                return CardFailed("write block " + std::to_string(FirstBlock(sector) + b), r);
        }
    }
    return Status{};
}

// Every sector opens with the transport key and its data blocks hold nothing (block 0 aside).
Status ClassicMapping::CheckBlank(std::vector<std::string> *) {
    for (int sector = 0; sector < card_.Sectors(); ++sector) {
        if (card_.Authenticate(sector, kKeyA, kTransportKey) != 0)
            return Status::Fail(Code::kNotBlank, SectorText(sector) + " does not open with the transport key");
        // Block 0 holds manufacturer data even on a blank card, and the trailer holds keys, so
        // neither is checked.
        for (int b = sector == 0 ? 1 : 0; b + 1 < Blocks(sector); ++b) {
            Block block{};
            const int n = FirstBlock(sector) + b;
            if (int32_t r = card_.ReadBlock(n, block.data()); r != 0)
                return CardFailed("read block " + std::to_string(n), r);
            if (std::any_of(block.begin(), block.end(), [](uint8_t v) { return v != 0; }))
                return Status::Fail(Code::kNotBlank, "block " + std::to_string(n) + " holds data");
        }
    }
    return Status{};
}

Status ClassicMapping::WriteLayout(std::vector<std::string> *notes) {
    const bool fourK = card_.Sectors() > kMad2Sector;
    auto write = [&](int block, const uint8_t *data) {
        const int32_t r = card_.WriteBlock(block, data);
        return r == 0 ? Status{} : CardFailed("write block " + std::to_string(block), r);
    };
    for (int sector = 0; sector < card_.Sectors(); ++sector) {
        if (Status s = Open(sector, kTransportKey, "the transport key"); !s)
            return s;
        const int first = FirstBlock(sector), trailerBlock = first + Blocks(sector) - 1;
        const bool madSector = sector == 0 || (fourK && sector == kMad2Sector);
        Block trailer{};
        if (madSector) {
            // Two leading bytes and 15 entries of two bytes make 32 bytes, blocks 1-2 of sector 0;
            // 23 entries make 48, blocks 64-66.
            std::vector<std::array<uint8_t, 2>> aids(sector == 0 ? 15 : 23, {mad::kNdefAid[0], mad::kNdefAid[1]});
            const Bytes bytes = mad::Build(sector == 0 ? 0x01 : 0x00, aids);
            for (size_t b = 0; b < bytes.size() / 16; ++b) {
                if (Status s = write(first + (sector == 0 ? 1 : 0) + int(b), bytes.data() + b * 16); !s)
                    return s;
            }
            // Both values contain kMadAvailable and differ in the version bits, 1 or 2, which
            // NdefSectors tests before it reads sector 16.
            trailer = Trailer(mad::kKeyA, kMadAccess, uint8_t(fourK ? 0xC2 : 0xC1));
        } else {
            if (sector == 1) {
                // A zero-length NDEF TLV and a terminator, so that the first NDEF sector holds an
                // empty message; the other 13 bytes are zero.
                const Block empty{tlv::kNdef, 0x00, tlv::kTerminator};
                if (Status s = write(first, empty.data()); !s)
                    return s;
            }
            trailer = Trailer(mad::kNdefKeyA, kNdefAccess, kNdefGpb);
        }
        // The trailer goes last: it replaces the transport key as key A, and in a MAD sector it
        // leaves the data writable with key B only.
        if (Status s = write(trailerBlock, trailer.data()); !s)
            return s;
        notes->push_back("wrote the trailer of " + SectorText(sector) + (madSector ? " (MAD" : " (NDEF") +
                         " sector: public key A, access bits " + (madSector ? "787788" : "7F0788") + ")");
    }
    return Status{};
}

Status ClassicMapping::Format(const FormatOptions &options, std::vector<std::string> *notes) {
    // A card whose MAD lists NDEF sectors keeps its layout and needs no consent, as no trailer is
    // written.
    if (auto sectors = NdefSectors(); sectors) {
        notes->push_back("already formatted: the message is emptied");
        return Write({});
    }
    // Comes before the consent check, so kNeedsConsent is returned only for a card found blank. It
    // opens sector 0 again after NdefSectors may have been refused there, which relies on a failed
    // Authenticate leaving the card ready for the next.
    if (Status s = CheckBlank(notes); !s)
        return s;
    if (!options.writeTrailers)
        return Status::Fail(Code::kNeedsConsent,
                            "formatting writes the trailer (keys and access bits) of every "
                            "sector; allow it with --write-trailers");
    return WriteLayout(notes);
}

}  // namespace ndef
