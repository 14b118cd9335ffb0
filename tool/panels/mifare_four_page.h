// The "Mifare 4K" page: copies of the MIFARE page's card buttons, acting on
// the controls of the "Mifare 1K" page; its "Read" button offers "Read All"
// (the whole sector) and "Read specify BLOCK". The main window hides its tab
// and the fingerprint page's the moment it is shown.
#pragma once

#include <QWidget>

namespace qxtool {

class MifarePage;
class Workbench;

class MifareFourPage : public QWidget {
    Q_OBJECT
public:
    explicit MifareFourPage(Workbench &bench, QWidget *parent = nullptr);

private:
    MifarePage *Mifare() const;

    Workbench &bench_;
};

}  // namespace qxtool
