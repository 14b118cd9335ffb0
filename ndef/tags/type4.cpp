/*
 * Reads, writes and formats an NDEF file on a DESFire card over two routes: ISO APDUs sent with
 * Transceive, and the reader's own file commands for the earlier layout. Read, Write and Format
 * all begin with Open, which picks the route in earlier_, checks the CC, keeps it in cc_ and, on
 * the ISO route, leaves the NDEF file selected. ReadNdef and WriteNdef depend on that state and
 * hide the route from their callers. Format goes on to CreateLayout only when Open finds neither
 * application.
 */
#include "type4.h"

#include <algorithm>
#include <iterator>

#include <algorithm>

namespace ndef {

namespace {

constexpr uint8_t kApplicationNotFound = 0xA0;
constexpr uint8_t kFileControlTlv = 0x04;
constexpr uint8_t kNoAccess = 0xFF;
constexpr uint16_t kDone = 0x9000, kNativeDone = 0x9100, kNotFound = 0x6A82;
// Access rights (read, write, read-and-write, change): CC readable by all, written with key 0; the
// NDEF file read and written by all.
constexpr uint16_t kCcAccess = 0xE000, kNdefAccess = 0xEEE0;
constexpr uint8_t kKeySettings = 0x0F;  // master key changeable, free listing and file creation
constexpr uint8_t kOneDesKeyWithIsoIds = 0x21;
constexpr uint16_t kLargestNdefFile = 2048;
constexpr uint16_t kLargestOffset = 0x7FFF;       // READ and UPDATE BINARY carry 15 bits of offset
constexpr uint16_t kMle = 0x003B, kMlc = 0x0034;  // largest read and write the card takes in one APDU
const Bytes kNdefDfName{0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01};

uint16_t Be16(const Bytes &b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

std::string Hex4(uint16_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Takes the highest four bits first: 0x6A82 gives 6, A, 8, 2.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[v >> shift & 15];
    return out;
}

// A command APDU's outcome: the library's result, then the status word and the data before it.
struct Answer {
    int32_t result = 0;
    uint16_t sw = 0;
    Bytes data;
    bool Is(uint16_t word) const { return result == 0 && sw == word; }
};

// Splits the reply from its end: AA BB 90 00 becomes data AA BB and sw 9000. A reply too short for
// a status word counts as a failed access, so Is cannot match it.
Answer Exchange(DesfireAccess &card, const Bytes &command) {
    Answer a;
    Bytes raw;
    a.result = card.Transceive(command, &raw);
    if (a.result == 0 && raw.size() < 2)
        a.result = 8;  // no status word
    if (a.result == 0) {
        a.sw = Be16(raw, raw.size() - 2);
        a.data.assign(raw.begin(), raw.end() - 2);
    }
    return a;
}

Status Failed(const std::string &what, const Answer &a) {
    if (a.result != 0)
        return CardFailed(what, a.result);
    return Status::Fail(Code::kCard, what + ": status " + Hex4(a.sw));
}

// The file ID goes out high byte first, E103 as E1 03, unlike in the native commands.
Bytes SelectFile(uint16_t fid) {
    return {0x00, 0xA4, 0x00, 0x0C, 0x02, uint8_t(fid >> 8), uint8_t(fid)};
}

// An APDU: four header bytes, Lc and the data, then Le 00 when asked. Sized once and filled in place, as
// GCC 12 at -O3 takes an insert after a braced header for a write past its end.
template <typename It>
Bytes Apdu(uint8_t cla, uint8_t ins, uint8_t p1, uint8_t p2, It first, It last, bool withLe) {
    // Lc is one byte, so the range may hold at most 255 bytes; WriteNdef caps its parts for this
    // and the other callers pass short data.
    const auto n = size_t(std::distance(first, last));
    Bytes c(5 + n + (withLe ? 1 : 0), 0x00);
    c[0] = cla;
    c[1] = ins;
    c[2] = p1;
    c[3] = p2;
    c[4] = uint8_t(n);
    std::copy(first, last, c.begin() + 5);
    return c;
}

Bytes SelectNdefApplication() {
    return Apdu(0x00, 0xA4, 0x04, 0x00, kNdefDfName.begin(), kNdefDfName.end(), true);
}

// A native DESFire command wrapped as an APDU: 90 code 00 00 Lc data 00.
Bytes Wrapped(uint8_t code, const Bytes &data) {
    return Apdu(0x90, code, 0x00, 0x00, data.begin(), data.end(), true);
}

// CreateStdDataFile with an ISO file ID: file number, ISO file ID and access rights little-endian.
Bytes CreateStandardFile(uint8_t file, uint16_t fid, uint16_t access, uint32_t size) {
    // File 2 with ID E104, access EEE0 and 2048 bytes gives 02 04 E1 00 E0 EE 00 08 00.
    return Wrapped(0xCD, {file, uint8_t(fid), uint8_t(fid >> 8), 0x00, uint8_t(access), uint8_t(access >> 8),
                          uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16)});
}

}  // namespace

// CheckCc reads the same offsets back: read and write sizes at 3 and 5, file ID at 9, file size at
// 11, access at 13 and 14. A fileSize of 2048 is stored as 08 00.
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
            uint8_t(Type4Mapping::kNdefFid >> 8),
            uint8_t(Type4Mapping::kNdefFid),
            uint8_t(fileSize >> 8),
            uint8_t(fileSize),
            0x00,
            0x00};
}

