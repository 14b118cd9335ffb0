#include "tlv.h"

#include <string>

namespace ndef {

Result<std::vector<Tlv>> ParseTlvs(const Bytes &area, bool stopAtNdef) {
    Result<std::vector<Tlv>> r;
    size_t at = 0;
    while (at < area.size()) {
        Tlv t;
        t.start = at;
        t.type = area[at++];
        if (t.type == tlv::kNull)
            continue;
        if (t.type == tlv::kTerminator) {
            t.offset = at;
            r.value.push_back(t);
            break;
        }
        auto fail = [&](const std::string &why) {
            return Result<std::vector<Tlv>>::Fail(Code::kMalformed,
                                                  "TLV at byte " + std::to_string(t.start) + ": " + why);
        };
        if (at >= area.size())
            return fail("the length is missing");
        t.length = area[at++];
        if (t.length == 0xFF) {
            if (at + 2 > area.size())
                return fail("the three-byte length is cut short");
            t.length = size_t(area[at]) << 8 | area[at + 1];
            at += 2;
            if (t.length < 0xFF || t.length == 0xFFFF)
                return fail("a three-byte length of " + std::to_string(t.length) + " is not allowed");
        }
        t.offset = at;
        if (t.length > area.size() - at)
            return fail("a value of " + std::to_string(t.length) + " bytes runs past the data area (" +
                        std::to_string(area.size() - at) + " bytes left)");
        at += t.length;
        r.value.push_back(t);
        if (stopAtNdef && t.type == tlv::kNdef)
            break;
    }
    return r;
}

std::vector<Tlv> LeadingControlTlvs(const Bytes &area) {
    std::vector<Tlv> out;
    size_t at = 0;
    while (at < area.size()) {
        const uint8_t type = area[at];
        if (type == tlv::kNull) {
            ++at;
            continue;
        }
        if ((type != tlv::kLockControl && type != tlv::kMemoryControl) || at + 2 + 3 > area.size() || area[at + 1] != 3)
            break;
        out.push_back(Tlv{type, at, at + 2, 3});
        at += 5;
    }
    return out;
}

Result<Bytes> FindMessage(const Bytes &area) {
    auto tlvs = ParseTlvs(area, true);
    if (!tlvs)
        return FailWith<Bytes>(StatusOf(tlvs));
    for (const Tlv &t : tlvs.value) {
        if (t.type == tlv::kNdef) {
            Result<Bytes> r;
            r.value.assign(area.begin() + long(t.offset), area.begin() + long(t.offset + t.length));
            return r;
        }
    }
    return Result<Bytes>::Fail(Code::kNoNdef, "the data area holds no NDEF message TLV");
}

Result<std::pair<size_t, size_t>> ReservedRange(const Bytes &area, const Tlv &control) {
    if (control.length != 3)
        return Result<std::pair<size_t, size_t>>::Fail(
            Code::kMalformed, "a lock or memory control TLV at byte " + std::to_string(control.start) + " holds " +
                                  std::to_string(control.length) + " bytes, not 3");
    const uint8_t position = area[control.offset], size = area[control.offset + 1], unit = area[control.offset + 2];
    const size_t bytesPerPage = size_t(1) << (unit & 0x0F);
    Result<std::pair<size_t, size_t>> r;
    r.value.first = size_t(position >> 4) * bytesPerPage + (position & 0x0F);
    if (control.type == tlv::kLockControl)
        r.value.second = size == 0 ? 32 : (size_t(size) + 7) / 8;  // a size in lock bits; 0 stands for 256
    else
        r.value.second = size == 0 ? 256 : size;
    return r;
}

Bytes NdefTlv(const Bytes &message) {
    Bytes out{tlv::kNdef};
    if (message.size() < 0xFF) {
        out.push_back(uint8_t(message.size()));
    } else {
        out.push_back(0xFF);
        out.push_back(uint8_t(message.size() >> 8));
        out.push_back(uint8_t(message.size()));
    }
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

Result<Bytes> BuildArea(const Bytes &area, const Bytes &message, size_t capacity) {
    if (message.size() > 0xFFFE)
        return Result<Bytes>::Fail(Code::kTooBig, "a message of " + std::to_string(message.size()) +
                                                      " bytes is more than an NDEF TLV holds (65534)");
    Result<Bytes> r;
    auto tlvs = ParseTlvs(area);
    if (tlvs) {
        for (const Tlv &t : tlvs.value) {
            if (t.type == tlv::kNdef || t.type == tlv::kTerminator || t.type == tlv::kProprietary)
                break;
            if (t.type == tlv::kLockControl || t.type == tlv::kMemoryControl)
                r.value.insert(r.value.end(), area.begin() + long(t.start), area.begin() + long(t.offset + t.length));
        }
    }
    const Bytes ndefTlv = NdefTlv(message);
    r.value.insert(r.value.end(), ndefTlv.begin(), ndefTlv.end());
    if (r.value.size() > capacity)
        return Result<Bytes>::Fail(Code::kTooBig, "the message takes " + std::to_string(r.value.size()) +
                                                      " bytes with its TLV; the tag's NDEF area holds " +
                                                      std::to_string(capacity));
    if (r.value.size() < capacity)
        r.value.push_back(tlv::kTerminator);
    return r;
}

}  // namespace ndef
