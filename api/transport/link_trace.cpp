#include "transport/link_trace.h"

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "transport/communication.h"
#include "transport/trace_file.h"

namespace qx::trace {

namespace {

// Request frame: STX, header, address, command, length, time byte, payload... (payload at 6).
constexpr size_t kCommandAt = 3, kPayloadAt = 6;
// Reply frame: STX, header, address, length, status, data... (data after the status at 5).
constexpr size_t kReplyDataAt = 5;

struct KeyField {
    uint8_t command;
    uint8_t from;    // first masked payload byte
    uint8_t count;   // masked bytes (0: to the end of the payload)
    bool maskReply;  // the reply's data carries key material too
};

// Commands whose payload carries keys: MIFARE key load and store, DESFire authentication, key
// change and the reader's stored keys, MIFARE Plus personalisation, authentication and auto-read
// setting, the reader-key commands.
constexpr KeyField kKeyFields[] = {
    {0x45, 0, 6, false},  {0x47, 2, 6, false},  {0xA3, 3, 0, false},  {0xA6, 4, 0, false}, {0xC3, 2, 24, false},
    {0x86, 1, 16, false}, {0x50, 3, 16, false}, {0x52, 0, 16, false}, {0x53, 2, 0, true},  {0x54, 3, 16, false},
    {0x55, 4, 16, false}, {0x5A, 3, 16, false}, {0x5B, 0, 0, true},   {0x9A, 0, 0, false}, {0x9C, 0, 0, false},
    {0x9D, 0, 0, false},  {0x9E, 0, 0, true},
};
// Writes whose data may hold keys, decided by the block they go to.
constexpr uint8_t kMifareWrite = 0x42, kMifareHLWrite = 0x91, kPlusSL3Write = 0x58;
// The transparent exchange, and the SHC1102 authentication frame (80 08, then the 4-byte key) in it.
constexpr uint8_t kPassThrough = 0x34, kShcAuth = 0x80, kShcKeyFollows = 0x08;

struct State {
    std::mutex lock;
    LineSink sink = nullptr;
    void *context = nullptr;
    bool showKeys = false;
};

State &S() {
    static State state;
    return state;
}

std::string Stamp() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    const std::time_t seconds = tv.tv_sec;  // timeval's field is narrower than time_t on some systems
    localtime_r(&seconds, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, int(tv.tv_usec / 1000));
    return text;
}

void Write(const std::string &line) {  // with S().lock held
    if (S().sink)
        S().sink(line, S().context);
}

void ToFile(const std::string &line, void *file) {
    std::fputs(line.c_str(), static_cast<FILE *>(file));
    std::fputc('\n', static_cast<FILE *>(file));
    std::fflush(static_cast<FILE *>(file));
}

bool IsTrailer(unsigned block) {
    return block < 128 ? block % 4 == 3 : block % 16 == 15;
}

void MaskRange(std::string &hex, size_t from, size_t count) {
    for (size_t i = from; i < from + count && 2 * i + 1 < hex.size(); ++i)
        hex[2 * i] = hex[2 * i + 1] = '*';
}

// Trailer writes carry key A (bytes 0-5) and key B (bytes 10-15) of each trailer block written. The
// payload holds the first block at blockAt, the block count at countAt and the 16-byte blocks from dataAt.
void MaskTrailerWrite(std::string &hex, const uint8_t *frame, size_t payloadEnd, size_t blockAt, size_t countAt,
                      size_t dataAt) {
    const size_t need = kPayloadAt + std::max(blockAt, countAt) + 1;
    if (payloadEnd < need)
        return;
    const unsigned first = frame[kPayloadAt + blockAt], count = frame[kPayloadAt + countAt];
    for (unsigned i = 0; i < count; ++i) {
        const size_t at = kPayloadAt + dataAt + 16 * size_t(i);
        if (!IsTrailer(first + i) || at >= payloadEnd)
            continue;
        MaskRange(hex, at, std::min<size_t>(6, payloadEnd - at));
        if (at + 10 < payloadEnd)
            MaskRange(hex, at + 10, std::min<size_t>(6, payloadEnd - at - 10));
    }
}

// MIFARE Plus block numbers that hold keys: the AES sector keys and the card's own keys.
bool IsPlusKeyBlock(unsigned bnr) {
    return (bnr >= 0x4000 && bnr <= 0x404F) || (bnr >= 0x9000 && bnr <= 0x9FFF);
}

// Masks the key bytes of the writes whose data are keys only for some blocks; false for other commands.
bool MaskBlockDependent(std::string &hex, const uint8_t *frame, size_t end, uint8_t command) {
    const auto payload = [&](size_t i) { return kPayloadAt + i < end ? frame[kPayloadAt + i] : 0; };
    switch (command) {
        case kMifareWrite:  // block, count, data
            MaskTrailerWrite(hex, frame, end, 0, 1, 2);
            return true;
        case kMifareHLWrite:  // HL mode, count, block, serial (4), data
            MaskTrailerWrite(hex, frame, end, 2, 1, 7);
            return true;
        case kPlusSL3Write:  // CID, card type, BNr (2, low byte first), plaintext, MAC flag, 16 data bytes
            if (end >= kPayloadAt + 4 && IsPlusKeyBlock(unsigned(payload(2) | payload(3) << 8)))
                MaskRange(hex, kPayloadAt + 6, end > kPayloadAt + 6 ? end - kPayloadAt - 6 : 0);
            return true;
        case kPassThrough:  // mode, then the card frame
            if (end >= kPayloadAt + 3 && payload(1) == kShcAuth && payload(2) == kShcKeyFollows)
                MaskRange(hex, kPayloadAt + 3, end - kPayloadAt - 3);
            return true;
        default:
            return false;
    }
}

void Sink(const LinkSelector &link, const char *prefix, const uint8_t *bytes, size_t length) {
    // The link's prefixes: "Sent(RS232):", "Received(USB):", "Sent(UDP):" ...
    const bool sent = std::strncmp(prefix, "Sent", 4) == 0;
    const int type = std::strstr(prefix, "RS232") ? 0 : std::strstr(prefix, "USB") ? 1 : 2;
    const std::string name = link.TraceName(type);
    std::lock_guard<std::mutex> g(S().lock);
    State &s = S();
    LinkSelector::TraceMemo &memo = link.Memo();
    if (sent && length > kCommandAt) {
        memo.lastCommand = bytes[kCommandAt];
        memo.rejected = false;
    }
    Write(Stamp() + " " + name + (sent ? " -> " : " <- ") +
          MaskedHex(sent, bytes, length, memo.lastCommand, s.showKeys));
}

}  // namespace