Result<Type4Mapping::Cc> Type4Mapping::CheckCc(const Bytes &cc) const {
    using R = Result<Cc>;
    if (cc.size() < 15 || Be16(cc, 0) < 15)
        return R::Fail(Code::kMalformed, "the capability container is shorter than 15 bytes");
    if (cc[2] >> 4 != 2 && cc[2] >> 4 != 1)
        return R::Fail(Code::kUnsupported, "mapping version " + std::to_string(cc[2] >> 4) + "." +
                                               std::to_string(cc[2] & 15) + " is not supported");
    if (cc[7] != kFileControlTlv || cc[8] != 6)
        return R::Fail(Code::kMalformed, "the capability container has no NDEF file control TLV");
    R r;
    r.value.mle = Be16(cc, 3);
    r.value.mlc = Be16(cc, 5);
    r.value.fileId = Be16(cc, 9);
    r.value.maxSize = Be16(cc, 11);
    r.value.read = cc[13];
    r.value.write = cc[14];
    // A read or write size of 0 would keep the loops in ReadNdef and WriteNdef from ever
    // advancing.
    if (r.value.mle < 15 || r.value.mlc < 1)
        return R::Fail(Code::kMalformed, "the capability container allows reads of " + std::to_string(r.value.mle) +
                                             " and writes of " + std::to_string(r.value.mlc) + " bytes");
    // The earlier route addresses files by number and uses kNdefFile, so no other file ID can be
    // followed.
    if (earlier_ && r.value.fileId != kNdefFid)
        return R::Fail(Code::kUnsupported, "the NDEF file is " + Hex4(r.value.fileId) + "; the reader reaches E104");
    if (r.value.read != 0)
        return R::Fail(Code::kUnsupported, "the NDEF file grants no read access");
    // Read and Write subtract the two length bytes from maxSize, which must not go below zero.
    if (r.value.maxSize < 2)
        return R::Fail(Code::kMalformed, "the NDEF file is smaller than its length field");
    // A file of 32768 bytes has its last byte at offset 0x7FFF, the highest that fits in 15 bits.
    if (r.value.maxSize > kLargestOffset + 1)
        return R::Fail(Code::kUnsupported, "the NDEF file of " + std::to_string(r.value.maxSize) +
                                               " bytes is larger than READ BINARY reaches");
    return r;
}

