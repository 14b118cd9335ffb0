// Edition marker and version information of the workbench, fixed at build
// time (CMake options QXREADER_MULTI_COMM_PORT, QXREADER_PRIVATE_BUILD; the
// file version is the project version). A value that was not set reads as
// "NULL".
//   "MultiCommPort" "ONLY"                          -> single-port edition
//   "MultiCommPort" "MULTI" + "PrivateBuild" "COMM232" -> multi-port edition
//   anything else                                   -> standard edition
#pragma once

#include <QString>

namespace qxtool {

enum class Edition { Standard, SinglePort, MultiPort };

// "MultiCommPort", "PrivateBuild" or "FileVersion"; "NULL" for anything else.
QString VersionInfoValue(const QString &name);
// Reads both markers afresh on every call.
Edition CurrentEdition();

// Replaces the built-in markers for the rest of the run (tests of the
// single-port and multi-port editions use it); empty texts restore them.
void OverrideEditionMarkers(const QString &multiCommPort, const QString &privateBuild);

}  // namespace qxtool
