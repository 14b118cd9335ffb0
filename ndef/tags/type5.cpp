/*
 * Reads, rewrites and formats the TLV area of a tag addressed in blocks of four bytes. LoadArea
 * first calls LoadGeometry, then takes the CC and the data area into the layout's memory, which
 * holds the card from block 0 on. Read hands the area to FindMessage; Write and Format each build
 * a wanted image of the card's start and leave the difference to WriteBlocks, which compares it
 * with that memory, checks the locks and writes. LoadArea must therefore have filled the memory
 * before WriteBlocks runs.
 */
#include "type5.h"

#include <algorithm>
#include <cstring>

#include "../tlv.h"
#include "staged_write.h"

namespace ndef {

namespace {

constexpr uint8_t kMagic = 0xE1, kMagicLong = 0xE2;
constexpr uint8_t kHasDsfid = 0x01, kHasAfi = 0x02, kHasMemory = 0x04;
constexpr size_t kReaderBlockSize = 4;  // what the reader's ISO 15693 read and write move
constexpr uint8_t kLocked = 0x01;

std::string BlockText(size_t block) {
    return "block " + std::to_string(block);
}

}  // namespace

Status Type5Mapping::LoadGeometry(Layout *layout) {
    Bytes info;
    if (int32_t r = card_.SystemInfo(&info); r != 0)
        return CardFailed("system information", r);
    if (info.size() < 9)
        return Status::Fail(Code::kMalformed, "the system information is cut short");
    const uint8_t flags = info[0];
    // The memory fields follow the flag byte, eight UID bytes and the optional ones: with flags 0F
    // they start at 11, where 3F 03 means 64 blocks of 4 bytes.
    size_t at = 9 + ((flags & kHasDsfid) ? 1 : 0) + ((flags & kHasAfi) ? 1 : 0);
    if (!(flags & kHasMemory) || at + 2 > info.size())
        return Status::Fail(Code::kUnsupported, "the tag does not tell its memory size");
    // Both are stored less one, so a tag has up to 256 blocks and block numbers still fit in a
    // byte.
    layout->blocks = size_t(info[at]) + 1;
    layout->blockSize = size_t(info[at + 1] & 0x1F) + 1;
    if (layout->blocks < 2)
        return Status::Fail(Code::kUnsupported, "a tag of one block has no room for NDEF");
    if (layout->blockSize != kReaderBlockSize)
        return Status::Fail(Code::kUnsupported, "the tag has blocks of " + std::to_string(layout->blockSize) +
                                                    " bytes; the reader's ISO 15693 commands move 4-byte blocks");
    return Status{};
}

Status Type5Mapping::LoadArea(Layout *layout) {
    if (Status s = LoadGeometry(layout); !s)
        return s;
    const size_t total = layout->blocks * layout->blockSize;
    layout->memory.assign(total, 0);
    // Two blocks, because the long form of the CC keeps its size in bytes 6 and 7.
    if (int32_t r = card_.ReadBlocks(0, 2, layout->memory.data()); r != 0)
        return CardFailed("read the capability container", r);
    const uint8_t *cc = layout->memory.data();
    if (cc[0] != kMagic && cc[0] != kMagicLong)
        return Status::Fail(Code::kNoNdef, "no NDEF capability container in block 0");
    // Byte 1 packs three fields: 0x40 is version 1 with read and write both granted.
    if (cc[1] >> 6 != 1)
        return Status::Fail(Code::kUnsupported,
                            "capability container version " + std::to_string(cc[1] >> 6) + " is not supported");
    if ((cc[1] >> 2 & 3) != 0)
        return Status::Fail(Code::kUnsupported, "the capability container grants no read access");
    layout->writable = (cc[1] & 3) == 0;
    const bool longCc = cc[0] == kMagicLong && cc[2] == 0;
    layout->areaStart = longCc ? 8 : 4;
    const size_t size = longCc ? size_t(cc[6] << 8 | cc[7]) * 8 : size_t(cc[2]) * 8;
    if (total < layout->areaStart)
        return Status::Fail(Code::kMalformed, "the tag is smaller than its capability container");
    // The CC may state more than the tag has: 32 units of 8 bytes are 256, yet 64 blocks leave
    // only 252 after a 4-byte CC.
    layout->areaSize = std::min(size, total - layout->areaStart);
    const size_t end = layout->areaStart + layout->areaSize;
    const size_t lastBlock = (end + layout->blockSize - 1) / layout->blockSize;
    if (int32_t r = card_.ReadBlocks(0, lastBlock, layout->memory.data()); r != 0)
        return CardFailed("read the data area", r);
    return Status{};
}

Result<Bytes> Type5Mapping::Read() {
    Layout layout;
    if (Status s = LoadArea(&layout); !s)
        return FailWith<Bytes>(s);
    const auto begin = layout.memory.begin() + long(layout.areaStart);
    return FindMessage(Bytes(begin, begin + long(layout.areaSize)));
}

// Writes the blocks whose bytes differ from wanted in two passes (the NDEF length last), after checking
// that none of them is locked.
Status Type5Mapping::WriteBlocks(const Layout &layout, const Bytes &wanted, size_t lengthAt) {
    // wanted may cover just the start of the card; Format passes two blocks.
    Bytes old(layout.memory.begin(), layout.memory.begin() + long(wanted.size()));
    const auto plan = PlanStagedWrite(old, wanted, lengthAt, layout.blockSize);
    const auto blocks = plan.All();
    if (blocks.empty())
        return Status{};
    // blocks is sorted, so its last entry is the highest block to ask about; the return above
    // keeps back() off an empty list.
    std::vector<uint8_t> security(blocks.back() + 1, 0);
    if (int32_t r = card_.BlockSecurity(0, security.size(), security.data()); r != 0)
        return CardFailed("block security", r);
    for (size_t b : blocks) {
        if (security[b] & kLocked)
            return Status::Fail(Code::kReadOnly, BlockText(b) + " is locked");
    }
    for (const auto &[units, bytes] :
         {std::pair{&plan.first, &plan.interim}, std::pair{&plan.second, static_cast<const Bytes *>(&wanted)}}) {
        for (size_t b : *units) {
            if (int32_t r = card_.WriteBlock(uint8_t(b), bytes->data() + b * layout.blockSize); r != 0)
                return CardFailed("write " + BlockText(b), r);
        }
    }
    return Status{};
}

Status Type5Mapping::Write(const Bytes &message) {
    Layout layout;
    if (Status s = LoadArea(&layout); !s)
        return s;
    if (!layout.writable)
        return Status::Fail(Code::kReadOnly, "the capability container marks the tag read-only");
    const auto begin = layout.memory.begin() + long(layout.areaStart);
    auto area = BuildArea(Bytes(begin, begin + long(layout.areaSize)), message, layout.areaSize);
    if (!area)
        return StatusOf(area);
    Bytes wanted(layout.memory.begin(), begin);
    wanted.insert(wanted.end(), area.value.begin(), area.value.end());
    const size_t padded = (wanted.size() + layout.blockSize - 1) / layout.blockSize * layout.blockSize;
    // Blocks are written whole, so a last block the area fills only in part is completed with the
    // bytes it already holds.
    wanted.insert(wanted.end(), layout.memory.begin() + long(wanted.size()), layout.memory.begin() + long(padded));
    return WriteBlocks(layout, wanted, layout.areaStart + NdefLengthOffset(area.value));
}

Status Type5Mapping::Format(const FormatOptions &, std::vector<std::string> *notes) {
    Layout layout;
    Status loaded = LoadArea(&layout);
    if (loaded) {
        notes->push_back("already formatted: the message is emptied");
        return Write({});
    }
    // kNoNdef is returned only after blocks 0 and 1 were read, so the check below looks at real
    // card bytes.
    if (loaded.code != Code::kNoNdef)
        return loaded;
    if (std::any_of(layout.memory.begin(), layout.memory.begin() + 8, [](uint8_t v) { return v != 0; }))
        return Status::Fail(Code::kNotBlank, "blocks 0-1 hold data");
    // Four bytes go to the CC: 64 blocks leave 252, or 31 whole units of 8, stored as 1F.
    const size_t areaBlocks8 = std::min<size_t>(255, (layout.blocks * layout.blockSize - 4) / 8);
    Bytes wanted{kMagic, 0x40, uint8_t(areaBlocks8), 0x00, tlv::kNdef, 0x00, tlv::kTerminator, 0x00};
    // A lengthAt past the end means no byte is zeroed: the empty message's length is 0 already,
    // and one pass does it.
    if (Status s = WriteBlocks(layout, wanted, wanted.size()); !s)
        return s;
    notes->push_back("wrote the capability container in block 0 (" + std::to_string(areaBlocks8 * 8) +
                     " bytes of NDEF area)");
    return Status{};
}

}  // namespace ndef
