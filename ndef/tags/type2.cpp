/*
 * Reads, rewrites and formats the TLV area of a page-based tag through card_. LoadHead reads pages
 * 0-3 and judges the CC; LoadArea builds on it to fetch the data area and lists in logical the
 * bytes that no control TLV reserves. Message code works on that logical view, while Write maps
 * the result back to physical positions, plans the pages and checks them all before writing.
 * Format calls LoadHead alone, then either goes through Write or lays down a first CC.
 */
#include "type2.h"

#include <algorithm>
#include <cstring>

#include "../tlv.h"
#include "staged_write.h"

namespace ndef {

namespace {

constexpr uint8_t kMagic = 0xE1;
constexpr size_t kDataStart = 16;  // byte address of page 4
// A fresh CC: version 1.0, 48 bytes of data (pages 4-15), read and write granted.
constexpr uint8_t kFreshCc[4] = {kMagic, 0x10, 0x06, 0x00};

std::string PageText(int page) {
    return "page " + std::to_string(page);
}

}  // namespace

Bytes Type2Mapping::Area::Logical() const {
    Bytes out;
    out.reserve(logical.size());
    for (size_t i : logical)
        out.push_back(physical[i]);
    return out;
}

Status Type2Mapping::LoadHead(Area *area) {
    // One read returns 16 bytes, so the lock bytes and the CC arrive together; head is filled even
    // when the CC is refused, and Format relies on that to inspect page 3.
    if (int32_t r = card_.ReadPages(0, area->head); r != 0)
        return CardFailed("read pages 0-3", r);
    const uint8_t *cc = area->head + 12;
    if (cc[0] != kMagic)
        return Status::Fail(Code::kNoNdef, "no NDEF capability container in page 3");
    if (cc[1] >> 4 != 1)
        return Status::Fail(Code::kUnsupported, "capability container version " + std::to_string(cc[1] >> 4) + "." +
                                                    std::to_string(cc[1] & 15) + " is not supported");
    if (cc[3] >> 4 != 0)
        return Status::Fail(Code::kUnsupported, "the capability container grants no read access");
    return Status{};
}

// The data area, with the bytes that control TLVs reserve taken out of the TLVs' view.
Status Type2Mapping::LoadArea(Area *area) {
    if (Status s = LoadHead(area); !s)
        return s;
    const size_t size = size_t(area->head[14]) * 8;
    // Page numbers go out as one byte. A size byte of 126 gives 1008 bytes and ends on page 255;
    // 127 gives 1016 and would need page 257.
    if (kFirstDataPage + (size + 3) / 4 > 256)
        return Status::Fail(Code::kUnsupported, "the capability container announces " + std::to_string(size) +
                                                    " bytes; pages past 255 cannot be addressed");
    // Each read fills 16 bytes, so the buffer is rounded up for the last one: 24 bytes take 32,
    // and the resize below cuts the surplus.
    area->physical.assign((size + 15) / 16 * 16, 0);
    for (size_t at = 0; at < size; at += 16) {
        const auto page = uint8_t(kFirstDataPage + at / 4);
        if (int32_t r = card_.ReadPages(page, area->physical.data() + at); r != 0)
            return CardFailed("read " + PageText(page), r);
    }
    area->physical.resize(size);
    std::vector<bool> reserved(size, false);
    for (const Tlv &t : LeadingControlTlvs(area->physical)) {
        auto range = ReservedRange(area->physical, t);
        if (!range)
            return StatusOf(range);
        for (size_t a = range.value.first; a < range.value.first + range.value.second; ++a) {
            // Ranges are addresses from the start of the card: with 48 data bytes, address 40 is
            // index 24, and what falls outside the area is ignored.
            if (a >= kDataStart && a - kDataStart < size)
                reserved[a - kDataStart] = true;
        }
    }
    area->logical.clear();
    for (size_t i = 0; i < size; ++i) {
        if (!reserved[i])
            area->logical.push_back(i);
    }
    return Status{};
}

// Static lock bits: page 2 byte 2 bits 3-7 lock pages 3-7, byte 3 bits 0-7 pages 8-15.
bool Type2Mapping::PageLocked(const Area &area, int page) const {
    // A lock0 of 0x10 has bit 4 set and locks page 4; a lock1 of 0x01 locks page 8.
    const uint8_t lock0 = area.head[10], lock1 = area.head[11];
    if (page >= 3 && page <= 7)
        return lock0 >> page & 1;
    if (page >= 8 && page <= 15)
        return lock1 >> (page - 8) & 1;
    // Pages past 15 have no static lock bit; Write turns them down by number.
    return false;
}

Result<Bytes> Type2Mapping::Read() {
    Area area;
    if (Status s = LoadArea(&area); !s)
        return FailWith<Bytes>(s);
    return FindMessage(area.Logical());
}

Status Type2Mapping::Write(const Bytes &message) {
    Area area;
    if (Status s = LoadArea(&area); !s)
        return s;
    if ((area.head[15] & 0x0F) != 0)
        return Status::Fail(Code::kReadOnly, "the capability container marks the tag read-only");
    auto fresh = BuildArea(area.Logical(), message, area.logical.size());
    if (!fresh)
        return StatusOf(fresh);
    // Starting from the bytes just read keeps reserved bytes as they are, since only logical
    // positions are overwritten.
    Bytes wanted = area.physical;
    for (size_t i = 0; i < fresh.value.size(); ++i)
        wanted[area.logical[i]] = fresh.value[i];
    wanted.resize((wanted.size() + 3) / 4 * 4, 0);
    Bytes old = area.physical;
    old.resize(wanted.size(), 0);
    const size_t lengthAt = NdefLengthOffset(fresh.value);
    // lengthAt counts logical bytes and the plan wants a physical index; without an NDEF TLV the
    // end of wanted stands in, which zeroes nothing.
    const auto plan =
        PlanStagedWrite(old, wanted, lengthAt < area.logical.size() ? area.logical[lengthAt] : wanted.size(), 4);
    for (size_t unit : plan.All()) {  // every refusal before the first write
        const int page = kFirstDataPage + int(unit);
        if (PageLocked(area, page))
            return Status::Fail(Code::kReadOnly, PageText(page) + " is locked");
        if (page > kLastWritablePage)
            return Status::Fail(Code::kUnsupported, "the message reaches " + PageText(page) +
                                                        "; the reader writes Ultralight pages up to 15");
    }
    // The cast gives both pairs the same type, which the braced list needs: plan is const, wanted
    // is not.
    for (const auto &[units, bytes] :
         {std::pair{&plan.first, &plan.interim}, std::pair{&plan.second, static_cast<const Bytes *>(&wanted)}}) {
        for (size_t unit : *units) {
            const int page = kFirstDataPage + int(unit);
            if (int32_t r = card_.WritePage(uint8_t(page), bytes->data() + unit * 4); r != 0)
                return CardFailed("write " + PageText(page), r);
        }
    }
    return Status{};
}

Status Type2Mapping::Format(const FormatOptions &, std::vector<std::string> *notes) {
    Area area;
    Status head = LoadHead(&area);
    if (head.code == Code::kOk) {
        notes->push_back("already formatted: the message is emptied");
        return Write({});
    }
    if (head.code != Code::kNoNdef)
        return head;
    const uint8_t *cc = area.head + 12;
    if (std::any_of(cc, cc + 4, [](uint8_t b) { return b != 0; }))
        return Status::Fail(Code::kNotBlank,
                            "page 3 (one-time programmable) already holds other bits; it cannot "
                            "take a capability container");
    // Checked ahead of the first write because bits set in page 3 cannot be cleared again.
    if (PageLocked(area, 3) || PageLocked(area, kFirstDataPage))
        return Status::Fail(Code::kReadOnly, "page 3 or 4 is locked");
    if (int32_t r = card_.WritePage(3, kFreshCc); r != 0)
        return CardFailed("write the capability container (page 3)", r);
    const uint8_t empty[4] = {tlv::kNdef, 0x00, tlv::kTerminator, 0x00};
    if (int32_t r = card_.WritePage(kFirstDataPage, empty); r != 0)
        return CardFailed("write " + PageText(kFirstDataPage), r);
    notes->push_back("wrote the capability container E1 10 06 00 (48 bytes of NDEF area)");
    return Status{};
}

}  // namespace ndef
