// ndef read | write | format: NDEF messages on Ultralight (Type 2), MIFARE Classic, DESFire EV1
// (Type 4) and ISO 15693 (Type 5) cards.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iterator>

#include "commands.h"
#include "ndef/message.h"
#include "ndef/mime_external.h"
#include "ndef/reader/tag.h"
#include "ndef/text.h"
#include "ndef/uri.h"
#include "ndef_records.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

// One instance serves all three subcommands. An empty string or vector stands for an option that
// was not given, which is how Read and Compose decide what to do.
struct NdefOptions {
    std::string uri, text, lang = "en", file, output;
    std::vector<std::string> mime;  // TYPE FILE
    bool utf16 = false, writeTrailers = false;
};

// Loads the whole file into memory. False means that it could not be opened or that the stream
// went bad while reading; an empty file gives true with no bytes.
bool ReadFile(const std::string &path, ndef::Bytes *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The tag in the field, or the exit code of the failure (already reported).
int Find(Session &s, ndef::FoundTag *tag) {
    // Connect leaves its exit code in the result, so that code is handed on. kNoLink is used when
    // the entry is absent.
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    auto found = ndef::FindTag(s.Address());
    if (!found)
        return s.Fail(kFailed, found.error);
    *tag = std::move(found.value);
    // Stored before Read, Write or Format does its own work on the tag, so the result names the
    // tag before that step can fail.
    s.result["tag_type"] = tag->mapping->Name();
    s.result["card"] = tag->card;
    return kOk;
}

std::string TagText(const ndef::FoundTag &tag) {
    return std::string(tag.mapping->Name()) + " tag (" + tag.card + ")";
}

// Turns a mapping's status into the command's failure. The tag's description leads the text, the
// numeric code goes into the result for JSON readers, and a tag without NDEF data also gets the
// hint to format it.
int Failed(Session &s, const ndef::FoundTag &tag, const ndef::Status &status) {
    std::string text = TagText(tag) + ": " + status.error;
    if (status.code == ndef::Code::kNoNdef)
        text += " (run: qxctl ndef format)";
    s.result["code"] = int(status.code);
    return s.Fail(kFailed, text);
}

int Read(Session &s, const NdefOptions &o) {
    ndef::FoundTag tag;
    if (int code = Find(s, &tag); code != kOk)
        return code;
    auto bytes = tag.mapping->Read();
    if (!bytes)
        return Failed(s, tag, ndef::StatusOf(bytes));
    // The bytes are saved before they are decoded, so a malformed message still reaches the output
    // file although the command then fails.
    if (!o.output.empty()) {
        std::ofstream out(o.output, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.value.data()), std::streamsize(bytes.value.size()));
        // This one test also covers a file that could not be opened, because writing to such a
        // stream leaves it in the failed state.
        if (!out)
            return s.Fail(kFailed, "cannot write " + o.output);
    }
    s.result["message"] = Hex(bytes.value);
    s.Say(TagText(tag));
    json records = json::array();
    // An empty message never goes to Decode: it counts as success, and "records" stays an empty
    // array.
    if (bytes.value.empty()) {
        s.Say("empty NDEF message");
    } else {
        auto message = ndef::Decode(bytes.value);
        if (!message)
            return s.Fail(kFailed, TagText(tag) + ": the NDEF message is malformed: " + message.error);
        for (size_t i = 0; i < message.value.size(); ++i) {
            records.push_back(RecordJson(message.value[i]));
            s.Say("record " + std::to_string(i + 1) + ": " + RecordLine(message.value[i]));
        }
    }
    s.result["records"] = records;
    return s.Finish(kOk);
}

