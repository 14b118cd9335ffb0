// The "Egret [for Tessera]" page: the reader's DES reader-key authentication, both ways. On the left
// the host proves its key (the reader's random number, encrypted here, goes back); on the right the
// reader proves its key (a host random number from the operating system's strong source, the
// reader's encryption compared with the host's). The reader keys start from the setting
// "KiteTessera"/"FactoryReaderKey" of "QXReader.ini".
#pragma once

#include <QWidget>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace qxtool {

class Workbench;

// The factory reader key used when the settings file names none.
inline constexpr const char *kDefaultFactoryReaderKey = "1122334455667788";

class KiteTesseraPage : public QWidget {
    Q_OBJECT
public:
    explicit KiteTesseraPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void SetKiteReaderKeyClick();
    void GetKiteReaderRandomNUMClick();
    void AuthenticationKiteDESKeyClick();
    void SetKiteReaderKey1Click();
    void GetHostRandomClick();
    void GetKiteDesKeyClick();
    void CompareClick();
    void GetKiteAuthErrorTimesClick();

private:
    QGroupBox *CreateHostProvesGroup(const QString &factoryKey);
    QGroupBox *CreateReaderProvesGroup(const QString &factoryKey);
    QGroupBox *CreateResultGroup();
    // An edit's text as an 8-byte block: exactly 16 hex digits, else a status line naming the
    // edit and false.
    bool ReadBlock(const QLineEdit *edit, std::uint8_t block[8]);
    // DES encryption of a block under an edit's key into target; false when either does not read.
    bool Encrypt(const std::uint8_t block[8], const QLineEdit *keyEdit, QLineEdit *target);

    Workbench &bench_;
    QLineEdit *readerKey_, *randomNum_, *desKey_, *result_;
    QLineEdit *readerKey1_, *hostRandom_, *hostDes_, *kiteDes_;
    QLabel *resultLabel_;
};

}  // namespace qxtool
