// NFC Type 4 on DESFire EV1: the NDEF application (native AID 000001, ISO file ID E110, DF name
// D2760000850101) with the capability container file E103 (file 1) and the NDEF file E104 (file 2).
// Read and write go the way phones and PC/SC readers go: SELECT of the DF name, SELECT of the CC file
// by its ISO file ID, READ BINARY, then the NDEF file the CC names, READ and UPDATE BINARY in parts
// of the CC's MLe and MLc. The NDEF file starts with the message length (two bytes, big-endian),
// written last. Format creates the application and files with native frames (the reader's DESFire
// commands cannot give ISO names) and writes the CC with the reader's commands.
// Cards laid out by earlier versions of this library (native AID EEEE10, files 1 and 2, no ISO
// names) are still read and written, through the reader's DESFire commands.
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

    static constexpr uint32_t kAid = 0x000001, kEarlierAid = 0xEEEE10;
    static constexpr uint16_t kApplicationFid = 0xE110, kCcFid = 0xE103, kNdefFid = 0xE104;
    static constexpr uint8_t kCcFile = 1, kNdefFile = 2;

private:
    struct Cc {
        uint16_t fileId = 0, maxSize = 0, mle = 0, mlc = 0;
        uint8_t read = 0, write = 0;
    };
    // Selects the NDEF application and its NDEF file, checking the CC on the way.
    Result<Cc> Open();
    Result<Cc> CheckCc(const Bytes &cc) const;
    Status ReadNdef(uint32_t offset, uint32_t length, Bytes *out);
    Status WriteNdef(uint32_t offset, const Bytes &data);
    Status CreateLayout(uint32_t ndefSize);

    DesfireAccess &card_;
    bool earlier_ = false;  // the application of earlier versions, reached by file numbers
    Cc cc_;
};

// The 15 bytes of a capability container naming an NDEF file of fileSize bytes, read and write free.
Bytes Type4Cc(uint16_t fileSize);

}  // namespace ndef
