// The 16-slot inventory search over the whole UID space. Each step asks the cards whose UID starts
// with the mask (mask length 4, 12, ..., 60 bits) to answer in the slot named by their next 4 UID
// bits: cards alone in a slot report their UID, slots where several answered are collisions. A
// collision in slot s fixes the next nibble to s and the search goes one level deeper, depth first,
// until 16 UIDs are known or every path has been tried.
#include <algorithm>
#include <cstring>

#include "cards/iso15693_request.h"
#include "qxapi.h"

namespace {

using qx::Payload;
using qx::Reply;
using qx::iso15693::kUidSize;

constexpr uint8_t kInventory16 = 0x7E;
constexpr uint8_t kMaskSize = 8;
constexpr int kLevels = 8;         // level L carries 8L - 4 mask bits
constexpr int kLevelThatEnds = 6;  // a failed step at this level ends the whole search
constexpr int kMaxUids = 16;
constexpr uint8_t kSlots = 16;
constexpr uint8_t kMaxCollisionSlots = 8;
constexpr uint8_t kNoCardReply = 0x11, kCardReplyError = 0x16;

// Step reply: status, u singles, k collisions, 8 collision-slot bytes, then u records of
// response flags, DSFID and the 8-byte UID.
constexpr uint16_t kSinglesAt = 1, kCollisionsAt = 2, kSlotsAt = 3, kRecordsAt = 11;
constexpr uint16_t kRecordSize = 10, kUidInRecord = 2;

uint8_t MaskLengthOf(int level) {
    return static_cast<uint8_t>(8 * level - 4);
}

// What one 16-slot step brought back.
struct SlotReport {
    int32_t result = 0;
    uint8_t singles = 0;
    uint8_t collisions = 0;
    const uint8_t *slots = nullptr;
    const uint8_t *records = nullptr;
    Reply reply;
};

void RunStep(qx::Reader &reader, int32_t address, uint8_t flags, uint8_t afi, uint8_t maskLength, const uint8_t *mask,
             SlotReport &out) {
    if (qx::AddressTooHigh(address)) {
        out.result = -1;
        return;
    }
    Reply &reply = out.reply;
    out.result = qx::Exchange(reader, address, kInventory16,
                              Payload().U8(flags).U8(afi).U8(maskLength).Bytes(mask, kMaskSize), reply);
    if (out.result == 0)
        out.result = reply.Status();
    if (out.result != 0)
        return;
    const uint8_t singles = reply.data[kSinglesAt];
    if (singles > 0 && reply.len == kRecordsAt + kRecordSize * singles) {
        out.singles = singles;
        out.records = reply.data + kRecordsAt;
    }
    // Never more than the 8 slot bytes, and only those the reply carries.
    const int carried = std::max(0, static_cast<int>(reply.len) - kSlotsAt);
    out.collisions = static_cast<uint8_t>(
        std::min({static_cast<int>(reply.data[kCollisionsAt]), static_cast<int>(kMaxCollisionSlots), carried}));
    out.slots = reply.data + kSlotsAt;
}

class InventorySearch {
public:
    InventorySearch(qx::Reader &reader, int32_t address, uint8_t flags, uint8_t afi)
        : reader_(reader), address_(address), flags_(flags), afi_(afi) {}

    void Run() { SearchLevel(1); }
    int32_t Found() const { return found_; }
    const uint8_t *List() const { return &list_[0][0]; }

private:
    void SearchLevel(int level) {
        uint8_t &maskByte = mask_[level - 1];
        for (uint8_t nibble = 0; nibble < kSlots && !done_; ++nibble) {
            maskByte = nibble;
            std::fill(mask_ + level, mask_ + kMaskSize, 0);  // nothing beyond this level's bits
            SlotReport step;
            RunStep(reader_, address_, flags_, afi_, MaskLengthOf(level), mask_, step);
            if (step.result == kNoCardReply || step.result == kCardReplyError)
                continue;
            if (step.result != 0) {
                if (level == kLevelThatEnds)
                    done_ = true;
                continue;
            }
            Collect(step);
            if (found_ >= kMaxUids) {
                done_ = true;
                return;
            }
            if (level == kLevels)
                continue;  // no deeper level to resolve these collisions
            for (uint8_t c = 0; c < step.collisions && !done_; ++c) {
                const uint8_t slot = step.slots[c];
                if (slot >= kSlots)
                    continue;  // not a slot number
                maskByte = static_cast<uint8_t>(slot << 4 | nibble);
                SearchLevel(level + 1);
            }
        }
    }

    // Appends the UIDs of the cards that answered alone; the list keeps the first 16.
    void Collect(const SlotReport &step) {
        for (uint8_t i = 0; i < step.singles && found_ < kMaxUids; ++i)
            std::memcpy(list_[found_++], step.records + static_cast<ptrdiff_t>(i) * kRecordSize + kUidInRecord,
                        kUidSize);
    }

    qx::Reader &reader_;
    int32_t address_;
    uint8_t flags_, afi_;
    uint8_t mask_[kMaskSize] = {};
    uint8_t list_[kMaxUids][kUidSize] = {};
    int32_t found_ = 0;
    bool done_ = false;
};

}  // namespace

extern "C" QXAPI_EXPORT int32_t QXAPI_CALL CMD_ISO15693_Inventory16(int32_t addr, uint8_t flags, uint8_t afi,
                                                                    int32_t *count, uint8_t *uids) {
    if (count == nullptr || uids == nullptr)
        return qx::kFailed;
    InventorySearch search(qx::CallerReader(), addr, flags, afi);
    search.Run();
    *count = search.Found();
    std::memcpy(uids, search.List(), static_cast<size_t>(kMaxUids) * kUidSize);
    return 0;
}
