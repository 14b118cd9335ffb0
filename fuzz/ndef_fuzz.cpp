// Feeds arbitrary bytes to the NDEF decoder, the well-known type parsers and the TLV layer, each in a
// buffer exactly as long as the input, so that a read past it is caught. Whatever decodes encodes and
// decodes again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ndef/message.h"
#include "ndef/smart_poster.h"
#include "ndef/tags/mad.h"
#include "ndef/text.h"
#include "ndef/tlv.h"
#include "ndef/uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const ndef::Bytes bytes(data, data + size);
    auto message = ndef::Decode(bytes);
    if (message) {
        for (const ndef::Record &r : message.value) {
            (void)ndef::ParseUri(r);
            (void)ndef::ParseText(r);
            (void)ndef::ParseSmartPoster(r);
        }
        auto again = ndef::Encode(message.value);
        if (!again || ndef::Decode(again.value).value != message.value)
            std::abort();
    }
    auto found = ndef::FindMessage(bytes);
    auto area = ndef::BuildArea(bytes, found ? found.value : ndef::Bytes{}, size + 8);
    if (found && !area && area.code != ndef::Code::kTooBig)
        std::abort();
    for (const ndef::Tlv &t : ndef::LeadingControlTlvs(bytes))
        (void)ndef::ReservedRange(bytes, t);
    if (size == 32 || size == 48)
        (void)ndef::mad::Parse(bytes);
    return 0;
}
