#include "type4.h"

#include <algorithm>

namespace ndef {

namespace {

constexpr uint8_t kApplicationNotFound = 0xA0;
constexpr uint16_t kNdefFileId = 0xE104;
constexpr uint8_t kFileControlTlv = 0x04;
constexpr uint8_t kNoAccess = 0xFF;
// Access rights (read, write, read-and-write, change): CC readable by all, written with key 0; the
// NDEF file read and written by all.
constexpr uint16_t kCcAccess = 0xE000, kNdefAccess = 0xEEE0;
constexpr uint16_t kLargestNdefFile = 2048;
constexpr uint16_t kMle = 0x003B, kMlc = 0x0034;  // largest read and write the reader passes in one go

uint16_t Be16(const Bytes &b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

std::string Hex4(uint16_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[v >> shift & 15];
    return out;
}

}  // namespace

Bytes Type4Cc(uint16_t fileSize) {
    return {0x00,
            0x0F,
            0x20,
            uint8_t(kMle >> 8),
            uint8_t(kMle),
            uint8_t(kMlc >> 8),
            uint8_t(kMlc),
            kFileControlTlv,
            0x06,
            uint8_t(kNdefFileId >> 8),
            uint8_t(kNdefFileId),
            uint8_t(fileSize >> 8),
            uint8_t(fileSize),
            0x00,
            0x00};
}

Result<Type4Mapping::Cc> Type4Mapping::LoadCc() {
    using R = Result<Cc>;
    if (int32_t r = card_.SelectApplication(kAid); r != 0)
        return r == kApplicationNotFound ? R::Fail(Code::kNoNdef, "the card has no NDEF application")
                                         : FailWith<Cc>(CardFailed("select the NDEF application", r));
    Bytes cc;
    if (int32_t r = card_.ReadData(kCcFile, 0, 15, &cc); r != 0)
        return FailWith<Cc>(CardFailed("read the capability container file", r));
    if (cc.size() < 15 || Be16(cc, 0) < 15)
        return R::Fail(Code::kMalformed, "the capability container is shorter than 15 bytes");
    if (cc[2] >> 4 != 2 && cc[2] >> 4 != 1)
        return R::Fail(Code::kUnsupported, "mapping version " + std::to_string(cc[2] >> 4) + "." +
                                               std::to_string(cc[2] & 15) + " is not supported");
    if (cc[7] != kFileControlTlv || cc[8] != 6)
        return R::Fail(Code::kMalformed, "the capability container has no NDEF file control TLV");
    R r;
    r.value.fileId = Be16(cc, 9);
    r.value.maxSize = Be16(cc, 11);
    r.value.read = cc[13];
    r.value.write = cc[14];
    if (r.value.fileId != kNdefFileId)
        return R::Fail(Code::kUnsupported, "the NDEF file is " + Hex4(r.value.fileId) + "; the reader reaches E104");
    if (r.value.read != 0)
        return R::Fail(Code::kUnsupported, "the NDEF file grants no read access");
    if (r.value.maxSize < 2)
        return R::Fail(Code::kMalformed, "the NDEF file is smaller than its length field");
    return r;
}

Result<Bytes> Type4Mapping::Read() {
    auto cc = LoadCc();
    if (!cc)
        return FailWith<Bytes>(StatusOf(cc));
    Bytes length;
    if (int32_t r = card_.ReadData(kNdefFile, 0, 2, &length); r != 0 || length.size() != 2)
        return FailWith<Bytes>(CardFailed("read the NDEF file's length", r));
    const size_t n = Be16(length, 0);
    if (n > size_t(cc.value.maxSize) - 2)
        return Result<Bytes>::Fail(Code::kMalformed, "the NDEF file announces " + std::to_string(n) +
                                                         " bytes; it holds " + std::to_string(cc.value.maxSize - 2));
    Result<Bytes> out;
    if (n == 0)
        return out;
    if (int32_t r = card_.ReadData(kNdefFile, 2, uint32_t(n), &out.value); r != 0 || out.value.size() != n)
        return FailWith<Bytes>(CardFailed("read the NDEF message", r));
    return out;
}

Status Type4Mapping::Write(const Bytes &message) {
    auto cc = LoadCc();
    if (!cc)
        return StatusOf(cc);
    if (cc.value.write == kNoAccess)
        return Status::Fail(Code::kReadOnly, "the capability container marks the NDEF file read-only");
    if (cc.value.write != 0)
        return Status::Fail(Code::kUnsupported, "the NDEF file's write access is proprietary");
    if (message.size() > size_t(cc.value.maxSize) - 2)
        return Status::Fail(Code::kTooBig, "the message takes " + std::to_string(message.size()) +
                                               " bytes; the tag's NDEF file holds " +
                                               std::to_string(cc.value.maxSize - 2));
    // Length 0 first, so that a write cut short leaves an empty tag rather than a broken message.
    if (int32_t r = card_.WriteData(kNdefFile, 0, {0, 0}); r != 0)
        return CardFailed("write the NDEF file", r);
    if (message.empty())
        return Status{};
    if (int32_t r = card_.WriteData(kNdefFile, 2, message); r != 0)
        return CardFailed("write the NDEF message", r);
    const Bytes length{uint8_t(message.size() >> 8), uint8_t(message.size())};
    if (int32_t r = card_.WriteData(kNdefFile, 0, length); r != 0)
        return CardFailed("write the NDEF message's length", r);
    return Status{};
}

Status Type4Mapping::Format(const FormatOptions &, std::vector<std::string> *notes) {
    if (auto cc = LoadCc(); cc) {
        notes->push_back("already formatted: the message is emptied");
        return Write({});
    } else if (cc.code != Code::kNoNdef) {
        return StatusOf(cc);
    }
    if (int32_t r = card_.SelectApplication(0); r != 0)
        return CardFailed("select the card level", r);
    int32_t freeBytes = 0;
    if (int32_t r = card_.FreeMemory(&freeBytes); r != 0)
        return CardFailed("free memory", r);
    // The application and the CC file take 32 bytes each; the NDEF file gets what is left, rounded down.
    const int32_t room = std::min<int32_t>(kLargestNdefFile, (freeBytes - 64) / 32 * 32);
    if (room < 64)
        return Status::Fail(Code::kTooBig, "the card has " + std::to_string(freeBytes) + " bytes free");
    const uint8_t zeroKey[16] = {};
    int32_t r = card_.CreateApplication(kAid, 0x0F, 1);
    if (r == 0)
        r = card_.SelectApplication(kAid);
    if (r == 0)
        r = card_.CreateDataFile(kCcFile, kCcAccess, 15);
    if (r == 0)
        r = card_.CreateDataFile(kNdefFile, kNdefAccess, uint32_t(room));
    if (r == 0)
        r = card_.Authenticate(0, zeroKey);
    if (r == 0)
        r = card_.WriteData(kCcFile, 0, Type4Cc(uint16_t(room)));
    if (r == 0)
        r = card_.WriteData(kNdefFile, 0, {0, 0});
    if (r != 0)
        return CardFailed("create the NDEF application", r);
    notes->push_back("created application EEEE10 with the CC file (1) and an NDEF file (2) of " + std::to_string(room) +
                     " bytes");
    return Status{};
}

}  // namespace ndef
