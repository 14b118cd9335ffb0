#include "edition.h"

#ifndef QXREADER_MULTI_COMM_PORT
#define QXREADER_MULTI_COMM_PORT "NULL"
#endif
#ifndef QXREADER_PRIVATE_BUILD
#define QXREADER_PRIVATE_BUILD "NULL"
#endif
#ifndef QXREADER_FILE_VERSION
#define QXREADER_FILE_VERSION ""
#endif

namespace qxtool {

namespace {
QString g_multiOverride;
QString g_privateOverride;

QString OrNull(const QString &v) {
    return v.isEmpty() ? QStringLiteral("NULL") : v;
}
}  // namespace

QString VersionInfoValue(const QString &name) {
    if (name == QLatin1String("MultiCommPort")) {
        return OrNull(g_multiOverride.isEmpty() ? QStringLiteral(QXREADER_MULTI_COMM_PORT) : g_multiOverride);
    }
    if (name == QLatin1String("PrivateBuild")) {
        return OrNull(g_privateOverride.isEmpty() ? QStringLiteral(QXREADER_PRIVATE_BUILD) : g_privateOverride);
    }
    if (name == QLatin1String("FileVersion"))
        return OrNull(QStringLiteral(QXREADER_FILE_VERSION));
    return QStringLiteral("NULL");
}

Edition CurrentEdition() {
    const QString multi = VersionInfoValue(QStringLiteral("MultiCommPort"));
    if (multi == QLatin1String("ONLY"))
        return Edition::SinglePort;
    if (multi == QLatin1String("MULTI") &&
        VersionInfoValue(QStringLiteral("PrivateBuild")) == QLatin1String("COMM232")) {
        return Edition::MultiPort;
    }
    return Edition::Standard;
}

void OverrideEditionMarkers(const QString &multiCommPort, const QString &privateBuild) {
    g_multiOverride = multiCommPort;
    g_privateOverride = privateBuild;
}

}  // namespace qxtool
