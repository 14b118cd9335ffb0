// Feeds arbitrary text to the workbench's INI reader and writer and to the hex text helpers. Every
// output buffer is exactly as large as the caller says, so that a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hex_text.h"
#include "ini_file.h"

using namespace qxtool;

namespace {

void Ini(const std::string &text) {
    IniFile ini;
    ini.Parse(text);
    // Whatever was read, a value set and written out reads back the same.
    const std::string section = text.substr(0, text.find_first_of("[]\r\n=;\0", 0, 7));
    for (const std::string &key : ini.Keys(section))
        (void)ini.ReadInteger(section, key, 0);
    ini.SetValue("Fuzz", "Key", "value 1");
    IniFile again;
    again.Parse(ini.Text());
    if (again.ReadString("Fuzz", "Key", "") != "value 1")
        std::abort();
}

void Hex(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);  // up to the first NUL
    const size_t capacity = data[0] % 24;
    std::vector<uint8_t> out(capacity);
    const int n = HexTextToBytes(text.c_str(), out.data(), capacity);
    if (n > static_cast<int>(capacity))
        std::abort();
    (void)IsHexText(text.c_str());
    (void)PackedHexToBytes(text.c_str());
    if (HexDigitsToNibbles(text.c_str()).size() > text.size())
        std::abort();
    for (const char c : text) {
        (void)HexKeyFilter(c);
        (void)DecimalKeyFilter(c);
        (void)HexDigitValue(c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    Ini(std::string(reinterpret_cast<const char *>(data), size));
    Hex(data, size);
    return 0;
}