std::string MaskedHex(bool sent, const uint8_t *frame, size_t length, uint8_t lastCommand, bool showKeys) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(kHex[frame[i] >> 4]);
        hex.push_back(kHex[frame[i] & 15]);
    }
    if (showKeys || length < 6)
        return hex;
    const uint8_t command = sent ? frame[kCommandAt] : lastCommand;
    // Both frames end in BCC and ETX; the request's payload starts at 6, the reply's data at 5.
    const size_t end = length - 2;
    if (sent && MaskBlockDependent(hex, frame, end, command))
        return hex;
    for (const KeyField &f : kKeyFields) {
        if (f.command != command)
            continue;
        if (sent) {
            const size_t from = kPayloadAt + f.from;
            if (from < end)
                MaskRange(hex, from, f.count ? std::min<size_t>(f.count, end - from) : end - from);
        } else if (f.maskReply && end > kReplyDataAt) {
            MaskRange(hex, kReplyDataAt, end - kReplyDataAt);
        }
    }
    return hex;
}

void InstallFromEnvironment(LinkSelector &link) {
    const char *target = std::getenv("QXAPI_TRACE");
    if (!target || !*target)
        return;
    // The file stays open while the library is loaded; the system closes it at exit.
    FILE *file = std::strcmp(target, "stderr") == 0 ? stderr : OpenTraceFile(target);
    if (!file) {
        const int error = errno;
        std::fprintf(stderr, "QXAPI_TRACE: cannot open %s: %s; no trace is written\n", target, std::strerror(error));
        return;
    }
    const char *keys = std::getenv("QXAPI_TRACE_KEYS");
    Install(link, &ToFile, file, keys && std::strcmp(keys, "1") == 0);
}

void Install(LinkSelector &link, LineSink sink, void *context, bool showKeys) {
    {
        std::lock_guard<std::mutex> g(S().lock);
        S().sink = sink;
        S().context = context;
        S().showKeys = showKeys;
    }
    if (sink)
        Attach(link);
    else
        link.SetTraceSink(nullptr);
}

void Attach(LinkSelector &link) {
    if (!Enabled())
        return;
    const LinkSelector *traced = &link;
    link.SetTraceSink(
        [traced](const char *prefix, const uint8_t *bytes, size_t length) { Sink(*traced, prefix, bytes, length); });
}

bool Enabled() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().sink != nullptr;
}

void Event(const char *link, const std::string &text) {
    std::lock_guard<std::mutex> g(S().lock);
    if (S().sink)
        Write(Stamp() + " " + link + " !! " + text);
}

void NoReply(const LinkSelector &link, uint8_t command, uint16_t timeoutMs) {
    {
        std::lock_guard<std::mutex> g(S().lock);
        if (!S().sink || link.Memo().rejected)  // a reply came: RejectedReply has said why it was refused
            return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "no reply to command %02X within %u ms (or the send failed)", command,
                  unsigned(timeoutMs));
    Event(link.TraceName(link.GetType()).c_str(), text);
}

void BadFrame(const LinkSelector &link, int32_t code) {
    if (!Enabled())
        return;
    static const char *const kReasons[] = {nullptr,
                                           nullptr,
                                           "no STX",
                                           "no ETX",
                                           "zero length",
                                           "header of another request",
                                           nullptr,
                                           "check byte wrong",
                                           "wrong address or length"};
    const char *reason = code > 0 && code < 9 && kReasons[code] ? kReasons[code] : "bad frame";
    Event(link.TraceName(link.GetType()).c_str(),
          std::string("bad reply frame: ") + reason + " (result " + std::to_string(code) + ")");
}

void RejectedReply(const LinkSelector &link, const std::string &reason, const uint8_t *frame, size_t length) {
    const std::string name = link.TraceName(link.GetType());
    std::lock_guard<std::mutex> g(S().lock);
    State &s = S();
    if (!s.sink)
        return;
    LinkSelector::TraceMemo &memo = link.Memo();
    memo.rejected = true;
    char text[96];
    std::snprintf(text, sizeof text, "reply to command %02X failed its check (%s), result -1: ", memo.lastCommand,
                  reason.c_str());
    Write(Stamp() + " " + name + " !! " + text + MaskedHex(false, frame, length, memo.lastCommand, s.showKeys));
}

}  // namespace qx::trace
