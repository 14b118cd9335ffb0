// Makes another page of the main window current and, when a caption is
// given, the sub-page of that page's page control with that caption (the NFC
// page's "Operate card").
#pragma once

#include <QString>

namespace qxtool {

class Workbench;

void ShowPage(Workbench &bench, const QString &page, const QString &subPageCaption);

}  // namespace qxtool
