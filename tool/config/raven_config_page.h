// The "Raven Config" page: address, baud rate and user information, and "Wiegand Option (Read
// Automatically)" with its own MIFARE block and key A; every other output setting comes from the
// "Kite Config" page's "Wiegand Option" group. Its buttons do not stop its loop.
#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;

namespace qxtool {

class AutoReadSwitch;
class Workbench;

class RavenConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit RavenConfigPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void SetClick();
    void StopLoop();

private:
    QGroupBox *CreateReadGroup();

    Workbench &bench_;
    QLineEdit *block_ = nullptr, *keyA_ = nullptr;
    AutoReadSwitch *loop_ = nullptr;
};

}  // namespace qxtool
