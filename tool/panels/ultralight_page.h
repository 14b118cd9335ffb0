// The "UltraLight" page: a MIFARE Ultralight card through request, the two
// cascade levels of anticollision and select, halt, and reads and writes of
// the four-page window that starts at the chosen page.
#pragma once

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxtool {

class CardRoutines;
class Workbench;

class UltraLightPage : public QWidget {
    Q_OBJECT
public:
    explicit UltraLightPage(Workbench &bench, QWidget *parent = nullptr);
    ~UltraLightPage() override;

public slots:
    void StartPageChanged();
    void AnticollL1Click();
    void SelectL1Click();
    void AnticollL2Click();
    void SelectL2Click();
    void ReadClick();
    void WriteClick();
    void CompatibilityWriteClick();

private:
    QWidget *CreateCardGroup();
    QWidget *CreatePageGroup();
    // The start page 0x00-0x0F; otherwise the error box and nothing.
    std::optional<uint8_t> StartPage();
    void Anticoll(bool levelTwo);
    void SelectLevel(bool levelTwo);

    Workbench &bench_;
    std::unique_ptr<CardRoutines> routines_;
    QLineEdit *etUltraLightSN_;
    QComboBox *uStartPage_;
    QString checkedStartText_;  // the start-page text last checked by a change
    QLabel *labelPage_[4];
    QLineEdit *editPage_[4];
    QPushButton *write_;
    quint32 operations_ = 0;  // numbers the read and write lines
};

}  // namespace qxtool