Result<Type4Mapping::Cc> Type4Mapping::Open() {
    using R = Result<Cc>;
    // Cleared first so that a route found by a former call does not steer this one.
    earlier_ = false;
    const Answer app = Exchange(card_, SelectNdefApplication());
    // Only 6A82 means that the DF name is unknown and the earlier application is worth trying;
    // other statuses are errors.
    if (app.Is(kNotFound)) {
        // kApplicationNotFound here becomes kNoNdef, the one code on which Format creates the
        // layout.
        if (int32_t r = card_.SelectApplication(kEarlierAid); r != 0)
            return r == kApplicationNotFound ? R::Fail(Code::kNoNdef, "the card has no NDEF application")
                                             : FailWith<Cc>(CardFailed("select the NDEF application", r));
        // Set before CheckCc, which reads it.
        earlier_ = true;
        Bytes cc;
        if (int32_t r = card_.ReadData(kCcFile, 0, 15, &cc); r != 0)
            return FailWith<Cc>(CardFailed("read the capability container file", r));
        auto checked = CheckCc(cc);
        if (checked)
            cc_ = checked.value;
        return checked;
    }
    if (!app.Is(kDone))
        return FailWith<Cc>(Failed("select the NDEF application", app));
    if (const Answer a = Exchange(card_, SelectFile(kCcFid)); !a.Is(kDone))
        return a.Is(kNotFound) ? R::Fail(Code::kMalformed, "the NDEF application has no capability container file")
                               : FailWith<Cc>(Failed("select the capability container file", a));
    const Answer cc = Exchange(card_, {0x00, 0xB0, 0x00, 0x00, 0x0F});
    if (!cc.Is(kDone))
        return FailWith<Cc>(Failed("read the capability container file", cc));
    auto checked = CheckCc(cc.data);
    if (!checked)
        return checked;
    // Selected last and left so: READ and UPDATE BINARY carry no file ID and act on the current
    // file.
    if (const Answer a = Exchange(card_, SelectFile(checked.value.fileId)); !a.Is(kDone))
        return a.Is(kNotFound) ? R::Fail(Code::kMalformed, "the capability container names NDEF file " +
                                                               Hex4(checked.value.fileId) + ", which is not there")
                               : FailWith<Cc>(Failed("select the NDEF file", a));
    // Later parts are sized from cc_, so it is stored only once the CC has passed and the file is
    // selected.
    cc_ = checked.value;
    return checked;
}

Status Type4Mapping::ReadNdef(uint32_t offset, uint32_t length, Bytes *out) {
    const std::string what = offset == 0 ? "read the NDEF file's length" : "read the NDEF message";
    out->clear();
    if (earlier_) {
        if (int32_t r = card_.ReadData(kNdefFile, offset, length, out); r != 0 || out->size() != length)
            return CardFailed(what, r);
        return Status{};
    }
    // One byte carries the count, hence the cap at 255. With mle 59, a 100-byte message is read as
    // 59 bytes at offset 2 and 41 at offset 61.
    const uint32_t part = std::min<uint32_t>(cc_.mle, 255);
    for (uint32_t done = 0; done < length;) {
        const uint32_t at = offset + done, n = std::min(part, length - done);
        const Answer a = Exchange(card_, {0x00, 0xB0, uint8_t(at >> 8), uint8_t(at), uint8_t(n)});
        if (!a.Is(kDone))
            return Failed(what, a);
        // done advances by n whatever came back, so a short part accepted here would leave bytes
        // missing from the middle of the message.
        if (a.data.size() != n)
            return Status::Fail(Code::kCard, what + ": " + std::to_string(a.data.size()) + " bytes of " +
                                                 std::to_string(n) + " came back");
        out->insert(out->end(), a.data.begin(), a.data.end());
        done += n;
    }
    return Status{};
}

Status Type4Mapping::WriteNdef(uint32_t offset, const Bytes &data) {
    const std::string what = offset == 0 ? "write the NDEF file's length" : "write the NDEF message";
    if (earlier_) {
        if (int32_t r = card_.WriteData(kNdefFile, offset, data); r != 0)
            return CardFailed(what, r);
        return Status{};
    }
    const size_t part = std::min<size_t>(cc_.mlc, 255);
    // With mlc 52, 100 bytes at offset 2 go out as 52 at offset 2 and 48 at offset 54. Empty data
    // sends nothing.
    for (size_t done = 0; done < data.size();) {
        const size_t at = offset + done, n = std::min(part, data.size() - done);
        const Bytes c = Apdu(0x00, 0xD6, uint8_t(at >> 8), uint8_t(at), data.begin() + long(done),
                             data.begin() + long(done + n), false);
        if (const Answer a = Exchange(card_, c); !a.Is(kDone))
            return Failed(what, a);
        done += n;
    }
    return Status{};
}

