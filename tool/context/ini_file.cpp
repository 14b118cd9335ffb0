#include "ini_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qxtool {

namespace {

std::string Trim(const std::string &s) {
    const char *ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One pair of matching surrounding quotes goes.
std::string Unquote(const std::string &v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

bool IsValidUtf8(const std::string &text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= text.size())
            return false;
        unsigned code = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

bool EqualsNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

bool IniFile::Exists() const {
    struct stat st {};
    return !path_.empty() && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IniFile::Load() {
    lines_.clear();
    if (!Exists())
        return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    Parse(text.str());
    return true;
}

void IniFile::Parse(const std::string &text) {
    lines_.clear();
    utf8_ = IsValidUtf8(text);
    eol_ = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    finalEol_ = text.empty() || text.back() == '\n';
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        pos = end + 1;

        Line line;
        line.raw = raw;
        const std::string t = Trim(raw);
        if (t.empty() || t[0] == ';') {
            line.kind = 0;
        } else if (t[0] == '[') {
            const auto close = t.find(']');
            line.kind = 1;
            line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else {
            line.kind = 2;
            const auto eq = t.find('=');
            line.name = Trim(t.substr(0, eq));
            line.value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
        }
        lines_.push_back(std::move(line));
    }
}

int IniFile::FindSection(const std::string &section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == 1 && EqualsNoCase(lines_[i].name, section))
            return static_cast<int>(i);
    }
    return -1;
}

int IniFile::SectionEnd(int header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != 1)
        ++i;
    return static_cast<int>(i);
}

bool IniFile::HasSection(const std::string &section) const {
    return FindSection(section) >= 0;
}

std::optional<std::string> IniFile::Value(const std::string &section, const std::string &key) const {
    // Windows takes the first section of that name and the first key in it.
    const int header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind == 2 && EqualsNoCase(lines_[i].name, key))
            return Unquote(lines_[i].value);
    }
    return std::nullopt;
}

std::string IniFile::ReadString(const std::string &section, const std::string &key, const std::string &fallback) const {
    auto v = Value(section, key);
    return v ? *v : fallback;
}

int IniFile::ReadInteger(const std::string &section, const std::string &key, int fallback) const {
    auto v = Value(section, key);
    if (!v || v->empty())
        return fallback;
    errno = 0;
    char *end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    if (errno != 0 || end == v->c_str() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return fallback;
    return static_cast<int>(n);
}

std::vector<std::string> IniFile::Keys(const std::string &section) const {
    std::vector<std::string> keys;
    const int header = FindSection(section);
    if (header < 0)
        return keys;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind != 2 || lines_[i].name.empty())
            continue;
        bool seen = false;
        for (const auto &k : keys)
            seen = seen || EqualsNoCase(k, lines_[i].name);
        if (!seen)
            keys.push_back(lines_[i].name);
    }
    return keys;
}

void IniFile::SetValue(const std::string &section, const std::string &key, const std::string &value) {
    Line line;
    line.kind = 2;
    line.name = Trim(key);
    line.value = Trim(value);
    line.raw = line.name + "=" + line.value;
    const int header = FindSection(section);
    if (header < 0) {
        if (!lines_.empty() && !Trim(lines_.back().raw).empty())
            lines_.push_back(Line{});
        Line head;
        head.kind = 1;
        head.name = Trim(section);
        head.raw = "[" + head.name + "]";
        lines_.push_back(head);
        lines_.push_back(line);
        return;
    }
    const int end = SectionEnd(header);
    int lastKey = header;
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind != 2)
            continue;
        lastKey = i;
        if (EqualsNoCase(lines_[i].name, key)) {
            lines_[i].value = line.value;
            lines_[i].raw = lines_[i].name + "=" + line.value;  // keeps the key's own spelling
            return;
        }
    }
    lines_.insert(lines_.begin() + lastKey + 1, line);
}

std::string IniFile::Text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || finalEol_)
            out += eol_;
    }
    return out;
}

bool IniFile::Save(std::string *error) const {
    const std::string tmp = path_ + ".tmp";
    auto fail = [&](const std::string &what) {
        if (error)
            *error = what + " " + path_ + ": " + std::strerror(errno);
        return false;
    };
    // Removes the temporary file; the message keeps the error that stopped the save.
    auto discard = [&](const std::string &what) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail(what);
    };
    std::FILE *f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr)
        return fail("Cannot create");
    const std::string text = Text();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        return discard("Cannot write");
    if (std::rename(tmp.c_str(), path_.c_str()) != 0)
        return discard("Cannot replace");
    return true;
}

bool IniFile::WriteString(const std::string &section, const std::string &key, const std::string &value,
                          std::string *error) {
    SetValue(section, key, value);
    return Save(error);
}

}  // namespace qxtool
