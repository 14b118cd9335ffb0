// MIFARE Classic 1K/4K as an NDEF tag: the MAD (public key A A0A1A2A3A4A5) names the NDEF sectors
// (application 03E1, public key A D3F7D3F7D3F7), whose data blocks hold the TLV area in sector order.
#pragma once

#include <array>

#include "card_access.h"
#include "mapping.h"

namespace ndef {

class ClassicMapping : public TagMapping {
public:
    explicit ClassicMapping(ClassicAccess &card) : card_(card) {}
    const char *Name() const override { return "MIFARE Classic"; }
    Result<Bytes> Read() override;
    Status Write(const Bytes &message) override;
    // Only with options.writeTrailers: lays out the MAD and NDEF sectors with their keys and access
    // bits on a card whose sectors all open with the transport key and hold no data.
    Status Format(const FormatOptions &options, std::vector<std::string> *notes) override;

    static int FirstBlock(int sector) { return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16; }
    static int Blocks(int sector) { return sector < 32 ? 4 : 16; }  // the last one is the trailer

private:
    Result<std::vector<int>> NdefSectors();
    Status Open(int sector, const uint8_t *key, const char *keyName);
    Status CheckBlank(std::vector<std::string> *notes);
    Status WriteLayout(std::vector<std::string> *notes);

    ClassicAccess &card_;
};

}  // namespace ndef
