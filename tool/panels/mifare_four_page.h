// The "Mifare 4K" page: copies of the MIFARE page's card buttons, acting on
// the controls of the "Mifare 1K" page; its "Read" button offers "Read All"
// (the whole sector) and "Read specify BLOCK". The moment it is shown it hides
// its own tab and the fingerprint page's.
#pragma once

#include <QWidget>

namespace qxtool {

class MifarePage;
class Workbench;

class MifareFourPage : public QWidget {
    Q_OBJECT
public:
    explicit MifareFourPage(Workbench &bench, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    MifarePage *Mifare() const;
    void HideTabs();

    Workbench &bench_;
};

}  // namespace qxtool
