#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qxtool {

QString ProgramFolder() {
    const QString home = qEnvironmentVariable("QXREADER_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() &&
        (QFileInfo::exists(exeDir + "/QXReader.ini") || QFileInfo::exists(exeDir + "/MultiLanguage.ini"))) {
        return exeDir;
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return QDir::cleanPath(config + "/qxreader");
}

QString ProgramFile(const QString &name) {
    return ProgramFolder() + "/" + name;
}

bool EnsureFolder(const QString &folder, QString *error) {
    if (QFileInfo(folder).isDir())
        return true;
    if (QDir().mkpath(folder))
        return true;
    if (error)
        *error = QStringLiteral("Cannot create folder %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

}  // namespace qxtool
