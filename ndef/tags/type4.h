// NFC Type 4 on DESFire EV1: the NDEF application (DF name D2760000850101, native AID EEEE10) with the
// capability container file E103 (file 1) and the NDEF file E104 (file 2), reached through the
// reader's DESFire commands. The NDEF file starts with the message length (two bytes, big-endian).
#pragma once

#include "card_access.h"
#include "mapping.h"

namespace ndef {

class Type4Mapping : public TagMapping {
public:
    explicit Type4Mapping(DesfireAccess &card) : card_(card) {}
    const char *Name() const override { return "Type 4"; }
    Result<Bytes> Read() override;
    Status Write(const Bytes &message) override;
    // Creates the application and its two files, writes the CC and an empty message.
    Status Format(const FormatOptions &options, std::vector<std::string> *notes) override;

    static constexpr uint32_t kAid = 0xEEEE10;
    static constexpr uint8_t kCcFile = 1, kNdefFile = 2;

private:
    struct Cc {
        uint16_t fileId = 0, maxSize = 0;
        uint8_t read = 0, write = 0;
    };
    Result<Cc> LoadCc();

    DesfireAccess &card_;
};

// The 15 bytes of a capability container naming an NDEF file of fileSize bytes, read and write free.
Bytes Type4Cc(uint16_t fileSize);

}  // namespace ndef
