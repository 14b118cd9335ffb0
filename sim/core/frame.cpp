/*
 * Checks and builds single frames, and cuts a byte stream into frames. RequestFramer::Feed appends
 * incoming bytes to a buffer and Scan walks it, handing each complete stretch to ParseRequest; an
 * unfinished tail stays buffered for the next Feed.
 */
#include "frame.h"

#include "codes.h"

namespace qxsim {

const char *FrameErrorName(FrameError e) {
    switch (e) {
        case FrameError::None:
            return "ok";
        case FrameError::BadStx:
            return "bad STX";
        case FrameError::BadHeader:
            return "bad header";
        case FrameError::BadLength:
            return "bad length";
        case FrameError::BadBcc:
            return "bad BCC";
        case FrameError::BadEtx:
            return "bad ETX";
    }
    return "?";
}

uint8_t Xor(const uint8_t *data, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= data[i];
    return x;
}

// The order of checks matters: the length test proves that n matches the frame before the BCC and
// ETX are looked up from its end. out may be null and is written only on success.
FrameError ParseRequest(const uint8_t *d, size_t n, Request *out) {
    if (n < 1 || d[0] != kStx)
        return FrameError::BadStx;
    if (n < 2 || !(d[1] & 0x80))
        return FrameError::BadHeader;
    // A length byte of 0 would leave no room for the time byte.
    if (n < 5 || d[4] == 0 || n != size_t(d[4]) + 7)
        return FrameError::BadLength;
    // With an empty payload n is 8: the XOR covers the 5 bytes d[1] to d[5], and d[6] is the BCC.
    if (Xor(d + 1, n - 3) != d[n - 2])
        return FrameError::BadBcc;
    if (d[n - 1] != kEtx)
        return FrameError::BadEtx;
    if (out) {
        out->header = d[1];
        out->address = static_cast<uint16_t>((d[1] & 0x0F) << 8 | d[2]);
        out->command = d[3];
        out->time = d[5];
        out->payload.assign(d + 6, d + n - 2);
    }
    return FrameError::None;
}

Bytes BuildReply(uint8_t header, uint8_t address, const Bytes &data) {
    Bytes f;
    f.reserve(data.size() + 6);
    f.push_back(kStx);
    f.push_back(header);
    f.push_back(address);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(Xor(f.data() + 1, f.size() - 1));
    f.push_back(kEtx);
    return f;
}

Bytes BuildRequest(uint16_t address, uint8_t sequence, uint8_t command, const Bytes &payload, uint8_t time) {
    Bytes f;
    f.push_back(kStx);
    // Address 0x123 with sequence 2 gives header 0xA1, and the next byte carries 0x23.
    f.push_back(static_cast<uint8_t>(0x80 | (sequence & 7) << 4 | (address >> 8 & 0x0F)));
    f.push_back(static_cast<uint8_t>(address));
    f.push_back(command);
    // Counts the time byte too, so the payload may have at most 254 bytes.
    f.push_back(static_cast<uint8_t>(payload.size() + 1));
    f.push_back(time);
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(Xor(f.data() + 1, f.size() - 1));
    f.push_back(kEtx);
    return f;
}

std::vector<RequestFramer::Candidate> RequestFramer::Feed(const uint8_t *data, size_t n, Clock::time_point now) {
    // Compared before last_ is updated, so this measures the gap since the previous Feed.
    if (!buf_.empty() && now - last_ > stale_)
        buf_.clear();
    last_ = now;
    buf_.insert(buf_.end(), data, data + n);
    return Scan();
}

std::vector<RequestFramer::Candidate> RequestFramer::Scan() {
    std::vector<Candidate> out;
    size_t pos = 0;
    for (;;) {
        while (pos < buf_.size() && buf_[pos] != kStx)
            ++pos;
        size_t avail = buf_.size() - pos;
        if (avail < 2)
            break;
        const uint8_t *p = buf_.data() + pos;
        if (!(p[1] & 0x80)) {
            ++pos;  // not a header: this STX was noise
            continue;
        }
        if (avail < 5)
            break;
        // Seven bytes surround the counted ones: a length byte of 4 gives 11.
        size_t want = size_t(p[4]) + 7;  // a length byte of 0 fails ParseRequest as a bad length
        if (avail < want) {
            // Incomplete: if a whole valid frame starts at a later STX, the bytes before it were noise.
            size_t q = pos + 1;
            for (; q < buf_.size(); ++q) {
                // Fewer than kMinRequest bytes cannot hold a frame, and the check also keeps
                // buf_[q + 4] inside the buffer.
                if (buf_[q] != kStx || buf_.size() - q < kMinRequest)
                    continue;
                size_t len = size_t(buf_[q + 4]) + 7;
                if (buf_.size() - q >= len && ParseRequest(buf_.data() + q, len, nullptr) == FrameError::None)
                    break;
            }
            if (q < buf_.size()) {
                pos = q;
                continue;
            }
            break;
        }
        Candidate c;
        c.error = ParseRequest(p, want, &c.request);
        c.bytes.assign(p, p + want);
        pos += c.error == FrameError::None ? want : 1;
        out.push_back(std::move(c));
    }
    // Removed once at the end, because p points into buf_ during the loop; bytes from pos on wait
    // for more input.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(pos));
    return out;
}

}  // namespace qxsim
