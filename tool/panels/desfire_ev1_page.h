// The "Mifare EV1" page: a MIFARE DESFire EV1 card driven step by step through
// the reader. A strip on top (Panel7) carries the hint, "DESELECT" with its
// CID and the progress of long reads with their Stop; below it six sub-pages, from ISO 14443
// activation to the reader's own high-level commands and auto-read mode.
#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qxtool {

class BackgroundCall;
class Workbench;

class DesfireEv1Page : public QWidget {
    Q_OBJECT
public:
    explicit DesfireEv1Page(Workbench &bench, QWidget *parent = nullptr);
    ~DesfireEv1Page() override;

    QTabWidget *SubPages() const { return subPages_; }
    // True while a long read runs on its worker.
    bool Busy() const;

private slots:
    void DeselectClick();
    void StopReadClick();

private:
    QWidget *CreateStrip();
    void ShowBusy(bool busy);

    Workbench &bench_;
    QSpinBox *cidDeselect_ = nullptr;
    QPushButton *deselect_ = nullptr;
    bool lockedByRead_ = false;
    QProgressBar *progress_ = nullptr;
    QPushButton *stopRead_ = nullptr;
    QTabWidget *subPages_ = nullptr;
    BackgroundCall *longCall_ = nullptr;
};

}  // namespace qxtool
