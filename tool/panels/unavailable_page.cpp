#include "unavailable_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qxtool {

UnavailablePage::UnavailablePage(QWidget *parent) : QWidget(parent) {
    auto *text = new QLabel(QStringLiteral("This page is not available in this version."));
    text->setObjectName(QStringLiteral("UnavailableText"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addStretch(1);
}

}  // namespace qxtool