// The message that the options describe; false (reported) on bad input.
bool Compose(Session &s, const NdefOptions &o, ndef::Bytes *out) {
    // Each bool adds 0 or 1, so --uri together with --text gives 2 and is refused, as is 0. An
    // option given as an empty string counts as not given.
    const int given = !o.uri.empty() + !o.text.empty() + !o.mime.empty() + !o.file.empty();
    if (given != 1) {
        s.Fail(kUsage, "give one of --uri, --text, --mime TYPE FILE or --file message.ndef");
        return false;
    }
    ndef::Result<ndef::Record> record;
    if (!o.file.empty()) {
        if (!ReadFile(o.file, out)) {
            s.Fail(kUsage, "cannot read " + o.file);
            return false;
        }
        // Decoding serves only as a check here. The bytes that go to the tag are those of the
        // file, not a fresh encoding of the decoded records.
        auto check = ndef::Decode(*out);
        if (!check)
            s.Fail(kUsage, o.file + " is not an NDEF message: " + check.error);
        return bool(check);
    }
    if (!o.uri.empty()) {
        record = ndef::MakeUri(o.uri);
    } else if (!o.text.empty()) {
        record = ndef::MakeText({o.lang, o.text, o.utf16});
    } else {
        ndef::Bytes payload;
        if (!ReadFile(o.mime[1], &payload)) {
            s.Fail(kUsage, "cannot read " + o.mime[1]);
            return false;
        }
        record = ndef::MakeMime(o.mime[0], std::move(payload));
    }
    // A record that could not be made is turned into a failed result of Encode's type, so both
    // kinds of failure are reported by the one test below.
    auto bytes = record ? ndef::Encode({record.value}) : ndef::FailWith<ndef::Bytes>(ndef::StatusOf(record));
    if (!bytes) {
        s.Fail(kUsage, bytes.error);
        return false;
    }
    *out = std::move(bytes.value);
    return true;
}

// The message is composed before the reader is contacted, so bad options or an unreadable file end
// the command without touching a card.
int Write(Session &s, const NdefOptions &o) {
    ndef::Bytes message;
    // Compose has already reported the problem through Fail; only the exit code is still needed,
    // with kUsage as the fallback.
    if (!Compose(s, o, &message))
        return s.result.value("exit", int(kUsage));
    ndef::FoundTag tag;
    if (int code = Find(s, &tag); code != kOk)
        return code;
    if (ndef::Status st = tag.mapping->Write(message); !st)
        return Failed(s, tag, st);
    s.result["written"] = message.size();
    s.result["message"] = Hex(message);
    s.Say("wrote a message of " + std::to_string(message.size()) + " bytes to the " + TagText(tag));
    return s.Finish(kOk);
}

int Format(Session &s, const NdefOptions &o) {
    ndef::FoundTag tag;
    if (int code = Find(s, &tag); code != kOk)
        return code;
    std::vector<std::string> notes;
    // The status is held back until the notes are printed and stored, so the notes gathered before
    // a failure are shown as well.
    const ndef::Status st = tag.mapping->Format(ndef::FormatOptions{o.writeTrailers}, &notes);
    for (const auto &note : notes)
        s.Say(note);
    s.result["notes"] = notes;
    if (!st)
        return Failed(s, tag, st);
    s.Say("formatted the " + TagText(tag) + ": it holds an empty NDEF message");
    return s.Finish(kOk);
}

}  // namespace

void AddNdefCommands(CLI::App &app, Session &s, int &exitCode) {
    auto *ndef = app.add_subcommand("ndef", "NDEF messages on Ultralight, MIFARE Classic, DESFire EV1, ISO 15693");
    ndef->require_subcommand(1);
    // The callbacks run during parsing, after this function has returned, so the options need
    // static storage. The session and exitCode are the caller's objects and must live until
    // parsing is over.
    static NdefOptions o;
    auto *read = ndef->add_subcommand("read", "print the records of the tag's NDEF message");
    read->add_flag("--json", s.json, "print the result as JSON");
    read->add_option("--output,-o", o.output, "also save the message's bytes to this file");
    read->callback([&] { exitCode = Read(s, o); });
    auto *write = ndef->add_subcommand("write", "replace the tag's NDEF message with one record (or a message file)");
    write->add_option("--uri", o.uri, "a URI record, e.g. https://example.com/");
    write->add_option("--text", o.text, "a text record");
    write->add_option("--lang", o.lang, "the text's language code")->capture_default_str();
    write->add_flag("--utf16", o.utf16, "store the text as UTF-16");
    // Two values are required, so the vector is either empty or holds TYPE and FILE. Compose
    // indexes mime[0] and mime[1] without a check of its own and depends on this.
    write->add_option("--mime", o.mime, "a media record: TYPE FILE")->expected(2);
    write->add_option("--file", o.file, "an encoded NDEF message");
    write->add_flag("--json", s.json, "print the result as JSON");
    write->callback([&] { exitCode = Write(s, o); });
    auto *format = ndef->add_subcommand("format", "lay out an empty NDEF area on a blank card");
    format->add_flag("--write-trailers", o.writeTrailers,
                     "MIFARE Classic: allow writing every sector trailer (keys and access bits)");
    format->add_flag("--json", s.json, "print the result as JSON");
    format->callback([&] { exitCode = Format(s, o); });
}

}  // namespace qxctl
