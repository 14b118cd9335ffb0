// The folder that holds the workbench's own files: "QXReader.ini",
// "MultiLanguage.ini", "readerverinfo.txt", the automatic log files and the
// "LogFiles" folder.
//   1. $QXREADER_HOME when set;
//   2. else the executable's folder when it holds "QXReader.ini" or
//      "MultiLanguage.ini" (a portable installation);
//   3. else $XDG_CONFIG_HOME/qxreader (~/.config/qxreader), created on the
//      first write.
#pragma once

#include <QString>

namespace qxtool {

QString ProgramFolder();
// Path of a file in the program folder.
QString ProgramFile(const QString &name);
// Creates the folder (and its parents) when missing; false when that fails.
bool EnsureFolder(const QString &folder, QString *error = nullptr);

}  // namespace qxtool
