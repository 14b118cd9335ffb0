// The "Debug" page: host commands in the reader's own block format through
// GenericCMD (typed or chosen from the prepared lists), raw receive, the
// reader's memory registers and the RC500 EEPROM.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qxtool {

class Workbench;

class DebugPage : public QWidget {
    Q_OBJECT
public:
    explicit DebugPage(Workbench &bench, QWidget *parent = nullptr);

    // The prepared host commands of "Host Command 1" (all nine) and "Host Command 2" (the first six).
    static QStringList PreparedHostCommands(bool second);

public slots:
    void SendReceiveClick();
    void SendCmd1Click();
    void SendCmd2Click();
    void ReadReceiveClick();
    void RegReadClick();
    void RegWriteClick();
    void Rc500ReadClick();   // Button7
    void Rc500WriteClick();  // Button8

private:
    QGroupBox *CreateHostGroup();
    QGroupBox *CreatePreparedGroup(const char *group, const QString &title, const char *combo, const char *button,
                                   bool second);
    QGroupBox *CreateRegisterGroup();
    QGroupBox *CreateRc500Group();
    void SendHostCommand(const QString &text, bool wait);
    void ReadReceiveStep();
    void RefuseAddress(const QLineEdit *edit);
    void RefuseValue(const QLineEdit *edit);
    int Address() const;

    Workbench &bench_;
    QComboBox *debugBox_, *hostCmd1_ = nullptr, *hostCmd2_ = nullptr;
    QCheckBox *waitForReply_;
    QPushButton *readReceive_;
    QLineEdit *registerAddress_, *registerValue_, *rc500Offset_, *rc500Value_;
    QSpinBox *rc500Length_;
    QString received_;
};

}  // namespace qxtool
