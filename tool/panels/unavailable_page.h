// Stands in for a page that this version of the workbench does not build: one line that says so.
#pragma once

#include <QWidget>

namespace qxtool {

class UnavailablePage : public QWidget {
    Q_OBJECT
public:
    explicit UnavailablePage(QWidget *parent = nullptr);
};

}  // namespace qxtool
