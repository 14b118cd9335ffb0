#include "language_table.h"

#include <QFileInfo>

#include "ini_text.h"

namespace qxtool {

bool LanguageTable::Open(const QString &path) {
    ini_.reset();
    if (!QFileInfo(path).isFile())
        return false;
    auto ini = std::make_unique<IniFile>(path.toStdString());
    if (!ini->Load())
        return false;
    ini_ = std::move(ini);
    return true;
}

void LanguageTable::Release() {
    ini_.reset();
}

QString LanguageTable::LookupText(const QString &section, const QString &key, const QString &builtIn) const {
    if (!ini_)
        return builtIn;
    const auto value = ini_->Value(section.toStdString(), key.toStdString());
    return value ? IniText(*ini_, *value) : builtIn;
}

}  // namespace qxtool
