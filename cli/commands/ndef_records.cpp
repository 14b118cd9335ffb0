/*
 * Turns a decoded NDEF record into one line of text or into a JSON object. Both forms first look
 * for the well-known types U, T and Sp and pass those to their parsers, then fall back on the
 * record's raw fields. When a parser fails, the line shows its error in parentheses, while the
 * object just lacks the decoded keys and still has the payload in hex. Types, IDs and payloads
 * come from the card, so they are shown as text only after a check that they are printable UTF-8.
 */
#include "ndef_records.h"

#include "ndef/smart_poster.h"
#include "ndef/text.h"
#include "ndef/uri.h"
#include "ndef/utf.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

// UTF-8 text without control characters (line breaks and tabs aside).
bool Printable(const ndef::Bytes &bytes) {
    for (uint8_t b : bytes) {
        // Bytes from 0x80 up pass here and are judged by IsUtf8. A carriage return (0x0D) is
        // refused, so text with CR LF line ends is shown as hex.
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F)
            return false;
    }
    return ndef::IsUtf8(std::string(bytes.begin(), bytes.end()));
}

// A type or ID as text when it is printable, else as hex (JSON takes only UTF-8).
std::string FieldText(const ndef::Bytes &bytes) {
    return Printable(bytes) ? std::string(bytes.begin(), bytes.end()) : Hex(bytes);
}

std::string Quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// Each title starts with a space, so the result can be appended straight to the URI, as in:
// title[en] "Hello". Without titles it is empty.
std::string TitlesText(const std::vector<ndef::Text> &titles) {
    std::string out;
    for (const auto &t : titles)
        out += " title[" + t.language + "] " + Quoted(t.text);
    return out;
}

}  // namespace

std::string RecordLine(const ndef::Record &r) {
    if (r.Is(ndef::Tnf::kWellKnown, "U")) {
        auto uri = ndef::ParseUri(r);
        return uri ? "URI " + uri.value : "URI (" + uri.error + ")";
    }
    if (r.Is(ndef::Tnf::kWellKnown, "T")) {
        auto text = ndef::ParseText(r);
        return text ? "text [" + text.value.language + "] " + Quoted(text.value.text) : "text (" + text.error + ")";
    }
    if (r.Is(ndef::Tnf::kWellKnown, "Sp")) {
        auto sp = ndef::ParseSmartPoster(r);
        return sp ? "smart poster " + sp.value.uri + TitlesText(sp.value.titles) : "smart poster (" + sp.error + ")";
    }
    const std::string size = std::to_string(r.payload.size()) + " bytes";
    // Used for media and external records; the default case prints the payload in hex even when it
    // is printable.
    const std::string body =
        Printable(r.payload) ? Quoted(std::string(r.payload.begin(), r.payload.end())) : Hex(r.payload);
    switch (r.tnf) {
        case ndef::Tnf::kEmpty:
            return "empty record";
        case ndef::Tnf::kMedia:
            return "media " + FieldText(r.type) + ", " + size + ": " + body;
        case ndef::Tnf::kExternal:
            return "external " + FieldText(r.type) + ", " + size + ": " + body;
        // In this kind of record the type field itself holds the URI, so the type is what gets
        // printed, and of the payload only the size.
        case ndef::Tnf::kAbsoluteUri:
            return "absolute URI " + FieldText(r.type) + ", " + size;
        default:
            return std::string(ndef::TnfName(r.tnf)) + " " + FieldText(r.type) + ", " + size + ": " + Hex(r.payload);
    }
}

json RecordJson(const ndef::Record &r) {
    json j{{"tnf", ndef::TnfName(r.tnf)}, {"type", FieldText(r.type)}, {"payload", Hex(r.payload)}};
    // The key is present only when the record has an ID, so readers of the JSON must not expect
    // it.
    if (!r.id.empty())
        j["id"] = FieldText(r.id);
    if (r.Is(ndef::Tnf::kWellKnown, "U")) {
        if (auto uri = ndef::ParseUri(r))
            j["uri"] = uri.value;
    } else if (r.Is(ndef::Tnf::kWellKnown, "T")) {
        if (auto text = ndef::ParseText(r)) {
            j["text"] = text.value.text;
            j["lang"] = text.value.language;
            j["encoding"] = text.value.utf16 ? "UTF-16" : "UTF-8";
        }
    } else if (r.Is(ndef::Tnf::kWellKnown, "Sp")) {
        if (auto sp = ndef::ParseSmartPoster(r)) {
            j["uri"] = sp.value.uri;
            json titles = json::array();
            for (const auto &t : sp.value.titles)
                titles.push_back({{"lang", t.language}, {"text", t.text}});
            j["titles"] = titles;
            // The action is optional in a smart poster; without one the key is left out rather
            // than set to null.
            if (sp.value.action)
                j["action"] = *sp.value.action;
        }
    } else if (r.tnf == ndef::Tnf::kMedia && Printable(r.payload)) {
        j["text"] = std::string(r.payload.begin(), r.payload.end());
    }
    return j;
}

}  // namespace qxctl
