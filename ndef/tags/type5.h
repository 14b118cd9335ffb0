// NFC Type 5 (ISO 15693): the capability container in block 0 (four bytes, or eight when its size byte
// is 0), the TLV area after it, the block size and count from the tag's system information.
#pragma once

#include "card_access.h"
#include "mapping.h"

namespace ndef {

class Type5Mapping : public TagMapping {
public:
    explicit Type5Mapping(Type5Access &card) : card_(card) {}
    const char *Name() const override { return "Type 5"; }
    Result<Bytes> Read() override;
    Status Write(const Bytes &message) override;
    Status Format(const FormatOptions &options, std::vector<std::string> *notes) override;

private:
    struct Layout {
        size_t blocks = 0, blockSize = 0;
        Bytes memory;          // blocks from 0 on, as far as the CC's area reaches
        size_t areaStart = 0;  // after the CC
        size_t areaSize = 0;
        bool writable = false;
    };
    Status LoadGeometry(Layout *layout);
    Status LoadArea(Layout *layout);
    Status WriteBlocks(const Layout &layout, const Bytes &wanted, size_t lengthAt);

    Type5Access &card_;
};

}  // namespace ndef
