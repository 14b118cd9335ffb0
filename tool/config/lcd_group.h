// The display group of the Kite, Kite Config Tool and Finch pages: the two lines of a 16-character
// LCD, the idle logo line and, on the Kite Config Tool and Finch pages, the reader's own beep and LED
// signalling. The Kite pages take plain text lines, the Finch page hex digits.
#pragma once

#include <QGroupBox>
#include <functional>

class QLineEdit;
class QPushButton;

namespace qxtool {

class Workbench;

class LcdGroup : public QGroupBox {
    Q_OBJECT
public:
    enum class Model { Kite, KiteTool, Finch };

    // prefix names the controls ("Kite" gives "KiteLcdLine1", "KiteWriteLcd", ...); beforeTalk stops
    // the page's loop.
    LcdGroup(Workbench &bench, Model model, const QString &prefix, std::function<void()> beforeTalk,
             QWidget *parent = nullptr);

    QLineEdit *Line1() const { return line1_; }
    QLineEdit *Line2() const { return line2_; }
    QLineEdit *Logo() const { return logo_; }
    QPushButton *BeepButton() const { return beep_; }

    // The 16 logo bytes: the edit's characters, then blanks.
    QByteArray LogoBytes() const;

public slots:
    void WriteLogoClick();
    void WriteLcdClick();
    void BeepClick();
    void ApplyLanguage();

private:
    QString Text(const char *key, const char *builtIn) const;
    // Finch: the hex digits of a line edit as 16 display bytes (an odd count first gets a "0").
    QByteArray HexLine(QLineEdit *edit) const;

    Workbench &bench_;
    Model model_;
    std::function<void()> beforeTalk_;
    QLineEdit *line1_, *line2_, *logo_;
    QPushButton *beep_ = nullptr;
};

}  // namespace qxtool
