// Sub-page "1: 14443-3 && 4" of the DESFire EV1 page: request, anticollision
// and select on both cascade levels, RATS and PPS. It keeps the page's UID
// store, the only card state the page holds.
#pragma once

#include <QWidget>
#include <array>

class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

namespace desfire {

class ActivationTab : public QWidget {
    Q_OBJECT
public:
    explicit ActivationTab(Workbench &bench, QWidget *parent = nullptr);

    // Four UID bytes and the extra byte of the last anticollision (zero at start).
    const std::array<quint8, 5> &UidStore() const { return uid_; }

private slots:
    void RequestClick(int mode);
    void AntiCollClick(int level);
    void SelectClick(int level);
    void RatsClick();
    void PpsClick();

private:
    QWidget *CreateActivationGroup();
    QWidget *CreateLayer4Group();

    Workbench &bench_;
    std::array<quint8, 5> uid_{};
    QSpinBox *cidRats_, *fsdi_, *cidPps_, *dsi_, *dri_;
    QLineEdit *ats_;
};

}  // namespace desfire
}  // namespace qxtool
