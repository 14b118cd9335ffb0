#include "mifare_four_page.h"

#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

#include "mifare_page.h"
#include "workbench.h"

namespace qxtool {

MifareFourPage::MifareFourPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    const struct {
        const char *name, *caption;
        void (MifarePage::*slot)();
    } buttons[] = {
        {"BitMF4RequestIdle", "RequestIdle", &MifarePage::RequestIdleClick},
        {"BitMF4RequestAll", "Request All", &MifarePage::RequestAllClick},
        {"BitMF4AntiColl", "AntiColl", &MifarePage::AntiCollClick},
        {"BitMF4Select", "Select", &MifarePage::SelectClick},
        {"BitMF4LoadKey", "Load KEY", &MifarePage::LoadKeyClick},
        {"BitMF4Auth", "Authentication", &MifarePage::AuthenticationClick},
        {"BitMF4Read", "Read", nullptr},
        {"BitMF4Write", "Write", &MifarePage::WriteClick},
        {"BitMF4Init", "INIT", &MifarePage::InitClick},
        {"BitMF4ReadValue", "ReadValue", &MifarePage::ReadValueClick},
        {"BitMF4Inc", "INC", &MifarePage::IncClick},
        {"BitMF4Dec", "DEC", &MifarePage::DecClick},
        {"BitMF4Transfer", "Transfer", &MifarePage::TransferClick},
        {"BitMF4Restore", "RES", &MifarePage::RestoreClick},
        {"BitMF4Halt", "Halt", &MifarePage::HaltClick},
    };
    auto *grid = new QGridLayout(this);
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(b.caption));
        button->setObjectName(QString::fromLatin1(b.name));
        if (b.slot) {
            connect(button, &QPushButton::clicked, this, [this, slot = b.slot] {
                if (MifarePage *page = Mifare())
                    (page->*slot)();
            });
        } else {
            auto *menu = new QMenu(button);
            menu->setObjectName(QStringLiteral("PmMF4Read"));
            connect(menu->addAction(QStringLiteral("Read All")), &QAction::triggered, this, [this] {
                if (MifarePage *page = Mifare())
                    page->ReadSectorClick();
            });
            connect(menu->addAction(QStringLiteral("Read specify BLOCK")), &QAction::triggered, this, [this] {
                if (MifarePage *page = Mifare())
                    page->ReadClick();
            });
            button->setMenu(menu);
        }
        grid->addWidget(button, i / 3, i % 3);
        ++i;
    }
    grid->setRowStretch(grid->rowCount(), 1);
}

MifarePage *MifareFourPage::Mifare() const {
    return qobject_cast<MifarePage *>(bench_.PageNamed(QStringLiteral("TabMIFARE")));
}

}  // namespace qxtool