Result<Bytes> Type4Mapping::Read() {
    auto cc = Open();
    if (!cc)
        return FailWith<Bytes>(StatusOf(cc));
    Bytes length;
    if (Status s = ReadNdef(0, 2, &length); !s)
        return FailWith<Bytes>(s);
    // ReadNdef has made sure of exactly two bytes. A 2048-byte file can announce at most 2046, as
    // the length field takes the first two.
    const size_t n = Be16(length, 0);
    if (n > size_t(cc.value.maxSize) - 2)
        return Result<Bytes>::Fail(Code::kMalformed, "the NDEF file announces " + std::to_string(n) +
                                                         " bytes; it holds " + std::to_string(cc.value.maxSize - 2));
    Result<Bytes> out;
    if (Status s = ReadNdef(2, uint32_t(n), &out.value); !s)
        return FailWith<Bytes>(s);
    return out;
}

Status Type4Mapping::Write(const Bytes &message) {
    auto cc = Open();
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
    if (Status s = WriteNdef(0, {0, 0}); !s)
        return s;
    if (message.empty())
        return Status{};
    if (Status s = WriteNdef(2, message); !s)
        return s;
    // Up to this point the file still announces 0 bytes. A 300-byte message is 01 2C, and the size
    // check above keeps the value within 16 bits.
    return WriteNdef(0, {uint8_t(message.size() >> 8), uint8_t(message.size())});
}

// The application with its ISO names and the two files, by native frames; the CC and the empty
// message through the reader's DESFire commands.
Status Type4Mapping::CreateLayout(uint32_t ndefSize) {
    // Native fields are little-endian, so the AID goes out as 01 00 00 and the file ID as 10 E1;
    // the DF name follows in its plain order.
    Bytes app{uint8_t(kAid),        uint8_t(kAid >> 8),       uint8_t(kAid >> 16),          kKeySettings,
              kOneDesKeyWithIsoIds, uint8_t(kApplicationFid), uint8_t(kApplicationFid >> 8)};
    app.insert(app.end(), kNdefDfName.begin(), kNdefDfName.end());
    if (const Answer a = Exchange(card_, Wrapped(0xCA, app)); !a.Is(kNativeDone))
        return Failed("create the NDEF application", a);
    // Files are created in the selected application, so this has to come between the two steps.
    if (int32_t r = card_.SelectApplication(kAid); r != 0)
        return CardFailed("select the new NDEF application", r);
    if (const Answer a = Exchange(card_, CreateStandardFile(kCcFile, kCcFid, kCcAccess, 15)); !a.Is(kNativeDone))
        return Failed("create the capability container file", a);
    if (const Answer a = Exchange(card_, CreateStandardFile(kNdefFile, kNdefFid, kNdefAccess, ndefSize));
        !a.Is(kNativeDone))
        return Failed("create the NDEF file", a);
    const uint8_t zeroKey[16] = {};
    // The CC's write right belongs to key 0, so authentication must precede the writes; it follows
    // the selection because key 0 is the application's own. After a failure r skips the remaining
    // steps.
    int32_t r = card_.Authenticate(0, zeroKey);
    if (r == 0)
        r = card_.WriteData(kCcFile, 0, Type4Cc(uint16_t(ndefSize)));
    if (r == 0)
        r = card_.WriteData(kNdefFile, 0, {0, 0});
    return r == 0 ? Status{} : CardFailed("write the capability container and an empty message", r);
}

Status Type4Mapping::Format(const FormatOptions &, std::vector<std::string> *notes) {
    // An earlier-layout card counts as formatted too, and Write then empties it by the same route.
    if (auto cc = Open(); cc) {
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
    if (Status s = CreateLayout(uint32_t(room)); !s)
        return s;
    notes->push_back(
        "created application 000001 (DF name D2760000850101, file ID E110) with the CC file E103 and "
        "an NDEF file E104 of " +
        std::to_string(room) + " bytes");
    return Status{};
}

}  // namespace ndef
