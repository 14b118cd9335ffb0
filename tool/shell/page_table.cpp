#include "page_table.h"

#include "debug_page.h"
#include "desfire_ev1_page.h"
#include "evaluation_page.h"
#include "iso14443a_page.h"
#include "iso15693_page.h"
#include "mifare_four_page.h"
#include "mifare_page.h"
#include "mifare_plus_page.h"
#include "myd_page.h"
#include "nfc_page.h"
#include "shc1102_page.h"
#include "type_b_page.h"
#include "ultralight_page.h"
#include "unavailable_page.h"

namespace qxtool {

namespace {

template <typename Page>
QWidget *Make(Workbench &bench) {
    return new Page(bench);
}

constexpr PageInfo kPages[] = {
    {"TabEvaluation", "Evaluation", "TabEvaluation", "TabEvaluation", 1, &Make<EvaluationPage>},
    {"TabMIFARE", "Mifare 1K", "TabMIFARE", "QX2", 1, &Make<MifarePage>},
    {"TabMifare4", "Mifare 4K", nullptr, nullptr, 1, &Make<MifareFourPage>},
    {"TabUltraLight", "UltraLight", "TabUltraLight", "QX4", 1, &Make<UltraLightPage>},
    {"TabISO14443A", "ISO-1443A", "TabISO1443A", "QX6", 1, &Make<Iso14443APage>},
    {"TabSHC1102", "SHC1102", "TabSHC1102", "QX5", 1, &Make<Shc1102Page>},
    {"TabDesEv1", "Mifare EV1", nullptr, "TabDesEv1", 1, &Make<DesfireEv1Page>},
    // The older DESFire page is hidden at every show and has no working commands: not carried.
    {"TabDesFire4", "DesFire4", "TabDesFire4", "TabDesFire4", 1, nullptr},
    {"TabMifarePlus", "Mifare Plus", nullptr, "MifarePlus", 1, nullptr},
    {"Tab_MifarePlus", "MifarePlus", nullptr, "MifarePlus", 1, &Make<MifarePlusPage>},
    {"TabISO14443B", "ISO-1443B", "TabISO1443B", "QX7", 1, &Make<TypeBPage>},
    {"TabISO15693", "ISO-15693", "TabISO15693", "QX8", 1, &Make<Iso15693Page>},
    {"TabMyDVicinity", "My-D", "TabMyD", "QX9", 1, &Make<MydPage>},
    {"tabNFC", "NFC", nullptr, "tabNFC", 1, &Make<NfcPage>},
    {"TabDebug", "Debug", nullptr, "Debug", 0, &Make<DebugPage>},
    {"TabWrenConfig", "Wren Config", "TabWrenConfig", "QX1", 1, nullptr},
    {"TabKiteConfig", "Kite Config", "TabKiteConfig", "QX11", 0, nullptr},
    {"TabKiteConfigKite1", "Kite Config Tool", "TabKiteConfigKite1", "QX14", 0, nullptr},
    {"tabHeron", "Heron Config", nullptr, "TabHeron", 1, nullptr},
    {"TabFinchConfig", "Finch Config", "TabFinchConfig", "QX13", 0, nullptr},
    {"TabRavenConfig", "Raven Config", "TabRavenConfig", "QX12", 0, nullptr},
    {"TabKiteTessera", "Egret [for Tessera]", "TabKiteTessera", "QX10", 0, nullptr},
    {"tsPloverFingerprint", "Plover Fingerprint Functions", nullptr, nullptr, 1, nullptr},
};

}  // namespace

std::span<const PageInfo> PageTable() {
    return kPages;
}

const PageInfo *FindPage(const QString &name) {
    for (const auto &p : kPages) {
        if (name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

QWidget *CreatePage(const PageInfo &info, Workbench &bench) {
    QWidget *page = info.create ? info.create(bench) : new UnavailablePage;
    page->setObjectName(QString::fromLatin1(info.name));
    return page;
}

}  // namespace qxtool
