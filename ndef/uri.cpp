#include "uri.h"

#include <iterator>

#include "utf.h"

namespace ndef {

namespace {

// Prefix codes 0x00-0x23; 0x00 means no prefix.
const char *const kPrefixes[] = {
    "",
    "http://www.",
    "https://www.",
    "http://",
    "https://",
    "tel:",
    "mailto:",
    "ftp://anonymous:anonymous@",
    "ftp://ftp.",
    "ftps://",
    "sftp://",
    "smb://",
    "nfs://",
    "ftp://",
    "dav://",
    "news:",
    "telnet://",
    "imap:",
    "rtsp://",
    "urn:",
    "pop:",
    "sip:",
    "sips:",
    "tftp:",
    "btspp://",
    "btl2cap://",
    "btgoep://",
    "tcpobex://",
    "irdaobex://",
    "file://",
    "urn:epc:id:",
    "urn:epc:tag:",
    "urn:epc:pat:",
    "urn:epc:raw:",
    "urn:epc:",
    "urn:nfc:",
};
constexpr size_t kPrefixCount = std::size(kPrefixes);

}  // namespace

Result<Record> MakeUri(const std::string &uri) {
    if (!IsUtf8(uri))
        return Result<Record>::Fail(Code::kInvalid, "the URI is not UTF-8 text");
    size_t best = 0, bestLength = 0;
    for (size_t code = 1; code < kPrefixCount; ++code) {
        const std::string prefix = kPrefixes[code];
        if (prefix.size() > bestLength && uri.compare(0, prefix.size(), prefix) == 0)
            best = code, bestLength = prefix.size();
    }
    Result<Record> r;
    r.value.tnf = Tnf::kWellKnown;
    r.value.type = {'U'};
    r.value.payload.push_back(uint8_t(best));
    r.value.payload.insert(r.value.payload.end(), uri.begin() + long(bestLength), uri.end());
    return r;
}

Result<std::string> ParseUri(const Record &record) {
    if (!record.Is(Tnf::kWellKnown, "U"))
        return Result<std::string>::Fail(Code::kInvalid, "not a URI record");
    if (record.payload.empty())
        return Result<std::string>::Fail(Code::kMalformed, "a URI record without its prefix byte");
    const uint8_t code = record.payload[0];
    if (code >= kPrefixCount)
        return Result<std::string>::Fail(Code::kMalformed, "URI prefix code " + std::to_string(code) + " is reserved");
    std::string rest(record.payload.begin() + 1, record.payload.end());
    if (!IsUtf8(rest))
        return Result<std::string>::Fail(Code::kMalformed, "the URI is not UTF-8 text");
    Result<std::string> r;
    r.value = kPrefixes[code] + rest;
    return r;
}

}  // namespace ndef
