// Rewriting a TLV area in units (pages, blocks) so that a write cut short never leaves a broken
// message: first everything with the NDEF TLV's length at 0 (the tag reads as empty meanwhile), then
// the unit that holds the length.
#pragma once

#include <cstddef>
#include <vector>

#include "../result.h"

namespace ndef {

struct StagedWrite {
    Bytes interim;                      // the memory after the first pass
    std::vector<size_t> first, second;  // the units each pass writes, in order
    std::vector<size_t> All() const;    // both, each once, for the checks before the first write
};

// old, wanted: the memory before and after (same size, whole units); lengthAt: the index in wanted of
// the NDEF TLV's (first) length byte.
StagedWrite PlanStagedWrite(const Bytes &old, const Bytes &wanted, size_t lengthAt, size_t unit);

// The index of the first NDEF TLV's length byte in an area that BuildArea made.
size_t NdefLengthOffset(const Bytes &area);

}  // namespace ndef
