// NFC Type 2 tags (the Ultralight family): the capability container in page 3, the TLV area from
// page 4, the static lock bits of page 2 and the areas that Lock and Memory Control TLVs set apart.
#pragma once

#include "card_access.h"
#include "mapping.h"

namespace ndef {

class Type2Mapping : public TagMapping {
public:
    explicit Type2Mapping(Type2Access &card) : card_(card) {}
    const char *Name() const override { return "Type 2"; }
    Result<Bytes> Read() override;
    Status Write(const Bytes &message) override;
    Status Format(const FormatOptions &options, std::vector<std::string> *notes) override;

    static constexpr int kFirstDataPage = 4;
    static constexpr int kLastWritablePage = 15;  // the highest page the reader's Ultralight write takes

private:
    struct Area {
        uint8_t head[16] = {};        // pages 0-3: UID, lock bytes (10, 11), CC (12-15)
        Bytes physical;               // the data area from page 4 on, as the CC sizes it
        std::vector<size_t> logical;  // index in physical of each byte the TLVs may use
        Bytes Logical() const;
    };
    Status LoadHead(Area *area);
    Status LoadArea(Area *area);
    bool PageLocked(const Area &area, int page) const;

    Type2Access &card_;
};

}  // namespace ndef
