// Replaceable texts of the workbench: "MultiLanguage.ini" in the program
// folder, opened when the main window is created. LookupText returns the
// value of a key, or the built-in English text when there is no language
// file or the key is missing; callers do not cache the result.
#pragma once

#include <QString>
#include <memory>

#include "ini_file.h"

namespace qxtool {

class LanguageTable {
public:
    // Opens the file when it exists; false (and no table) otherwise.
    bool Open(const QString &path);
    void Release();
    bool IsOpen() const { return ini_ != nullptr; }

    QString LookupText(const QString &section, const QString &key, const QString &builtIn) const;

private:
    std::unique_ptr<IniFile> ini_;
};

}  // namespace qxtool
