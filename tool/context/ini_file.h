// Settings and language files in Windows INI syntax: "[Section]" headers,
// "key=value" lines, ';' comments. Section and key names compare without
// regard to case, keys keep their file order, names and values are trimmed,
// and a key may hold blanks and colons (host-command texts such as
// "C2 03 00 01 02 :Read RC500 - FIFO"). A value in one pair of matching
// quotes (double or single) reads without them, and Value() returns what
// lies between them untrimmed: that is how a text keeps a trailing blank
// ("Port : "). Writing a key changes only its own line (or adds one) and
// leaves every other line of the file as it was, byte for byte. Values are
// bytes: IsUtf8 tells whether the whole file is valid UTF-8 (else it is taken
// as a Windows code page). No Qt dependency.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qxtool {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path);

    // Reads the file named at construction. A missing file gives an empty
    // document and true; false only when the file exists but cannot be read.
    bool Load();
    // Parses text as the file's content (used by Load and by tests).
    void Parse(const std::string &text);

    const std::string &Path() const { return path_; }
    // The file as read is valid UTF-8 (true for an empty or missing file).
    bool IsUtf8() const { return utf8_; }
    bool Exists() const;

    bool HasSection(const std::string &section) const;
    std::optional<std::string> Value(const std::string &section, const std::string &key) const;
    std::string ReadString(const std::string &section, const std::string &key, const std::string &fallback) const;
    // A value that is not a decimal integer (after trimming) gives fallback.
    int ReadInteger(const std::string &section, const std::string &key, int fallback) const;
    // Key names of a section in file order, each name once; empty when absent.
    std::vector<std::string> Keys(const std::string &section) const;

    // Sets the key's value in memory: an existing line is rewritten in place,
    // a new key goes after the last key of its section, a new section to the
    // end of the document.
    void SetValue(const std::string &section, const std::string &key, const std::string &value);
    // Sets the value and writes the whole document back to the file (through a
    // temporary file renamed over it). Returns false, with errno-based text in
    // error, when the file cannot be written; the memory copy keeps the change.
    bool WriteString(const std::string &section, const std::string &key, const std::string &value,
                     std::string *error = nullptr);
    bool Save(std::string *error = nullptr) const;

    std::string Text() const;

private:
    struct Line {
        std::string raw;    // as in the file, without the line end
        int kind = 0;       // 0 other (blank, comment), 1 section header, 2 key
        std::string name;   // section or key name, trimmed
        std::string value;  // trimmed value (keys only)
    };

    int FindSection(const std::string &section) const;  // index of the header line, or -1
    int SectionEnd(int header) const;                   // index after the section's last line

    std::string path_;
    std::vector<Line> lines_;
    std::string eol_ = "\n";
    bool finalEol_ = true;
    bool utf8_ = true;
};

// ASCII case-insensitive equality, as the INI names use it.
bool EqualsNoCase(const std::string &a, const std::string &b);
// Whether text is well-formed UTF-8.
bool IsValidUtf8(const std::string &text);

}  // namespace qxtool
