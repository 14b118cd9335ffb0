// The "Reader" group of the Kite, Finch and Kite Config Tool pages: any of "Get Firmware Version",
// "Get Serial Number", "GetKey", "Active C_Ext" with its delay, "Reset" and "Default Setting". Each
// button that talks to the reader first stops the page's loop; "Get Serial Number" and "Reset" are
// the evaluation page's actions.
#pragma once

#include <QGroupBox>
#include <functional>

class QLineEdit;

namespace qxtool {

class Workbench;

class ReaderServicesGroup : public QGroupBox {
    Q_OBJECT
public:
    enum Part { kVersion = 1, kSerial = 2, kGetKey = 4, kCExt = 8, kCExtHidden = 16, kReset = 32, kDefault = 64 };
    struct Names {
        const char *serialButton = "btGetSerial";
        const char *resetButton = "btReset";
        const char *defaultCaption = "Default Setting";
    };
    // prefix names the controls ("Finch" gives "FinchVersion", "btFinchGetKey", ...); openDefaults
    // opens the "Default Setting" dialog (after stopLoop).
    ReaderServicesGroup(Workbench &bench, const QString &prefix, int parts, const Names &names,
                        std::function<void()> stopLoop, std::function<void()> openDefaults = {});

private:
    void AddRow(QWidget *button, QWidget *other);

    Workbench &bench_;
    std::function<void()> stopLoop_;
    QLineEdit *version_ = nullptr, *serial_ = nullptr, *keys_ = nullptr;
};

}  // namespace qxtool
