// Values of the INI files as text: a file that is valid UTF-8 is read as
// UTF-8, any other as Windows-1252 (what a file that is not UTF-8 is taken to
// be written in). A value written back goes in the file's encoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace qxtool {

class IniFile;

QString DecodeWindows1252(const std::string &bytes);
// Windows-1252 bytes of text; false when a character has none.
bool EncodeWindows1252(const QString &text, QByteArray *bytes);

// A value (or key name) of ini as text.
QString IniText(const IniFile &ini, const std::string &bytes);
// text as bytes for ini; false when its code page cannot hold a character.
bool IniBytes(const IniFile &ini, const QString &text, std::string *bytes);

}  // namespace qxtool
