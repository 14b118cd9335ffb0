/*
 * Compares memory images unit by unit to plan a two-pass rewrite: the old against an interim with
 * the NDEF length zeroed, then the interim against the wanted.
 */
#include "staged_write.h"

#include <algorithm>
#include <cstring>

#include "../tlv.h"

namespace ndef {

namespace {

std::vector<size_t> Changed(const Bytes &from, const Bytes &to, size_t unit) {
    std::vector<size_t> out;
    for (size_t at = 0; at + unit <= to.size(); at += unit) {
        if (std::memcmp(from.data() + at, to.data() + at, unit) != 0)
            out.push_back(at / unit);
    }
    return out;
}

}  // namespace

std::vector<size_t> StagedWrite::All() const {
    std::vector<size_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // unique drops only neighbours, hence the sort: {0, 2} and {0} give {0, 2}.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

StagedWrite PlanStagedWrite(const Bytes &old, const Bytes &wanted, size_t lengthAt, size_t unit) {
    StagedWrite plan;
    plan.interim = wanted;
    // A lengthAt at or past the end zeroes nothing, so the second pass comes out empty.
    if (lengthAt < wanted.size())
        plan.interim[lengthAt] = 0;
    plan.first = Changed(old, plan.interim, unit);
    plan.second = Changed(plan.interim, wanted, unit);
    return plan;
}

size_t NdefLengthOffset(const Bytes &area) {
    for (const Tlv &t : ParseTlvs(area, true).value) {
        if (t.type == tlv::kNdef)
            return t.start + 1;
    }
    return area.size();
}

}  // namespace ndef
